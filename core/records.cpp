/*
 * Defines the two record kinds, contacts and memos, together with their shared identifier
 * handling, their query matching, their data-file layout and their copying and hint texts. It also
 * holds the list operations (lookup by key, move, sort) and the text helpers the hints use. The
 * base class splits a query into terms, and each subclass's Matches decides which fields a term is
 * tried against. LoadFromStream and SaveToStream must keep the same field order. SaveToStream
 * always writes the newest layout, while LoadFromStream reads the optional tail fields only for
 * the file versions that have them. A record gets a fresh identifier the first time one is asked
 * for while its own is invalid.
 */
#include "core/records.h"

#include <algorithm>
#include <atomic>
#include <numeric>

#include "core/event_date.h"
#include "core/format.h"
#include "core/reminder.h"
#include "core/search_hook.h"
#include "core/text1251.h"
#include "kv_strings.h"

namespace kv {

EInvalidCast::EInvalidCast() : Exception(LoadStr(Str::RecInvalidCast)) {}

// ---------------------------------------------------------------- base record

bool TAbstractRecord::MatchesQuery(std::string_view query, bool all_fields, SearchMatcherFn match) const {
    // The query is cut at each '&' and every term is trimmed; all terms must match. Blank terms
    // (from "a && b" or a trailing "&") are skipped, so an empty query matches every record. For
    // example, "smith & 555" needs both "smith" and "555".
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string term = Trim(query.substr(0, amp));
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (!term.empty() && !Matches(term, all_fields, match)) return false;
    }
    return true;
}

// GetId is used rather than the field itself, so a source without a valid id is first given one,
// and the copy then shares it.
void TAbstractRecord::Assign(const TAbstractRecord& source) { id = source.GetId(); }

const TRecordID& TAbstractRecord::GetId() const {
    // GetId is const yet replaces an invalid id with a new one; later calls return that same id.
    if (!HasValidId()) id = NewRecordID();
    return id;
}

bool TAbstractRecord::HasValidId() const { return IsValidRecordID(id); }

void TAbstractRecord::SetId(std::string_view text) {
    // Invalid text is never kept: the record gets a newly made identifier in its place.
    id = IsValidRecordID(text) ? std::string(text) : NewRecordID();
}

// Threads that make records side by side (the loader, the save's copy) take
// serials in runs of their own: one shared counter bumped for every record
// would pass its cache line from core to core a million times.
std::uint64_t TAbstractRecord::NextSerial() {
    constexpr std::uint64_t kRun = 4096;
    static std::atomic<std::uint64_t> taken{0};
    thread_local std::uint64_t next = 0, end = 0;
    // Each thread reserves 4096 serials at a time. The first run is 1..4096 (fetch_add gives 0,
    // plus 1), and the next thread to reserve gets 4097..8192. Serials are unique and nonzero but
    // are not in creation order across threads.
    if (next == end) {
        next = taken.fetch_add(kRun, std::memory_order_relaxed) + 1;
        end = next + kRun;
    }
    return next++;
}

void TAbstractRecord::RenewId() {
    // GetId first makes sure the id is valid; TouchRecordID then gives it a revision stamp above
    // the one it had.
    GetId();
    TouchRecordID(id);
}

// ------------------------------------------------------------------ contacts

TAddressRecord::TAddressRecord() {
    // One Now() reading is shared, so spec, creation and modification start out equal.
    const TDateTime now = Now();
    spec = creation = modification = now;
}

