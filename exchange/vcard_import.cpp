/*
 * Reads vCard text into contacts. The bytes are split at card boundaries into pieces; each piece
 * is read into one card's lines at a time, and each card is parsed by TVEZVCard::LoadFromLines and
 * copied into a new contact that takes the given group. The batches made from the pieces are then
 * appended in piece order. The copy turns attribute bit sets into comma text cached per thread,
 * builds a name from its parts when no formatted name is given, and splits a labelled web address
 * into description and link.
 */
#include "exchange/vcard_import.h"

#include <algorithm>
#include <unordered_map>

#include "core/highlighter_rules.h"
#include "core/regexpr.h"
#include "core/text1251.h"
#include "core/utils.h"
#include "exchange/import_chunks.h"
#include "kv_strings.h"

namespace kv {

namespace {

// Indexed by attribute bit: entry n names bit n of a set, in the order of the matching enum.
constexpr const char* kPhoneDescriptions[] = {"Home",     "VoiceMessaging", "Work",  "Preferred", "Voice",
                                              "Fax",      "Cellular",       "Video", "BBS",       "Modem",
                                              "Car",      "ISDN",           "PCS",   "Pager"};
constexpr const char* kAddressDescriptions[] = {"Home", "Domestic", "International", "Postal",
                                                "Parcel", "Work", "Preferred"};

template <std::size_t N>
std::string AttributeText(std::uint32_t set, const char* const (&names)[N]) {
    StringList words;
    // Bit i adds names[i], and bits at N or above are ignored; a phone set with bits 0 and 2 gives
    // the comma text of Home and Work.
    for (std::size_t i = 0; i < N; ++i)
        if (set & (1u << i)) words.emplace_back(names[i]);
    return GetCommaText(words);
}

// The same text for the same set, made once per thread: a file holds few
// sets, each on many cards.
template <std::size_t N>
const std::string& AttributeTextOnce(std::uint32_t set, const char* const (&names)[N]) {
    // The returned reference stays valid as the map grows, because unordered_map never moves its
    // elements; it lasts as long as the thread.
    thread_local std::unordered_map<std::uint32_t, std::string> made;
    auto [at, fresh] = made.try_emplace(set);
    if (fresh) at->second = AttributeText(set, names);
    return at->second;
}

std::string AddressText(const TVEZCardAddressItem& a) {
    StringList parts;
    // Goes from the nation down to the PO box; a part that trims to nothing is skipped, and the
    // other parts are kept untrimmed.
    for (const std::string* part : {&a.Nation, &a.PostalCode, &a.Region, &a.Locality, &a.StreetAddress,
                                    &a.ExtendedAddress, &a.POBox})
        if (!Trim(*part).empty()) parts.push_back(*part);
    return GetCommaText(parts);
}

std::string NameFromParts(const TVEZVCardName& name) {
    std::string fio;
    auto add = [&](const std::string& part) {
        const std::string t = Trim(part);
        if (t.empty()) return;
        if (!fio.empty()) fio += ' ';
        fio += t;
    };
    add(name.SurName);
    add(name.FirstName);
    for (const std::string& other : name.OtherNames) add(other);
    return fio;
}

// A whole web address, as the link highlighter finds them.  The expression is
// compiled once per thread: a file may hold a link on every card.
bool IsWebAddress(std::string_view text) {
    // If compiling fails, ready stays false, so this call answers false and the next call tries to
    // compile again.
    thread_local TRegExpr re;
    thread_local bool ready = false;
    try {
        if (!ready) {
            re.SetModifier(1, true);
            re.SetExpression(kWebAddressPattern);
            ready = true;
        }
        // A match as long as the text must begin at its first character, so this tests the whole
        // text.
        return re.Exec(text) && re.MatchLen(0) == static_cast<int>(text.size());
    } catch (const ERegExpr&) {
        return false;
    }
}

// The scheme of a URI (RFC 3986: a letter, then letters, digits, "+", "-",
// "."), or empty when the text does not start with one and a colon.
std::string_view UriScheme(std::string_view text) {
    // "mailto:x" gives "mailto", while "1a:x", ":x" and any text with a blank before the colon
    // give empty.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(text[0])) return {};
    for (std::size_t i = 1; i < colon; ++i) {
        const char c = text[i];
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return {};
    }
    return text.substr(0, colon);
}

// Schemes whose links have no "//" after the colon.
bool IsKnownOpaqueScheme(std::string_view scheme) {
    for (std::string_view known : {"mailto", "tel", "callto", "sip", "sips", "xmpp", "news", "urn", "skype", "geo"})
        if (SameTextView(scheme, known)) return true;
    return false;
}

}  // namespace

void SplitCardWebAddress(const std::string& url, std::string& link, std::string& description) {
    link = url;
    description.clear();
    const std::size_t colon = url.find(':');
    if (colon == std::string::npos) return;
    const std::string_view scheme = UriScheme(url);
    // A valid scheme followed by "//", a known opaque scheme, or a whole web address keeps the
    // text whole as the link.
    if (!scheme.empty() && (url.compare(colon + 1, 2, "//") == 0 || IsKnownOpaqueScheme(scheme))) return;
    if (IsWebAddress(url)) return;
    // Otherwise the text before the first colon is a label: "Work:site" gives description "Work"
    // and link "site".
    description = url.substr(0, colon);
    link = url.substr(colon + 1);
}

bool HoldsVCard(std::string_view bytes) {
    TLineReader lines(bytes);
    while (!lines.AtEnd())
        if (SameTextView(TrimView(lines.Next()), "BEGIN:VCARD")) return true;
    return false;
}

// Returns true only when no line is left. Otherwise the entry is the lines up to and including
// END:VCARD, or up to the end of input, together with any lines before BEGIN:VCARD, which
// LoadFromLines skips.
bool ReadVCardEntry(TLineReader& lines, std::vector<std::string_view>& entry) {
    entry.clear();
    if (lines.AtEnd()) return true;
    while (!lines.AtEnd()) {
        const std::string_view line = lines.Next();
        entry.push_back(line);
        if (SameTextView(TrimView(line), "END:VCARD")) break;
    }
    return false;
}

void CopyVCardToContact(const TVEZVCard& card, TAddressRecord& contact) {
    contact.fio = card.FullName.FormattedName;
    // A blank formatted name is replaced by the trimmed parts, surname first.
    if (Trim(contact.fio).empty()) contact.fio = NameFromParts(card.FullName);
    for (const TVEZCardPhoneNumber& phone : card.Telephones) {
        const std::string number = Trim(phone.Number);
        // The first phone becomes the default number only while the contact has neither phones nor
        // a default, so an existing default is kept; e-mail and web follow the same rule.
        if (contact.phones.empty() && contact.default_dial.empty()) contact.default_dial = number;
        contact.AddPhone(number, AttributeTextOnce(phone.PhoneAttributes, kPhoneDescriptions));
    }
    for (const TVEZVCardEMailItem& mail : card.EMailAddresses) {
        if (contact.emails.empty() && contact.default_mail.empty()) contact.default_mail = mail.Address;
        contact.AddEmail(mail.Address, "");
    }
    for (const TVEZCardAddressItem& address : card.Addresses)
        contact.AddAddress(AddressText(address), AttributeTextOnce(address.AddressAttributes, kAddressDescriptions));
    for (const std::string& url : card.URLs) {
        std::string link, description;
        SplitCardWebAddress(url, link, description);
        if (contact.webs.empty() && contact.default_web.empty()) contact.default_web = link;
        contact.AddWeb(link, description);
    }
    // A birthday of 0 means the card gave none.
    if (card.BirthDay > 0) contact.AddDate(LoadStr(Str::ImpBirthday), card.BirthDay);
    contact.comment.clear();
    // The comment is replaced, and every NOTE line, the last one included, ends with CR LF.
    for (const std::string& line : card.Comments) contact.comment += line + "\r\n";
    if (!Trim(card.BusinessInfo.Organization).empty()) {
        const std::string divisions = UnquoteString(GetCommaText(card.BusinessInfo.Divisions));
        contact.AddAdditionalField(LoadStr(Str::ImpFieldOrganization),
                                   Trim(Trim(card.BusinessInfo.Organization) + ' ' + divisions));
    }
    if (!Trim(card.BusinessInfo.Title).empty())
        contact.AddAdditionalField(LoadStr(Str::ImpFieldTitle), Trim(card.BusinessInfo.Title));
}

bool ParseVCardEntry(TAddressRecord& contact, const std::vector<std::string_view>& entry) {
    try {
        TVEZVCard card;
        if (!card.LoadFromLines(entry)) return false;
        CopyVCardToContact(card, contact);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

void ReadVCardPiece(std::string_view piece, const std::string& group, TContactBatch& out,
                    TImportProgress* progress) {
    TProgressStepper stepper(progress);
    TLineReader lines(piece);
    std::vector<std::string_view> entry;
    std::size_t at = 0;
    while (!ReadVCardEntry(lines, entry)) {
        // Progress moves forward by the bytes each entry took, and whatever follows the last entry
        // is counted after the loop.
        stepper.Passed(lines.Position() - at);
        at = lines.Position();
        auto contact = std::make_unique<TAddressRecord>();
        contact->group = group;
        // A card that fails is dropped, and the others keep their order within the piece.
        if (ParseVCardEntry(*contact, entry)) out.push_back(std::move(contact));
    }
    stepper.Passed(piece.size() - at);
}

}  // namespace

TImportBatches ReadVCardBatches(std::string_view bytes, std::string_view group, TImportProgress* progress,
                                std::size_t pieces) {
    // The three-byte UTF-8 byte order mark is removed before total is set, so total matches the
    // bytes actually read.
    if (HasUtf8Bom(bytes)) bytes.remove_prefix(3);
    if (progress) progress->total = bytes.size();
    // The group is copied once into a string that the lambda of every piece shares by reference.
    const std::string groupText(group);
    // With pieces at 0, the count comes from the input's size; the pieces are cut where
    // NextVCardBoundary finds a boundary.
    return ReadPieces(SplitAtEntryBoundaries(bytes, pieces ? pieces : ImportPieceCount(bytes.size()), NextVCardBoundary),
                      [&groupText, progress](std::string_view piece, TContactBatch& out) {
                          ReadVCardPiece(piece, groupText, out, progress);
                      });
}

int ImportVCardInPieces(std::string_view bytes, std::string_view group, TAddressList& contacts, std::size_t pieces) {
    // At least one piece is asked for, since 0 would let the size choose the count; no progress is
    // reported.
    TImportBatches read = ReadVCardBatches(bytes, group, nullptr, std::max<std::size_t>(pieces, 1));
    return AppendInOrder(read, contacts);
}

int ImportVCard(std::string_view bytes, std::string_view group, TAddressList& contacts) {
    // The number of pieces follows the input's size.
    TImportBatches read = ReadVCardBatches(bytes, group);
    return AppendInOrder(read, contacts);
}

}  // namespace kv
