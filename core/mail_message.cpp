/*
 * Builds and checks the recipient texts that reach a desktop mail client's command line.
 * MailRecipientText and AddContactMailRecipients write "name <address>" texts.
 * AcceptableMailRecipient, through AcceptableDisplayName and IsPlainMailAddress, accepts only that
 * shape or a bare address. RefusedMailRecipients can therefore report what XdgEmailArguments
 * leaves out. The byte tests assume Windows-1251 text, which is converted to UTF-8 only when the
 * xdg-email arguments are built.
 */
#include "core/mail_message.h"

#include <algorithm>

#include "core/records.h"
#include "core/text1251.h"

namespace kv {

// Only the chosen list is filled; subject, body and attachments stay empty for the caller. A field
// such as 5 falls to the default and fills To.
MailMessage ListMessage(const StringList& addresses, int field) {
    MailMessage m;
    switch (field) {
        case kMailCc: m.cc = addresses; break;
        case kMailBcc: m.bcc = addresses; break;
        default: m.to = addresses; break;
    }
    return m;
}

namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The Cyrillic letters of Windows-1251, Ё and ё among them.
bool IsCyrillicLetter(unsigned char c) { return c >= 0xC0 || c == 0xA8 || c == 0xB8; }

bool IsAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Cyrillic bytes pass as well as Latin letters. A quote, comma, blank, '@' or backslash is not in
// kMarks, so it fails.
bool IsLocalPartChar(unsigned char c) {
    static constexpr std::string_view kMarks = ".!#$%+-/=^_{|}~";
    return IsAsciiAlnum(c) || IsCyrillicLetter(c) || kMarks.find(static_cast<char>(c)) != std::string_view::npos;
}

// A label is 1 to 63 bytes with no hyphen at either end: "a-b" passes, while "-ab" fails, as does
// the empty label between two adjacent dots.
bool IsDomainLabel(std::string_view label) {
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    return std::all_of(label.begin(), label.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return IsAsciiAlnum(c) || IsCyrillicLetter(c) || c == '-';
    });
}

// Characters a display name never keeps: they could end a quoted value of
// the mail client's command line or of the header.
bool IsDroppedFromName(unsigned char c) {
    return IsControl(c) || c == '"' || c == '\\' || c == '`' || c == '<' || c == '>';
}

// Characters that make a name go in double quotes.
bool IsNameSpecial(unsigned char c) {
    static constexpr std::string_view kSpecials = "()[]:;@,.";
    return kSpecials.find(static_cast<char>(c)) != std::string_view::npos;
}

constexpr char kTypographicApostrophe = '\x92';

// Only blanks are trimmed, not tabs. An all-blank text returns an empty view before
// find_last_not_of is used.
std::string_view TrimBlanks(std::string_view s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Checks a name in the form MailRecipientText writes it, and an empty name passes. Outer double
// quotes, when both are present, are stripped, and the specials are then allowed inside. A
// straight apostrophe fails because MailRecipientText always turns it into the typographic one.
// For example, "\"Smith, J.\"" passes, but unquoted "Smith, J." fails on the comma.
bool AcceptableDisplayName(std::string_view name) {
    if (name.empty()) return true;
    const bool quoted = name.size() >= 2 && name.front() == '"' && name.back() == '"';
    if (quoted) name = name.substr(1, name.size() - 2);
    return std::none_of(name.begin(), name.end(), [quoted](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return IsDroppedFromName(c) || c == '\'' || (!quoted && IsNameSpecial(c));
    });
}

}  // namespace

// The name is filtered byte by byte and then trimmed, so blanks that dropped characters left at
// the ends go too. For example, " <Ann> " becomes "Ann" and gives "Ann <address>", while a name
// that ends up empty gives the bare address.
std::string MailRecipientText(std::string_view name, std::string_view address) {
    std::string clean;
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsDroppedFromName(c)) continue;
        clean += c == '\'' ? kTypographicApostrophe : ch;
    }
    clean = std::string(TrimBlanks(clean));
    if (clean.empty()) return std::string(address);
    // A leading '-' forces quotes as well, so the result does not begin with the hyphen that
    // AcceptableMailRecipient refuses.
    const bool special = clean.front() == '-' || std::any_of(clean.begin(), clean.end(), [](char c) {
                             return IsNameSpecial(static_cast<unsigned char>(c));
                         });
    if (special) clean = '"' + clean + '"';
    return clean + " <" + std::string(address) + ">";
}