bool TAddressRecord::Matches(std::string_view term, bool all_fields, SearchMatcherFn match) const {
    if (match(fio, term)) return true;
    if (!all_fields) return false;
    // A list is searched as its stored text, each item followed by CR LF.  The
    // plain matcher cannot find a term without a line break across two items,
    // so it tries the items where they are; any other matcher gets the joined
    // text, built in one buffer per thread.
    const bool perItem = match == &SubstringMatch && term.find_first_of("\r\n") == std::string_view::npos;
    // One buffer per thread, so parallel searches never share it, and its capacity is kept from
    // call to call.
    thread_local std::string joined;
    auto listMatches = [&](const PackedList& list) {
        if (perItem) {
            for (const auto& item : list)
                if (SubstringMatch(item, term)) return true;
            return false;
        }
        joined.clear();
        for (const auto& item : list) {
            joined += item;
            joined += "\r\n";
        }
        return match(joined, term);
    };
    for (const PackedList* list : {&phones, &emails, &webs, &additions})
        if (listMatches(*list)) return true;
    // Dates are first tried as their stored text; the loop below also tries each readable date as
    // DateToStr text.
    if (match(address, term) || match(comment, term) || listMatches(dates)) return true;
    for (const auto& item : dates) {
        TEventDate event;
        try {
            event.LoadFromString(item);
        } catch (const EInvalidEventDate&) {
            continue;  // one unreadable item must not stop a search
        }
        // The description is part of the stored item, which was tried above.
        if (match(DateToStr(event.date), term) || (!perItem && match(event.description, term)))
            return true;
    }
    return false;
}

// Field order and version thresholds of a contact in the data file:
//   icon fio address phones emails webs comment spec creation modification
//   additions default_mail default_dial default_web group id
//   [version > 9] dates   [version > 10] display_style (16 bits in an Integer)
void TAddressRecord::LoadFromStream(TMemoryStream& s, int version) {
    // The read order mirrors SaveToStream. A file of version 9 or lower has no dates, and version
    // 10 or lower has no display_style; those fields are not cleared and keep whatever the record
    // already held.
    icon = StreamReadInteger(s);
    StreamReadString(s, fio);
    StreamReadString(s, address);
    StreamReadStrings(phones, s);
    StreamReadStrings(emails, s);
    StreamReadStrings(webs, s);
    StreamReadString(s, comment);
    spec = StreamReadDouble(s);
    creation = StreamReadDouble(s);
    modification = StreamReadDouble(s);
    StreamReadStrings(additions, s);
    StreamReadString(s, default_mail);
    StreamReadString(s, default_dial);
    StreamReadString(s, default_web);
    StreamReadString(s, group);
    StreamReadString(s, id);
    if (version > 9) StreamReadStrings(dates, s);
    // Only the low 16 bits of the stored Integer are kept.
    if (version > 10) display_style = static_cast<std::uint16_t>(StreamReadInteger(s));
}

void TAddressRecord::SaveToStream(TMemoryStream& s) const {
    StreamWriteInteger(icon, s);
    StreamWriteString(fio, s);
    StreamWriteString(address, s);
    StreamWriteStrings(phones, s);
    StreamWriteStrings(emails, s);
    StreamWriteStrings(webs, s);
    StreamWriteString(comment, s);
    StreamWriteDouble(s, spec);
    StreamWriteDouble(s, creation);
    StreamWriteDouble(s, modification);
    StreamWriteStrings(additions, s);
    StreamWriteString(default_mail, s);
    StreamWriteString(default_dial, s);
    StreamWriteString(default_web, s);
    StreamWriteString(group, s);
    StreamWriteString(id, s);
    // The dates and display_style are always written, so the output has the layout that is read
    // back for version 11 and above.
    StreamWriteStrings(dates, s);
    StreamWriteInteger(display_style, s);
}

void TAddressRecord::Assign(const TAbstractRecord& source) {
    const TAddressRecord& src = AssignCommon<TAddressRecord>(source);
    icon = src.icon;
    fio = src.fio;
    address = src.address;
    phones = src.phones;
    emails = src.emails;
    webs = src.webs;
    comment = src.comment;
    spec = src.spec;
    creation = src.creation;
    modification = src.modification;
    additions = src.additions;
    dates = src.dates;
    default_mail = src.default_mail;
    default_dial = src.default_dial;
    default_web = src.default_web;
    // flag is copied here even though it is not part of the stream layout.
    flag = src.flag;
    group = src.group;
    display_style = src.display_style;
}

