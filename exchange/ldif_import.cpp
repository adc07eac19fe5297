/*
 * Reads LDIF address-book text into contacts. After a UTF-8 mark is dropped, the bytes are split
 * into pieces at entry boundaries and each piece is read on its own. ReadLdifEntry gathers the
 * lines between blank lines, and ParseLdifEntry joins continuation lines and keeps only entries
 * whose object classes include top and person. ApplyLdifLine maps each known attribute onto the
 * contact, and FinishLdifContact drops duplicate phones, e-mails, webs and address lines (case
 * ignored) and takes the defaults from the first of each. Values with bytes above 127 are
 * converted from UTF-8 unless the file holds the program's own producer line.
 */
#include "exchange/ldif_import.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "core/base64.h"
#include "core/datetime.h"
#include "core/group_path.h"
#include "core/text1251.h"
#include "exchange/import_chunks.h"
#include "kv_strings.h"

namespace kv {

namespace {

enum class LdifTarget { Name, Email, Phone, Web, Address, Organization, Field, Comment, Description, Icon, Style,
                        Date, Group };

struct LdifAttribute {
    std::string_view name;
    LdifTarget target;
};

// Names of common address-book exports and of our own LDIF export.
constexpr LdifAttribute kAttributes[] = {
    {"cn", LdifTarget::Name},
    {"mail", LdifTarget::Email},
    {"otherMailbox", LdifTarget::Email},
    {"homePhone", LdifTarget::Phone},
    {"telephonenumber", LdifTarget::Phone},
    {"facsimiletelephonenumber", LdifTarget::Phone},
    {"cellphone", LdifTarget::Phone},
    {"pagerphone", LdifTarget::Phone},
    {"phone", LdifTarget::Phone},
    {"xmozillaanyphone", LdifTarget::Phone},
    {"otherFacsimileTelephoneNumber", LdifTarget::Phone},
    {"mobile", LdifTarget::Phone},
    {"physicalDeliveryOfficeName", LdifTarget::Phone},
    {"homeurl", LdifTarget::Web},
    {"URL", LdifTarget::Web},
    {"streetaddress", LdifTarget::Address},
    {"homePostalAddress", LdifTarget::Address},
    {"o", LdifTarget::Organization},
    {"xVEZField", LdifTarget::Field},
    {"comment", LdifTarget::Comment},
    {"description", LdifTarget::Description},
    {"xVEZImagenum", LdifTarget::Icon},
    {"xVEZstyle", LdifTarget::Style},
    {"xVEZDateItem", LdifTarget::Date},
    {"xVEZRecordGroup", LdifTarget::Group},
};

// The contact pictures (0..15) the program has; a number outside them would
// index nothing.  A display style is any 16-bit number: the list draws an
// unknown colour or font effect as plain text.
constexpr int kLastContactIcon = 15;
// Example: 65535 passes; -1 and 70000 do not, and the caller stores 0 for them.
bool IsDisplayStyle(long style) { return style >= 0 && style <= 0xFFFF; }

// A value that is not a whole decimal number gives 0: " 7 " gives 7, while "12x" and "" give 0. An
// out-of-range number gives strtol's clamped value, which the callers' range checks then turn into
// 0.
long ToLong(std::string_view text) {
    const std::string s(Trim(text));
    if (s.empty()) return 0;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    return *end ? 0 : v;
}

// What one entry collects before it is put into the contact.
struct EntryState {
    // Each address is kept with a trailing tab and added to contact.address only after all lines
    // of the entry are read.
    StringList addresses;
    StringList comments;      // values of "comment" taken
    StringList descriptions;  // values of "description" taken
    // Only the first group line that passes the check in ApplyLdifLine is used; later ones are
    // ignored.
    bool groupTaken = false;
};

// Exact, case-sensitive comparison.
bool Contains(const StringList& list, const std::string& value) {
    for (const std::string& item : list)
        if (item == value) return true;
    return false;
}

// The value of an attribute line in the file's bytes: a view into the line,
// or into `buffer` when it was Base64.
std::string_view LdifValueView(std::string_view line, std::string& buffer) {
    // Text after the first colon, trimmed; a second colon marks Base64. The returned view into
    // `buffer` lasts only until the next call with that buffer. Bad Base64 gives the text
    // "(error)". A line without a colon gives an empty value.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return {};
    const std::string_view rest = line.substr(colon + 1);
    if (rest.empty() || rest.front() != ':') return TrimView(rest);
    buffer.clear();
    if (TBase64().Decode(TrimView(rest.substr(1)), buffer) != kBase64Ok) buffer = "(error)";
    return buffer;
}

bool HasHighByte(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

void ApplyLdifLine(TAddressRecord& contact, std::string_view line, bool ownExport, EntryState& state) {
    const std::string_view name = LdifAttributeName(line);
    const LdifAttribute* attribute = nullptr;
    // Linear lookup with the case ignored, so "CN" and "Mail" match; attributes not in the table
    // are skipped.
    for (const LdifAttribute& a : kAttributes)
        if (SameTextView(name, a.name)) {
            attribute = &a;
            break;
        }
    if (!attribute) return;
    // One buffer per thread, reused for every line; its view is copied into `value` before the
    // next call.
    thread_local std::string buffer;
    const std::string_view raw = LdifValueView(line, buffer);
    // Plain ASCII is the same text in UTF-8 and in Windows-1251.
    std::string value = ToCrLf(ownExport || !HasHighByte(raw) ? raw : std::string_view(Utf8ValueToCp1251(raw)));
    switch (attribute->target) {
        case LdifTarget::Name: contact.fio = std::move(value); break;
        case LdifTarget::Email: contact.emails.push_back(std::move(value)); break;
        case LdifTarget::Phone: contact.phones.push_back(std::move(value)); break;
        case LdifTarget::Web: contact.webs.push_back(std::move(value)); break;
        case LdifTarget::Address: state.addresses.push_back(value + '\t'); break;
        // Organization is stored as an addition: the localized label, a TAB, then the value.
        case LdifTarget::Organization: contact.additions.push_back(LoadStr(Str::ImpFieldOrganization) + '\t' + value); break;
        case LdifTarget::Field: contact.additions.push_back(std::move(value)); break;
        case LdifTarget::Comment:
        case LdifTarget::Description: {
            // Our export writes the remark twice, as comment and description:
            // the second copy is the same text, not a second remark.
            const bool isComment = attribute->target == LdifTarget::Comment;
            StringList& own = isComment ? state.comments : state.descriptions;
            const StringList& other = isComment ? state.descriptions : state.comments;
            // Only the other list is checked, so a comment repeated as a description counts once,
            // while two equal comment lines both count. Each kept value is added after CR LF, so a
            // comment that was empty now starts with a line break.
            if (value.empty() || Contains(other, value)) break;
            own.push_back(value);
            contact.comment += "\r\n" + value;
            break;
        }
        case LdifTarget::Icon: {
            const long icon = ToLong(value);
            // Example: 16 or -1 becomes icon 0.
            contact.icon = icon >= 0 && icon <= kLastContactIcon ? static_cast<std::int32_t>(icon) : 0;
            break;
        }
        case LdifTarget::Style: {
            const long style = ToLong(value);
            contact.display_style = IsDisplayStyle(style) ? static_cast<std::uint16_t>(style) : 0;
            break;
        }
        case LdifTarget::Date: contact.dates.push_back(std::move(value)); break;
        case LdifTarget::Group:
            // Our export writes an empty group for a contact at the root: it
            // stays in the import's own group, not in an unnamed subgroup.
            // Likewise an empty or blank part of a path ("a\", "\b", "a\\b")
            // names no group and is dropped.
            if (!state.groupTaken && contact.group.find('\\') == std::string::npos) {
                StringList parts;
                for (std::string& part : SplitGroupPath(value))
                    if (!Trim(part).empty()) parts.push_back(std::move(part));
                if (!parts.empty()) contact.group += kPathDelimiter + JoinGroupPath(parts);
                state.groupTaken = true;
            }
            break;
    }
}

// Whether the entry's object classes hold both "top" and "person".
bool IsPerson(const std::vector<std::string_view>& lines) {
    // Both classes may come from different objectclass lines; the case is ignored.
    bool top = false, person = false;
    std::string buffer;
    for (std::string_view line : lines) {
        if (!SameTextView(LdifAttributeName(line), "objectclass")) continue;
        const std::string_view cls = LdifValueView(line, buffer);
        top = top || SameText(cls, "top");
        person = person || SameText(cls, "person");
    }
    return top && person;
}

}  // namespace

// A line of only blanks or control bytes also ends an entry.
bool IsLdifSeparator(std::string_view line) { return TrimView(line).empty(); }

// Returns true when only blank lines remain (no entry), and false after an entry was read into
// `entry`. The line that ends the entry is consumed.
bool ReadLdifEntry(TLineReader& lines, std::vector<std::string_view>& entry) {
    entry.clear();
    while (!lines.AtEnd()) {
        const std::size_t at = lines.Position();
        if (!IsLdifSeparator(lines.Next())) {
            // Steps back so the first non-blank line is read again as the entry's first line.
            lines.Seek(at);
            break;
        }
    }
    if (lines.AtEnd()) return true;
    while (!lines.AtEnd()) {
        const std::string_view line = lines.Next();
        if (IsLdifSeparator(line)) break;
        entry.push_back(line);
    }
    return false;
}

// Example: "cn;lang-en:: x" gives "cn"; a line without a colon gives the whole trimmed line.
std::string_view LdifAttributeName(std::string_view line) {
    std::string_view name = line.substr(0, line.find(':'));
    name = name.substr(0, name.find(';'));
    return TrimView(name);
}

bool IsLdifAttribute(std::string_view name, std::string_view line) {
    return SameText(LdifAttributeName(line), name);
}

// Same decoding as LdifValueView, but the result is an owned copy.
std::string LdifDecodeValue(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return {};
    const std::string_view rest = line.substr(colon + 1);
    if (!rest.empty() && rest.front() == ':') {
        std::string out;
        const std::string_view encoded = TrimView(rest.substr(1));
        if (TBase64().Decode(encoded, out) != kBase64Ok) return "(error)";
        return out;
    }
    return std::string(TrimView(rest));
}

bool ParseLdifEntry(TAddressRecord& contact, const std::vector<std::string_view>& entry, bool ownExport) {
    // A line stands as it is in the file; only one continued over several
    // lines is put together, in a list sized first so that no view into it
    // moves.
    std::size_t continued = 0;
    // Continuation lines are counted first so that `joined` never reallocates: `logical` keeps
    // views into its strings, which a reallocation would leave dangling.
    for (std::string_view line : entry)
        if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) ++continued;
    StringList joined;
    joined.reserve(continued);
    std::vector<std::string_view> logical;
    logical.reserve(entry.size());
    bool lastJoined = false;
    for (std::string_view line : entry) {
        if (IsLdifSeparator(line)) continue;
        if (line.front() == ' ' || line.front() == '\t') {
            // A continuation with no line before it makes the whole entry invalid.
            if (logical.empty()) return false;
            // The first continuation copies its logical line into `joined`; each further one
            // appends after dropping its leading blank or TAB.
            if (!lastJoined) joined.emplace_back(logical.back());
            lastJoined = true;
            joined.back().append(line.substr(1));
            logical.back() = joined.back();
        } else {
            logical.push_back(line);
            lastJoined = false;
        }
    }
    if (!IsPerson(logical)) return false;
    EntryState state;
    for (std::string_view line : logical) ApplyLdifLine(contact, line, ownExport, state);
    // New addresses go after any items already in the contact's comma text.
    if (!state.addresses.empty()) {
        StringList items = SetCommaText(contact.address);
        items.insert(items.end(), state.addresses.begin(), state.addresses.end());
        contact.address = GetCommaText(items);
    }
    FinishLdifContact(contact);
    // Both times are the moment of import; the timestamp attributes are not in kAttributes.
    contact.creation = contact.modification = Now();
    return true;
}

namespace {

bool SameAnsiText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperChar(static_cast<unsigned char>(a[i])) != UpperChar(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

}  // namespace

// Keeps the first of each set of equal strings, case ignored, in the original order. Example: "A",
// "b", "a" gives "A", "b".
void RemoveDuplicateStrings(StringList& list) {
    // A contact's few phones or e-mails are compared pair by pair, without
    // an upper-case copy of each.
    constexpr std::size_t kFewItems = 16;
    if (list.size() <= kFewItems) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            bool seen = false;
            for (std::size_t k = 0; k < kept && !seen; ++k) seen = SameAnsiText(list[k], list[i]);
            if (seen) continue;
            if (kept != i) list[kept] = std::move(list[i]);
            ++kept;
        }
        list.resize(kept);
        return;
    }
    // For longer lists, an upper-cased copy of each item goes into a hash set, so the whole list
    // is checked in one pass.
    std::unordered_set<std::string> seen;
    StringList kept;
    kept.reserve(list.size());
    for (std::string& item : list)
        if (seen.insert(AnsiUpperCase(item)).second) kept.push_back(std::move(item));
    list = std::move(kept);
}

