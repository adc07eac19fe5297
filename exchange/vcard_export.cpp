#include "exchange/vcard_export.h"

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

constexpr std::string_view kMappingSection = "vCard.export.mapping";

// Quoted-printable without soft line breaks: blanks, digits and Latin
// letters stay, every other byte is "=XX".
std::string QuotedPrintable(std::string_view bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            out += ch;
        } else {
            out += '=';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

std::string WithoutLineBreaks(std::string_view text) {
    std::string out = StringReplaceAll(text, "\r\n", " ");
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

void AddLine(std::string& item, std::string_view line) {
    item += line;
    item += "\r\n";
}

std::string DayAtMidnightEnd(TDateTime day) { return FormatDateTime("yyyymmdd", day) + "T240000"; }

}  // namespace

TVCardMapping ReadVCardExportMapping() {
    const std::filesystem::path ini = GetIniFileName();
    TVCardMapping mapping;
    for (const std::string& key : IniReadSection(ini, kMappingSection))
        mapping.emplace_back(key, IniReadString(ini, kMappingSection, key, ""));
    return mapping;
}

std::string FormatVCardTime(TDateTime time, bool appendZ) {
    if (!appendZ) return FormatDateTime("yyyymmdd\"T\"hhnnss", time);
    const std::time_t seconds = static_cast<std::time_t>(DateTimeToUnix(time));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    return Format("%.4d%.2d%.2dT%.2d%.2d%.2dZ", {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
                                                   utc.tm_min, utc.tm_sec});
}

// ------------------------------------------------------------ common part

bool TVCFVCSAbstractExportClass::Prepare(TExportOwner& owner) {
    std::vector<TOptionSection> sections = {
        {LoadStr(Str::ExpVCardParams), false, {LoadStr(Str::ExpVCardSplit), LoadStr(Str::ExpVCardService)}, "01"},
        {LoadStr(Str::ExpVCardCharset),
         true,
         {LoadStr(Str::ExpVCardNone), LoadStr(Str::ExpVCardQP), LoadStr(Str::ExpVCardUtf8)},
         "010"},
    };
    if (!owner.EditOptions(LoadStr(Str::ExpVCardCaption), sections)) return false;
    SplitFiles = sections[0].IsChecked(0);
    ServiceInfo = sections[0].IsChecked(1);
    Charset = kCharsetNative;
    for (std::uint8_t i = 0; i < 3; ++i)
        if (sections[1].IsChecked(i)) {
            Charset = i;
            break;
        }
    return true;
}

TVCFVCSAbstractExportClass::TEncodedValue TVCFVCSAbstractExportClass::EncodeValue(std::string_view text) const {
    switch (Charset) {
        case kCharsetQuotedPrintable:
            return {";CHARSET=WINDOWS-1251;QUOTED-PRINTABLE", QuotedPrintable(text)};
        case kCharsetUtf8: {
            const std::string utf8 = Cp1251ToUtf8(text);
            if (HasLineBreak(utf8)) return {";CHARSET=UTF-8;QUOTED-PRINTABLE", QuotedPrintable(utf8)};
            return {";CHARSET=UTF-8", utf8};
        }
        default:
            return {"", WithoutLineBreaks(text)};
    }
}

std::string TVCFVCSAbstractExportClass::EncodedProperty(std::string_view name, std::string_view text) const {
    TEncodedValue encoded = EncodeValue(text);
    std::string line(name);
    line += encoded.params;
    line += ':';
    line += encoded.value;
    return line;
}

std::string TVCFVCSAbstractExportClass::PlainValue(std::string_view text) const {
    std::string value = WithoutLineBreaks(text);
    return Charset == kCharsetUtf8 ? Cp1251ToUtf8(value) : value;
}

void TVCFVCSAbstractExportClass::AddServiceInfo(std::string& item, const std::string& group) const {
    if (!ServiceInfo) return;
    AddLine(item, "X-SOURCE:ZT (" + GetVersionString() + ")");
    AddLine(item, "X-ZT-TIMESTAMP:" + FormatVCardTime(Now(), true));
    AddLine(item, EncodedProperty("X-ZT-GROUP", group));
}

std::string TVCFVCSAbstractExportClass::Bytes() const {
    std::string out = FileHead();
    for (const std::string& item : items_) {
        out += item;
        out += "\r\n";
    }
    out += FileTail();
    return out;
}

void TVCFVCSAbstractExportClass::SaveToFile(const std::filesystem::path& fileName) {
    if (!SplitFiles) return WriteExportFile(fileName, Bytes());
    const std::filesystem::path folder = fileName.parent_path();
    const std::string stem = fileName.stem().string();
    const std::string extension = fileName.extension().string();
    for (std::size_t i = 0; i < items_.size(); ++i)
        WriteExportFile(folder / (stem + Format("%.4d", {static_cast<int>(i)}) + extension),
                        SplitFileText(items_[i]));
}

// ------------------------------------------------------------------- vCard

void TVCFExportClass::AddRecord(const TAbstractRecord& record) {
    const TAddressRecord& contact = ContactOnly(record);
    std::string item;
    AddLine(item, "BEGIN:VCARD");
    AddLine(item, "VERSION:2.1");
    AddLine(item, EncodedProperty("N", contact.fio));
    AddLine(item, EncodedProperty("FN", contact.fio));
    static const char* const kPhones[] = {"TEL;PREF;HOME:", "TEL;PREF;WORK:"};
    for (std::size_t i = 0; i < contact.phones.size() && i < 2; ++i)
        AddLine(item, kPhones[i] + PlainValue(ItemValue(contact.phones[i])));
    for (std::size_t i = 0; i < contact.emails.size(); ++i)
        AddLine(item, (i == 0 ? "EMAIL;PREF;INTERNET:" : "EMAIL;INTERNET:") + PlainValue(ItemValue(contact.emails[i])));
    static const char* const kWebs[] = {"URL;HOME:", "URL;WORK:"};
    for (std::size_t i = 0; i < contact.webs.size() && i < 2; ++i)
        AddLine(item, kWebs[i] + PlainValue(ItemValue(contact.webs[i])));
    const std::string remark = Trim(contact.comment);
    if (!remark.empty()) AddLine(item, EncodedProperty("NOTE", remark));
    for (const auto& [property, field] : mapping_) {
        const std::string value = contact.GetAdditionalField(field);
        if (!value.empty()) AddLine(item, EncodedProperty(property, value));
    }
    AddServiceInfo(item, contact.group);
    AddLine(item, "REV:" + FormatVCardTime(contact.modification, true));
    AddLine(item, "END:VCARD");
    items_.push_back(std::move(item));
}

// --------------------------------------------------------------- vCalendar

void TVCSExportClass::AddRecord(const TAbstractRecord& record) {
    const auto* contact = dynamic_cast<const TAddressRecord*>(&record);
    if (!contact) return;
    TEventDate event;
    for (std::size_t i = 0; i < contact->dates.size(); ++i) {
        try {
            event.LoadFromString(contact->dates[i]);
        } catch (const EInvalidEventDate&) {
            continue;
        }
        if (event.RemindMode() == TEventDate::kNoRemind) continue;
        const TDateTime day = DateOf(event.date);
        std::string item;
        AddLine(item, "BEGIN:VEVENT");
        AddLine(item, Format("UID:%s-%d", {contact->GetId(), static_cast<int>(i)}));
        AddLine(item, EncodedProperty("SUMMARY", contact->fio + ":" + event.description));
        AddLine(item, EncodedProperty("DESCRIPTION", contact->fio + "\r\n" + event.description));
        // The event spans its whole day: from 24:00 of the day before.
        AddLine(item, "DTSTART:" + DayAtMidnightEnd(day - 1));
        AddLine(item, "DTEND:" + DayAtMidnightEnd(day));
        if (event.RemindMode() == TEventDate::kRemindYearly) {
            int year, month, dayOfMonth;
            DecodeDate(day, year, month, dayOfMonth);
            AddLine(item, Format("RRULE:YM1 %d 20311231", {month}));
        }
        AddServiceInfo(item, contact->group);
        AddLine(item, "END:VEVENT");
        items_.push_back(std::move(item));
    }
}

std::string TVCSExportClass::FileHead() const {
    return Format("BEGIN:VCALENDAR\r\nVERSION:1.0\r\nPRODID:ZT/%s/\r\n", {GetVersionString()});
}

std::string TVCSExportClass::SplitFileText(const std::string& item) const {
    return FileHead() + item + "\r\n" + FileTail();
}

}  // namespace kv