std::string TAddressRecord::GetHintText() const {
    // The hint has the name line and then one heading per non-empty list. Each item shows only its
    // value before the tab. The address comma text is split into items, unreadable dates are
    // skipped, and the whole hint is cut to 60 columns and 20 lines.
    std::string text = fio + "\r\n";
    auto section = [&text](Str heading, const StringList& items) {
        if (items.empty()) return;
        text += LoadStr(heading) + "\r\n";
        for (const auto& item : items) text += "  " + ItemValue(item) + "\r\n";
    };
    section(Str::RecHintPhones, phones);
    section(Str::RecHintEmails, emails);
    section(Str::RecHintWebs, webs);
    section(Str::RecHintAddresses, SetCommaText(address));
    if (!dates.empty()) {
        text += LoadStr(Str::RecHintDates) + "\r\n";
        for (const auto& item : dates) {
            TEventDate event;
            try {
                event.LoadFromString(item);
            } catch (const EInvalidEventDate&) {
                continue;
            }
            text += "  " + DateToStr(event.date) + " - " + event.description + "\r\n";
        }
    }
    return TruncateText(text, 60, 20);
}

// Only the modification time changes; the identifier's revision stamp is renewed by RenewId.
void TAddressRecord::Touch() { modification = Now(); }

std::string TAddressRecord::GetAdditionalField(std::string_view name) const {
    // Items are "name<tab>value", and the first item whose name matches wins; "Birthday<tab>May"
    // gives "May". An item without a tab that equals the name gives an empty value, the same as a
    // missing name.
    for (const auto& item : additions) {
        const auto tab = item.find('\t');
        if (item.substr(0, tab) == name) return tab == std::string::npos ? std::string{} : std::string(item.substr(tab + 1));
    }
    return {};
}

void TAddressRecord::AddAdditionalField(std::string_view name, std::string_view value) {
    // Both the name and the value must be non-blank; a name that is already present is added
    // again.
    if (Trim(name).empty() || Trim(value).empty()) return;
    additions.push_back(std::string(name) + '\t' + std::string(value));
}

namespace {

template <class List>
void AddItem(List& list, std::string_view value, std::string_view description) {
    // Items are stored as "value<tab>description"; a blank value adds nothing, while an empty
    // description is allowed.
    if (Trim(value).empty()) return;
    list.push_back(std::string(value) + '\t' + std::string(description));
}

}  // namespace

void TAddressRecord::AddAddress(std::string_view value, std::string_view description) {
    // The address field is comma text: it is split, the item is appended, and the field is rebuilt
    // only when an item was actually added, so a blank value leaves the stored text untouched.
    StringList items = SetCommaText(address);
    const std::size_t before = items.size();
    AddItem(items, value, description);
    if (items.size() != before) address = GetCommaText(items);
}

void TAddressRecord::AddEmail(std::string_view value, std::string_view description) {
    AddItem(emails, value, description);
}

void TAddressRecord::AddPhone(std::string_view value, std::string_view description) {
    AddItem(phones, value, description);
}

void TAddressRecord::AddWeb(std::string_view value, std::string_view description) {
    AddItem(webs, value, description);
}

std::string TAddressRecord::GetFirstAddress() const {
    const StringList items = SetCommaText(address);
    // Only the value part of the first address is returned, or an empty string when there is none.
    return items.empty() ? std::string{} : ItemValue(items.front());
}

void TAddressRecord::AddDate(std::string_view description, TDateTime date) {
    TEventDate event;
    event.date = date;
    event.description = std::string(description);
    // Dates added this way never remind.
    event.SetRemindMode(TEventDate::kNoRemind);
    dates.push_back(event.SaveToString());
}

TDateTime TAddressRecord::NearestDate() const {
    TDateTime nearest = kNoDate;
    for (const auto& item : dates) {
        TEventDate event;
        try {
            event.LoadFromString(item);
        } catch (const EInvalidEventDate&) {
            continue;
        }
        // The earliest NextDate over all readable dates is kept; the result is kNoDate when no
        // date has a next occurrence.
        const TDateTime next = event.NextDate();
        if (next != kNoDate && (nearest == kNoDate || next < nearest)) nearest = next;
    }
    return nearest;
}

std::string TAddressRecord::GroupLeafName() const {
    // The group is a path split by backslashes, so "Work\Clients" gives "Clients"; a group without
    // a backslash is returned whole.
    const auto slash = group.rfind('\\');
    return slash == std::string::npos ? group : group.substr(slash + 1);
}

