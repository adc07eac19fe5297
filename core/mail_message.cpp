#include "core/mail_message.h"

#include <algorithm>

#include "core/text1251.h"

namespace kv {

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

bool IsAddressSpecial(unsigned char c) {
    static constexpr std::string_view specials = "()<>[]:;@\\,.\"";
    return c < 0x20 || c == 0x7F || specials.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string MailRecipientText(std::string_view name, std::string_view address) {
    if (name.empty()) return std::string(address);
    const bool special =
        std::any_of(name.begin(), name.end(), [](char c) { return IsAddressSpecial(static_cast<unsigned char>(c)); });
    std::string out;
    if (special) {
        out = "\"";
        for (char c : name) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x20 || u == 0x7F) continue;  // no line break may reach a header
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    } else {
        out = std::string(name);
    }
    return out + " <" + std::string(address) + ">";
}

bool AcceptableMailRecipient(std::string_view recipient) {
    if (recipient.empty() || recipient.front() == '-') return false;
    if (recipient.size() >= 7 && SameText(recipient.substr(0, 7), "mailto:")) return false;
    return recipient.find('@') != std::string_view::npos;
}

std::vector<std::string> XdgEmailArguments(const MailMessage& message) {
    std::vector<std::string> args{"--utf8"};
    if (!message.subject.empty()) {
        args.push_back("--subject");
        args.push_back(Cp1251ToUtf8(message.subject));
    }
    if (!message.body.empty()) {
        args.push_back("--body");
        args.push_back(Cp1251ToUtf8(message.body));
    }
    const auto recipients = [&args](const StringList& list, const char* option) {
        for (const std::string& r : list) {
            if (!AcceptableMailRecipient(r)) continue;
            if (option) args.push_back(option);
            args.push_back(Cp1251ToUtf8(r));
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

std::string ContactEntryMenuCaption(std::string_view entry) {
    const size_t tab = entry.find('\t');
    std::string value(entry.substr(0, tab));
    std::string description(tab == std::string_view::npos ? std::string_view{} : entry.substr(tab + 1));
    if (value.size() > 30) value = value.substr(0, 27) + "...";
    if (description.size() > 40) description = description.substr(0, 37) + "...";
    return description.empty() ? value : value + " - " + description + " ";
}

}  // namespace kv
