/*
 * Writes contacts as vCard 2.1 cards or vCalendar 1.0 events into one text of CR LF lines, kept in
 * items_ with the end of each item noted, and saves it as one file or as one file per item.
 * Prepare reads the three options first. Then either AddRecord formats records one by one, or
 * PiecesHead runs PrepareRecord over the whole list and FormatPiece formats ranges of it without
 * changing the exporter. Values pass through the three charset modes of EncodeValue or
 * AppendProperty. Times go to UTC through TUtcClock, which caches each local day's zone offset so
 * that a learnt day needs no system call.
 */
#include "exchange/vcard_export.h"

#include <array>
#include <ctime>

#include "core/event_date.h"
#include "core/format.h"
#include "core/settings_pool.h"
#include "core/text1251.h"
#include "core/utils.h"
#include "exchange/record_text.h"
#include "kv_strings.h"

namespace kv {

namespace {

// Each key of this settings section is a vCard property name, and its value is the additional
// field written under that name.
constexpr std::string_view kMappingSection = "vCard.export.mapping";
constexpr long long kSecondsPerDay = 86400;
constexpr long long kUnixEpochDay = 25569;  // 1970-01-01 as a day number
// Far beyond any real zone offset, so it never equals an offset read from the system.
constexpr long long kChangingDay = 1LL << 40;  // the offset of a day no single offset holds

// Quoted-printable without soft line breaks: blanks, digits and Latin
// letters stay, every other byte is "=XX".
void AppendQuotedPrintable(std::string& out, std::string_view bytes) {
    // Built on first use; 'a' to 'z' are set through c + 32, since each lowercase Latin letter
    // lies 32 above its capital.
    static const auto kKept = [] {
        std::array<bool, 256> kept{};
        kept[' '] = true;
        for (int c = '0'; c <= '9'; ++c) kept[c] = true;
        for (int c = 'A'; c <= 'Z'; ++c) kept[c] = kept[c + 32] = true;
        return kept;
    }();
    static const char kHex[] = "0123456789ABCDEF";
    const std::size_t start = out.size();
    // Room for the worst case, three bytes per input byte, is made first and written through a
    // pointer, then cut to what was written: "Ab-1" takes 12 bytes, then 6 for "Ab=2D1".
    out.resize(start + bytes.size() * 3);
    char* to = out.data() + start;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (kKept[c]) {
            *to++ = ch;
        } else {
            *to++ = '=';
            *to++ = kHex[c >> 4];
            *to++ = kHex[c & 15];
        }
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// CR LF, and any CR or LF left, each one blank.
void AppendWithoutLineBreaks(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A CR LF pair is stepped over as one break, so a, CR, LF, b gives "a b", while LF
        // followed by CR counts as two breaks and gives two blanks.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out += (c == '\r' || c == '\n') ? ' ' : c;
    }
}

void AppendDigits(std::string& out, long long value, int width) {
    char digits[20];
    // Writes exactly width digits, filled from the right and zero-padded: 7 at width 2 gives "07".
    // Digits beyond the width are dropped, and width may be at most 20.
    for (int i = width - 1; i >= 0; --i, value /= 10) digits[i] = static_cast<char>('0' + value % 10);
    out.append(digits, static_cast<std::size_t>(width));
}

void AppendDay(std::string& out, int year, int month, int day) {
    AppendDigits(out, year, 4);
    AppendDigits(out, month, 2);
    AppendDigits(out, day, 2);
}

// A local time as whole seconds counted like Unix time, as if it were UTC.
long long LocalSeconds(TDateTime local) {
    int h, mi, s, ms;
    DecodeTime(local, h, mi, s, ms);
    int y, mo, d;
    DecodeDate(local, y, mo, d);
    // The day number is rebuilt from the date alone, so the time of day is added back in whole
    // seconds and milliseconds are lost. Day kUnixEpochDay + 1 at 01:00:00 gives 86400 + 3600 =
    // 90000.
    const auto day = static_cast<long long>(EncodeDate(y, mo, d));
    return (day - kUnixEpochDay) * kSecondsPerDay + h * 3600 + mi * 60 + s;
}

void AppendUtcTime(std::string& out, long long utc) {
    // Floor division, so a time before the epoch falls on the day before it: utc = -1 gives day -1
    // and rest 86399, written as that day at 235959.
    const long long day = utc >= 0 ? utc / kSecondsPerDay : -((-utc + kSecondsPerDay - 1) / kSecondsPerDay);
    const long long rest = utc - day * kSecondsPerDay;
    int y, mo, d;
    DecodeDate(static_cast<TDateTime>(day + kUnixEpochDay), y, mo, d);
    AppendDay(out, y, mo, d);
    out += 'T';
    AppendDigits(out, rest / 3600, 2);
    AppendDigits(out, rest / 60 % 60, 2);
    AppendDigits(out, rest % 60, 2);
    out += 'Z';
}

// The time 240000 names the end of the given day, the same moment as the start of the next.
void AppendMidnightEnd(std::string& out, TDateTime day) {
    int y, mo, d;
    DecodeDate(day, y, mo, d);
    AppendDay(out, y, mo, d);
    out += "T240000";
}

}  // namespace

// Takes each key of the section in the order IniReadSection lists it, paired with its value; a key
// with no value gets an empty field name.
TVCardMapping ReadVCardExportMapping() {
    const std::filesystem::path ini = GetIniFileName();
    TVCardMapping mapping;
    for (const std::string& key : IniReadSection(ini, kMappingSection))
        mapping.emplace_back(key, IniReadString(ini, kMappingSection, key, ""));
    return mapping;
}

// Without appendZ the local time is written as it stands. With it, a fresh clock converts the
// time, so nothing learnt is kept between calls and the clock's constructor reads the zone anew.
std::string FormatVCardTime(TDateTime time, bool appendZ) {
    if (!appendZ) return FormatDateTime("yyyymmdd\"T\"hhnnss", time);
    std::string out;
    TUtcClock().AppendVCardTime(out, time);
    return out;
}

// ----------------------------------------------------------------- UTC clock

namespace {

// The zone's offset from UTC at a local time (seconds as if it were UTC), or
// kChangingDay when the time does not read back as itself (a clock change's
// gap).  localtime_r reads the zone once per process and then only takes a
// lock, where mktime looks for a changed zone on every call.
long long OffsetAtLocal(long long local) {
    std::tm tm{};
    auto t = static_cast<time_t>(local);
    // The first guess is the offset at the instant whose seconds equal the local ones, which lies
    // one offset away from the right instant.
    if (!localtime_r(&t, &tm)) return kChangingDay;
    // Each try moves to local minus the guessed offset and keeps the guess only when the offset
    // there is the same. At UTC+3, local noon guesses 10800, moves to 09:00 UTC, finds 10800 there
    // and returns it. Near a change, the second try starts from the offset found by the first; a
    // time that two tries cannot settle is treated as a changing day.
    for (int tries = 0; tries < 2; ++tries) {
        const long long offset = tm.tm_gmtoff;
        t = static_cast<time_t>(local - offset);
        if (!localtime_r(&t, &tm)) return kChangingDay;
        if (tm.tm_gmtoff == offset) return offset;
    }
    return kChangingDay;
}

}  // namespace

TUtcClock::TUtcClock() { tzset(); }  // a zone set since the last export counts

long long TUtcClock::ToUtcSeconds(TDateTime local) {
    const long long seconds = LocalSeconds(local);
    // Floor division keeps a time before the epoch on its own local day, as in AppendUtcTime.
    const long long day = seconds >= 0 ? seconds / kSecondsPerDay : -((-seconds + kSecondsPerDay - 1) / kSecondsPerDay);
    auto found = dayOffset_.find(day);
    // A day is learnt once: the offsets at its first and last second are compared, and only an
    // equal pair is cached as the day's offset. Otherwise the day is marked kChangingDay, and each
    // time on it is handed to DateTimeToUnix.
    if (found == dayOffset_.end()) {
        const long long atStart = OffsetAtLocal(day * kSecondsPerDay);
        const long long atEnd = OffsetAtLocal(day * kSecondsPerDay + kSecondsPerDay - 1);
        found = dayOffset_.emplace(day, atStart == atEnd ? atStart : kChangingDay).first;
    }
    if (found->second == kChangingDay) return DateTimeToUnix(local);
    // With a cached offset of 3600, local noon of that day becomes its local seconds minus 3600,
    // that is 11:00 UTC.
    return seconds - found->second;
}

void TUtcClock::AppendVCardTime(std::string& out, TDateTime local) { AppendUtcTime(out, ToUtcSeconds(local)); }

// Only reads the cache, so it is const and never inserts; a day not yet learnt, or marked as
// changing, goes to DateTimeToUnix.
long long TUtcClock::KnownToUtcSeconds(TDateTime local) const {
    const long long seconds = LocalSeconds(local);
    const long long day = seconds >= 0 ? seconds / kSecondsPerDay : -((-seconds + kSecondsPerDay - 1) / kSecondsPerDay);
    const auto found = dayOffset_.find(day);
    if (found == dayOffset_.end() || found->second == kChangingDay) return DateTimeToUnix(local);
    return seconds - found->second;
}

void TUtcClock::AppendKnownVCardTime(std::string& out, TDateTime local) const {
    AppendUtcTime(out, KnownToUtcSeconds(local));
}

// ------------------------------------------------------------ common part

bool TVCFVCSAbstractExportClass::Prepare(TExportOwner& owner) {
    // Section 0 holds two separate choices and section 1 the three charsets; the index of each
    // charset item equals its TVCardCharset value.
    std::vector<TOptionSection> sections = {
        {LoadStr(Str::ExpVCardParams), false, {LoadStr(Str::ExpVCardSplit), LoadStr(Str::ExpVCardService)}, "01"},
        {LoadStr(Str::ExpVCardCharset),
         true,
         {LoadStr(Str::ExpVCardNone), LoadStr(Str::ExpVCardQP), LoadStr(Str::ExpVCardUtf8)},
         "010"},
    };
    // A cancelled dialog leaves every option unchanged and stops the export.
    if (!owner.EditOptions(LoadStr(Str::ExpVCardCaption), sections)) return false;
    SplitFiles = sections[0].IsChecked(0);
    ServiceInfo = sections[0].IsChecked(1);
    // With no charset item checked, mode 0 stays; with more than one checked, the lowest index
    // wins.
    Charset = kCharsetNative;
    for (std::uint8_t i = 0; i < 3; ++i)
        if (sections[1].IsChecked(i)) {
            Charset = i;
            break;
        }
    return true;
}

TVCFVCSAbstractExportClass::TEncodedValue TVCFVCSAbstractExportClass::EncodeValue(std::string_view text) const {
    TEncodedValue encoded;
    // Mode 1 quotes the stored bytes and names them WINDOWS-1251. Mode 2 converts to UTF-8 and
    // quotes only a value that holds a line break. Mode 0, and any other Charset value, keeps the
    // bytes, makes each break a blank and adds no parameters.
    switch (Charset) {
        case kCharsetQuotedPrintable:
            encoded.params = ";CHARSET=WINDOWS-1251;QUOTED-PRINTABLE";
            AppendQuotedPrintable(encoded.value, text);
            break;
        case kCharsetUtf8: {
            std::string utf8 = Cp1251ToUtf8(text);
            if (HasLineBreak(utf8)) {
                encoded.params = ";CHARSET=UTF-8;QUOTED-PRINTABLE";
                AppendQuotedPrintable(encoded.value, utf8);
            } else {
                encoded.params = ";CHARSET=UTF-8";
                encoded.value = std::move(utf8);
            }
            break;
        }
        default:
            AppendWithoutLineBreaks(encoded.value, text);
    }
    return encoded;
}

void TVCFVCSAbstractExportClass::AppendProperty(std::string& out, std::string_view name,
                                                std::string_view text) const {
    out += name;
    // Modes 0 and 1 give the same line that EncodeValue would, without its two temporary strings.
    // For example, NOTE with "a b" and CR LF in mode 1 becomes
    // NOTE;CHARSET=WINDOWS-1251;QUOTED-PRINTABLE:a b=0D=0A.
    if (Charset == kCharsetQuotedPrintable) {
        // The common case is written straight into the output.
        out += ";CHARSET=WINDOWS-1251;QUOTED-PRINTABLE:";
        AppendQuotedPrintable(out, text);
    } else if (Charset == kCharsetNative) {
        out += ':';
        AppendWithoutLineBreaks(out, text);
    } else {
        const TEncodedValue encoded = EncodeValue(text);
        out += encoded.params;
        out += ':';
        out += encoded.value;
    }
    out += "\r\n";
}

void TVCFVCSAbstractExportClass::AppendPlain(std::string& out, std::string_view start, std::string_view text) const {
    out += start;
    // Breaks are blanked before the conversion. In mode 1 these values go unquoted and without a
    // CHARSET parameter, as in mode 0.
    if (Charset == kCharsetUtf8) {
        std::string line;
        AppendWithoutLineBreaks(line, text);
        out += Cp1251ToUtf8(line);
    } else {
        AppendWithoutLineBreaks(out, text);
    }
    out += "\r\n";
}

void TVCFVCSAbstractExportClass::AppendLine(std::string& out, std::string_view line) {
    out += line;
    out += "\r\n";
}

void TVCFVCSAbstractExportClass::MakeServiceLines() {
    // Built on the first record only, so every item carries the same timestamp; without
    // ServiceInfo the lines stay empty.
    if (!ServiceInfo || !serviceLines_.empty()) return;
    serviceLines_ = "X-SOURCE:ZT (" + GetVersionString() + ")\r\nX-ZT-TIMESTAMP:";
    // Converting Now() into UTC also teaches clock_ today's offset.
    clock_.AppendVCardTime(serviceLines_, Now());
    serviceLines_ += "\r\n";
}

void TVCFVCSAbstractExportClass::AppendServiceInfo(std::string& out, const std::string& group) const {
    if (!ServiceInfo) return;
    out += serviceLines_;
    // The group is encoded like any other property value, charset parameters included.
    AppendProperty(out, "X-ZT-GROUP", group);
}

// Sequential path: each record is prepared and then appended to items_, with its item ends noted
// for Item and for split files.
void TVCFVCSAbstractExportClass::AddRecord(const TAbstractRecord& record) {
    MakeServiceLines();
    PrepareRecord(record);
    TItemOutput out{items_, &itemEnds_};
    AppendItems(record, out);
}

// Piece path: every record is prepared here, in list order, before any FormatPiece runs.
// FormatPiece is const and then finds each time already learnt by clock_, so it only reads the
// cache.
std::string TVCFVCSAbstractExportClass::PiecesHead(const std::vector<const TAbstractRecord*>& all) {
    MakeServiceLines();
    for (const TAbstractRecord* record : all) PrepareRecord(*record);
    return FileHead();
}

void TVCFVCSAbstractExportClass::FormatPiece(const std::vector<const TAbstractRecord*>& all, std::size_t first,
                                             std::size_t last, std::string& text) const {
    // Pieces are written only when files are not split, so no item ends are noted.
    TItemOutput out{text, nullptr};
    for (std::size_t i = first; i < last; ++i) AppendItems(*all[i], out);
}

std::string_view TVCFVCSAbstractExportClass::Item(std::size_t i) const {
    // Each item is followed by the CR LF of the empty line between items.
    const std::size_t start = i == 0 ? 0 : itemEnds_.at(i - 1) + 2;
    return std::string_view(items_).substr(start, itemEnds_.at(i) - start);
}

std::string TVCFVCSAbstractExportClass::Bytes() const { return FileHead() + items_ + FileTail(); }

void TVCFVCSAbstractExportClass::SaveToFile(const std::filesystem::path& fileName) {
    if (!SplitFiles) {
        const std::string head = FileHead(), tail = FileTail();
        // With no head or tail, as for vCard, items_ is written as it is, without a joined copy.
        if (head.empty() && tail.empty()) return WriteExportFile(fileName, items_);
        return WriteExportFile(fileName, head + items_ + tail);
    }
    // Split files sit beside fileName, each named from its stem, the item's index padded to at
    // least four digits, and its extension: cards.vcf gives cards0000.vcf, cards0001.vcf and so
    // on.
    const std::filesystem::path folder = fileName.parent_path();
    const std::string stem = fileName.stem().string();
    const std::string extension = fileName.extension().string();
    for (std::size_t i = 0; i < ItemCount(); ++i)
        WriteExportFile(folder / (stem + Format("%.4d", {static_cast<int>(i)}) + extension), SplitFileText(Item(i)));
}

// ------------------------------------------------------------------- vCard

void TVCFExportClass::AppendItems(const TAbstractRecord& record, TItemOutput& out) const {
    const TAddressRecord& contact = ContactOnly(record);
    std::string& text = out.text;
    AppendLine(text, "BEGIN:VCARD");
    AppendLine(text, "VERSION:2.1");
    // N and FN both carry the whole stored name, which is not split into parts.
    AppendProperty(text, "N", contact.fio);
    AppendProperty(text, "FN", contact.fio);
    // Only the first two phones and web addresses are written, the first as home and the second as
    // work; any more are dropped. Every e-mail address is written, and only the first is marked
    // preferred.
    static const char* const kPhones[] = {"TEL;PREF;HOME:", "TEL;PREF;WORK:"};
    for (std::size_t i = 0; i < contact.phones.size() && i < 2; ++i)
        AppendPlain(text, kPhones[i], ItemValue(contact.phones[i]));
    for (std::size_t i = 0; i < contact.emails.size(); ++i)
        AppendPlain(text, i == 0 ? "EMAIL;PREF;INTERNET:" : "EMAIL;INTERNET:", ItemValue(contact.emails[i]));
    static const char* const kWebs[] = {"URL;HOME:", "URL;WORK:"};
    for (std::size_t i = 0; i < contact.webs.size() && i < 2; ++i)
        AppendPlain(text, kWebs[i], ItemValue(contact.webs[i]));
    // A note that trims to nothing writes no line.
    const std::string remark = Trim(contact.comment);
    if (!remark.empty()) AppendProperty(text, "NOTE", remark);
    // Mapped fields follow the order of the settings section; an empty field writes no line.
    for (const auto& [property, field] : mapping_) {
        const std::string value = contact.GetAdditionalField(field);
        if (!value.empty()) AppendProperty(text, property, value);
    }
    AppendServiceInfo(text, contact.group);
    text += "REV:";
    // The const lookup finds this day because PrepareRecord learnt it; a day not learnt still gets
    // a time, through DateTimeToUnix.
    clock_.AppendKnownVCardTime(text, contact.modification);
    text += "\r\n";
    AppendLine(text, "END:VCARD");
    out.EndItem();
}

void TVCFExportClass::PrepareRecord(const TAbstractRecord& record) {
    // Learns the day of the modification time that AppendItems writes as REV; a record that is not
    // a contact is skipped.
    if (const auto* contact = dynamic_cast<const TAddressRecord*>(&record)) clock_.Learn(contact->modification);
}

// --------------------------------------------------------------- vCalendar

void TVCSExportClass::AppendItems(const TAbstractRecord& record, TItemOutput& out) const {
    // A record that is not a contact gives no event, while a contact gives one event for each of
    // its remindable dates.
    const auto* contact = dynamic_cast<const TAddressRecord*>(&record);
    if (!contact) return;
    std::string& text = out.text;
    TEventDate event;
    for (std::size_t i = 0; i < contact->dates.size(); ++i) {
        // A date that fails to load, or that asks for no reminder, is skipped.
        try {
            event.LoadFromString(contact->dates[i]);
        } catch (const EInvalidEventDate&) {
            continue;
        }
        if (event.RemindMode() == TEventDate::kNoRemind) continue;
        const TDateTime day = DateOf(event.date);
        AppendLine(text, "BEGIN:VEVENT");
        // The number in the UID is the date's index in the whole list, so skipped dates leave
        // gaps, such as -0 followed by -2.
        AppendLine(text, "UID:" + contact->GetId() + "-" + std::to_string(i));
        AppendProperty(text, "SUMMARY", contact->fio + ":" + event.description);
        // The CR LF becomes a blank in mode 0 and =0D=0A in mode 1; in mode 2 it makes the value
        // quoted.
        AppendProperty(text, "DESCRIPTION", contact->fio + "\r\n" + event.description);
        // The event spans its whole day: from 24:00 of the day before.
        text += "DTSTART:";
        // For a day D this runs from D-1 at 240000 to D at 240000, that is, from the midnight that
        // starts D to the one that ends it.
        AppendMidnightEnd(text, day - 1);
        text += "\r\nDTEND:";
        AppendMidnightEnd(text, day);
        text += "\r\n";
        // A yearly reminder repeats in the event's month until the fixed end given in the literal.
        if (event.RemindMode() == TEventDate::kRemindYearly) {
            int year, month, dayOfMonth;
            DecodeDate(day, year, month, dayOfMonth);
            AppendLine(text, "RRULE:YM1 " + std::to_string(month) + " 20311231");
        }
        AppendServiceInfo(text, contact->group);
        AppendLine(text, "END:VEVENT");
        out.EndItem();
    }
}

void TVCSExportClass::PrepareRecord(const TAbstractRecord& record) {
    const auto* contact = dynamic_cast<const TAddressRecord*>(&record);
    // Only the call matters here: its result is dropped, but from then on the record has an
    // identifier, so the const AppendItems never has to make one.
    if (contact && !contact->dates.empty()) contact->GetId();
}

std::string TVCSExportClass::FileHead() const {
    return Format("BEGIN:VCALENDAR\r\nVERSION:1.0\r\nPRODID:ZT/%s/\r\n", {GetVersionString()});
}

// Item leaves out the empty line that ends it, so that line is added back before the tail.
std::string TVCSExportClass::SplitFileText(std::string_view item) const {
    return FileHead() + std::string(item) + "\r\n" + FileTail();
}

}  // namespace kv