void AddContactMailRecipients(const TAddressRecord& contact, bool nickNames, StringList& out) {
    for (std::string_view entry : contact.emails) {
        // An entry is "address\tdescription"; with no tab, the whole entry is the address.
        const std::string_view address = entry.substr(0, entry.find('\t'));
        out.push_back(nickNames ? MailRecipientText(contact.fio, address) : std::string(address));
    }
}

bool IsPlainMailAddress(std::string_view address) {
    // The limits are 254 bytes for the whole address, 64 for the local part and 253 for the
    // domain.
    if (address.size() > 254) return false;
    const size_t at = address.find('@');
    // Exactly one '@' is required; a second one anywhere after the first fails.
    if (at == std::string_view::npos || address.find('@', at + 1) != std::string_view::npos) return false;
    // The local part must be 1 to 64 bytes and must not begin with '-' or '.', end with '.' or
    // contain "..".
    const std::string_view local = address.substr(0, at), domain = address.substr(at + 1);
    if (local.empty() || local.size() > 64 || local.front() == '-' || local.front() == '.' || local.back() == '.' ||
        local.find("..") != std::string_view::npos)
        return false;
    if (!std::all_of(local.begin(), local.end(), [](char c) { return IsLocalPartChar(static_cast<unsigned char>(c)); }))
        return false;
    if (domain.empty() || domain.size() > 253) return false;
    // Walks the domain one label at a time, with the last label running to the end. "mail.example"
    // checks "mail" and then "example" and passes. A leading dot, a trailing dot or ".." yields an
    // empty label and fails.
    for (size_t from = 0;;) {
        const size_t dot = domain.find('.', from);
        if (!IsDomainLabel(domain.substr(from, dot == std::string_view::npos ? std::string_view::npos : dot - from)))
            return false;
        if (dot == std::string_view::npos) return true;
        from = dot + 1;
    }
}

bool AcceptableMailRecipient(std::string_view recipient) {
    recipient = TrimBlanks(recipient);
    // A leading '-' is refused in both the bare and the named form.
    if (recipient.empty() || recipient.front() == '-') return false;
    if (recipient.back() != '>') return IsPlainMailAddress(recipient);
    const size_t open = recipient.rfind('<');
    if (open == std::string_view::npos) return false;
    return AcceptableDisplayName(TrimBlanks(recipient.substr(0, open))) &&
           IsPlainMailAddress(recipient.substr(open + 1, recipient.size() - open - 2));
}

StringList RefusedMailRecipients(const MailMessage& message) {
    StringList refused;
    // Refused recipients come in To, Cc, Bcc order, each list in its own order, and a repeated
    // recipient is reported each time it occurs.
    for (const StringList* list : {&message.to, &message.cc, &message.bcc})
        for (const std::string& r : *list)
            if (!AcceptableMailRecipient(r)) refused.push_back(r);
    return refused;
}

std::vector<std::string> XdgEmailArguments(const MailMessage& message) {
    // Options come first and the To recipients last, with no option before them. Refused
    // recipients are skipped silently here; RefusedMailRecipients is what reports them.
    std::vector<std::string> args{"--utf8"};
    if (!message.subject.empty()) {
        args.push_back("--subject");
        args.push_back(Cp1251ToUtf8(message.subject));
    }
    if (!message.body.empty()) {
        args.push_back("--body");
        args.push_back(Cp1251ToUtf8(message.body));
    }
    // A null option adds the recipient as a plain positional argument, which is how the To list is
    // passed.
    const auto recipients = [&args](const StringList& list, const char* option) {
        for (const std::string& r : list) {
            if (!AcceptableMailRecipient(r)) continue;
            if (option) args.push_back(option);
            args.push_back(Cp1251ToUtf8(TrimBlanks(r)));
        }
    };
    recipients(message.cc, "--cc");
    recipients(message.bcc, "--bcc");
    for (const std::string& path : message.attachments) {
        args.push_back("--attach");
        args.push_back(Cp1251ToUtf8(path));
    }
    recipients(message.to, nullptr);
    return args;
}

// "abc\tdesc" gives "abc - desc ". A 35-byte value becomes its first 27 bytes plus "...", 30 bytes
// in all. Without a tab, or with nothing after it, only the value is shown.
std::string ContactEntryMenuCaption(std::string_view entry) {
    const size_t tab = entry.find('\t');
    std::string value(entry.substr(0, tab));
    std::string description(tab == std::string_view::npos ? std::string_view{} : entry.substr(tab + 1));
    if (value.size() > 30) value = value.substr(0, 27) + "...";
    if (description.size() > 40) description = description.substr(0, 37) + "...";
    return description.empty() ? value : value + " - " + description + " ";
}

}  // namespace kv