// The list is written back only when something was removed.
void RemoveDuplicateStrings(PackedList& list) {
    StringList items = list;
    const std::size_t before = items.size();
    RemoveDuplicateStrings(items);
    if (items.size() != before) list = items;
}

void FinishLdifContact(TAddressRecord& contact) {
    RemoveDuplicateStrings(contact.phones);
    RemoveDuplicateStrings(contact.emails);
    RemoveDuplicateStrings(contact.webs);
    if (!contact.address.empty()) {
        StringList lines = SetCommaText(contact.address);
        RemoveDuplicateStrings(lines);
        contact.address = GetCommaText(lines);
    }
    if (!contact.phones.empty()) contact.default_dial = ItemValue(contact.phones.front());
    if (!contact.emails.empty()) contact.default_mail = ItemValue(contact.emails.front());
    if (!contact.webs.empty()) contact.default_web = ItemValue(contact.webs.front());
}

bool IsOwnLdifExport(std::string_view bytes) {
    // Matches the mark at the very start or at the start of any line after an LF.
    constexpr std::string_view kMark = "xVEZProducerInfo:";
    return bytes.substr(0, kMark.size()) == kMark || bytes.find("\nxVEZProducerInfo:") != std::string_view::npos;
}

// True once any line names the objectclass attribute, wherever it stands.
bool HoldsLdifEntry(std::string_view bytes) {
    TLineReader lines(bytes);
    while (!lines.AtEnd())
        if (SameTextView(LdifAttributeName(lines.Next()), "objectclass")) return true;
    return false;
}