// --------------------------------------------------------------------- memos

bool TMemosRecord::Matches(std::string_view term, bool all_fields, SearchMatcherFn match) const {
    if (match(name, term)) return true;
    // The name is always tried; group and text are tried only when all_fields is set.
    return all_fields && (match(group, term) || match(text, term));
}

// modification text group name id [version > 10] display_style
void TMemosRecord::LoadFromStream(TMemoryStream& s, int version) {
    // The field order must match SaveToStream below; display_style exists only from version 11 on.
    modification = StreamReadDouble(s);
    StreamReadString(s, text);
    StreamReadString(s, group);
    StreamReadString(s, name);
    StreamReadString(s, id);
    if (version > 10) display_style = static_cast<std::uint16_t>(StreamReadInteger(s));
}

void TMemosRecord::SaveToStream(TMemoryStream& s) const {
    StreamWriteDouble(s, modification);
    StreamWriteString(text, s);
    StreamWriteString(group, s);
    StreamWriteString(name, s);
    StreamWriteString(id, s);
    StreamWriteInteger(display_style, s);
}

void TMemosRecord::Assign(const TAbstractRecord& source) {
    const TMemosRecord& src = AssignCommon<TMemosRecord>(source);
    group = src.group;
    name = src.name;
    modification = src.modification;
    text = src.text;
    display_style = src.display_style;
}

std::string TMemosRecord::GetHintText() const {
    std::string hint = name + "\r\n";
    hint += LoadStr(Str::RecHintGroup) + "\"" + group + "\"\r\n";
    // The modified line is built from the localized format string filled with the date formatted
    // as "dd mmm yyyy (dddd), hh:mm:ss".
    hint += Format(LoadStr(Str::RecHintModified),
                   {FormatDateTime("dd mmm yyyy (dddd), hh:mm:ss", modification)}) +
            "\r\n\r\n";
    hint += TabsToBlanks(text);
    return TruncateText(hint, 60, 20);
}

// --------------------------------------------------------------------- lists

int TAbstractContainerList::IndexOf(const TAbstractRecord* record) const {
    // Records are compared by pointer, not by id; the result is -1 when the record is not in the
    // list.
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == record) return static_cast<int>(i);
    return -1;
}

void TAbstractContainerList::Delete(std::size_t index) {
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::unique_ptr<TAbstractRecord> TAbstractContainerList::Extract(std::size_t index) {
    // at() throws on a bad index; the caller becomes the record's owner.
    auto record = std::move(items_.at(index));
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    return record;
}

void TAbstractContainerList::Move(std::size_t from, std::size_t to) {
    // Out-of-range or equal indexes do nothing. Because the record is removed before it is
    // inserted, `to` is its position in the resulting list: [a,b,c] with Move(0,2) gives [b,c,a].
    if (from >= items_.size() || to >= items_.size() || from == to) return;
    auto record = std::move(items_[from]);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(from));
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(to), std::move(record));
}

TAbstractRecord* FindRecordById(std::string_view key, const TAbstractContainerList& list) {
    for (const auto& record : list) {
        const std::string& id = record->id;
        // A well-formed identifier is compared in place; anything else is
        // cut the way RecordKeyOfID cuts it.
        if (id.size() == kRecordIdLength && id[8] == '-' && id[17] == '-') {
            // The key "RRRRRRRR-CCCCCCCC" is checked against the id's parts in place, with no
            // string built: key[0..8) against id[9..17) and key[9..17) against id[0..8). For
            // example, id "AAAAAAAA-BBBBBBBB-CCCCCCCC" matches key "BBBBBBBB-AAAAAAAA". The first
            // match in list order is returned.
            if (key.size() == 17 && key[8] == '-' && key.compare(0, 8, id, 9, 8) == 0 &&
                key.compare(9, 8, id, 0, 8) == 0)
                return record.get();
        } else if (RecordKeyOfID(id) == key) {
            return record.get();
        }
    }
    return nullptr;
}