namespace {

// Progress advances by the bytes each entry used. The last step covers trailing blank lines, so
// the steps add up to the piece's size.
void ReadLdifPiece(std::string_view piece, const std::string& group, bool ownExport, TContactBatch& out,
                   TImportProgress* progress) {
    TProgressStepper stepper(progress);
    TLineReader lines(piece);
    std::vector<std::string_view> entry;
    std::size_t at = 0;
    while (!ReadLdifEntry(lines, entry)) {
        stepper.Passed(lines.Position() - at);
        at = lines.Position();
        auto contact = std::make_unique<TAddressRecord>();
        contact->group = group;
        if (ParseLdifEntry(*contact, entry, ownExport)) out.push_back(std::move(contact));
    }
    stepper.Passed(piece.size() - at);
}

}  // namespace

TImportBatches ReadLdifBatches(std::string_view bytes, std::string_view group, TImportProgress* progress,
                               std::size_t pieces) {
    // The 3-byte mark is dropped before the total is set, so the pieces' steps add up to `total`.
    if (HasUtf8Bom(bytes)) bytes.remove_prefix(3);
    if (progress) progress->total = bytes.size();
    const bool own = IsOwnLdifExport(bytes);
    const std::string groupText(group);
    // A piece count of 0 lets ImportPieceCount choose one from the size.
    return ReadPieces(SplitAtEntryBoundaries(bytes, pieces ? pieces : ImportPieceCount(bytes.size()), NextLdifBoundary),
                      [&groupText, own, progress](std::string_view piece, TContactBatch& out) {
                          ReadLdifPiece(piece, groupText, own, out, progress);
                      });
}

int ImportLdifInPieces(std::string_view bytes, std::string_view group, TAddressList& contacts, std::size_t pieces) {
    // At least one piece, so 0 means a single piece rather than the automatic count.
    TImportBatches read = ReadLdifBatches(bytes, group, nullptr, std::max<std::size_t>(pieces, 1));
    return AppendInOrder(read, contacts);
}

int ImportLdif(std::string_view bytes, std::string_view group, TAddressList& contacts) {
    TImportBatches read = ReadLdifBatches(bytes, group);
    return AppendInOrder(read, contacts);
}

}  // namespace kv