namespace {

std::string SortKeyOf(const TAbstractRecord& record) {
    // A record of any other kind gets an empty key and so sorts before every named record.
    if (const auto* c = dynamic_cast<const TAddressRecord*>(&record)) return c->fio;
    if (const auto* m = dynamic_cast<const TMemosRecord*>(&record)) return m->name;
    if (const auto* t = dynamic_cast<const TReminderRecord*>(&record)) return t->GetSummaryLine();
    return {};
}

}  // namespace

void SortRecordList(TAbstractContainerList& list) {
    auto& items = list.items_;
    // CompareText folds only a-z; after that fold the byte order decides, so
    // the keys are folded once and compared as plain (unsigned) bytes.
    std::vector<std::string> keys(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) keys[i] = UpperCase(SortKeyOf(*items[i]));
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    // Only an index permutation is sorted, and the owning pointers are then moved once. A stable
    // sort keeps records with equal keys in their earlier order.
    std::stable_sort(order.begin(), order.end(),
                     [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<std::unique_ptr<TAbstractRecord>> sorted;
    sorted.reserve(items.size());
    for (std::size_t i : order) sorted.push_back(std::move(items[i]));
    items = std::move(sorted);
}

int CompareDates(TDateTime a, TDateTime b) {
    // kNoDate sorts after every real date, and two kNoDates compare equal; for example, a =
    // kNoDate with a real b gives 1.
    if (a == kNoDate) return b == kNoDate ? 0 : 1;
    if (b == kNoDate) return -1;
    return a < b ? -1 : (a > b ? 1 : 0);
}

// ----------------------------------------------------------- alphabet letter

std::string GetAlphabetLetter(std::string_view name, bool all_letters) {
    // Upper-cased a character at a time and never copied: the tree asks for
    // the letters of every contact at once, and the first character of a
    // name is mostly its letter.  Blanks at the end never give one.
    size_t i = 0;
    while (i < name.size() && static_cast<unsigned char>(name[i]) <= 0x20) ++i;
    // The loop skips past non-qualifying characters: "#Smith" gives "S", or "#" when all_letters
    // is set. The result is empty when no character qualifies.
    for (; i < name.size(); ++i) {
        const unsigned char c = UpperChar(static_cast<unsigned char>(name[i]));
        // 0xC0..0xDF are А..Я in Windows-1251; Ё (0xA8) lies outside.
        if (all_letters || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF))
            return std::string(1, static_cast<char>(c));
    }
    return {};
}

// ------------------------------------------------------------ text routines

std::string ItemValue(std::string_view item) { return std::string(item.substr(0, item.find('\t'))); }

std::string TabsToBlanks(std::string_view text) {
    std::string out(text);
    std::replace(out.begin(), out.end(), '\t', ' ');
    return out;
}

std::string SingleLineText(std::string_view text) {
    // Only CR LF pairs become blanks; a lone CR or LF is left as it is.
    std::string out = StringReplaceAll(text, "\r\n", " ");
    out = StringReplaceAll(out, "\t", " ");
    return StringReplaceAll(out, "  ", " ");
}

std::string TruncateText(std::string_view text, int max_width, int max_lines) {
    StringList lines = SetText(text);
    // A negative max_lines turns the line limit off. Otherwise extra lines are dropped and one
    // ellipsis line is added, so 25 lines with a limit of 20 give 21 lines.
    if (max_lines >= 0 && static_cast<int>(lines.size()) > max_lines) {
        lines.resize(static_cast<std::size_t>(max_lines));
        lines.push_back(LoadStr(Str::RecEllipsis));
    }
    for (auto& line : lines) {
        // A width below 3 turns the width limit off. A longer line keeps max_width-3 characters
        // followed by the ellipsis text.
        if (max_width >= 3 && static_cast<int>(line.size()) > max_width)
            line = line.substr(0, static_cast<std::size_t>(max_width - 3)) + LoadStr(Str::RecEllipsis);
        std::replace(line.begin(), line.end(), '|', ' ');
    }
    // Only one trailing blank line is dropped here; the final Trim removes any blanks left at
    // either end of the joined text.
    if (!lines.empty() && Trim(lines.back()).empty()) lines.pop_back();
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += "\r\n";
        out += lines[i];
    }
    return Trim(out);
}

}  // namespace kv
