#include "exchange/rtf_export.h"

#include "core/event_date.h"
#include "core/format.h"
#include "exchange/record_text.h"
#include "kv_strings.h"

namespace kv {

namespace {
constexpr int kBaseSize = 10;
constexpr int kLargeSize = kBaseSize + 4;
constexpr int kIndentStep = 20;
}  // namespace

void TRTFExportClass::Line(std::string_view text, int size, TRtfStyle style) {
    TRtfParagraph format;
    format.sizePt = size;
    format.style = style;
    format.indentPt = indentPt_;
    rtf_.AddLines(text, format);
}

void TRTFExportClass::BeginExport() { Line("", kBaseSize, TRtfStyle::None); }

void TRTFExportClass::EndExport() {
    // One right-aligned paragraph: an empty line, the date line, an empty line.
    TRtfParagraph format;
    format.sizePt = kBaseSize;
    format.right = true;
    rtf_.AddBlock("\r\n" + LoadStr(Str::ExpRtfDate) + DateTimeToStr(Now()) + "\r\n", format);
}

void TRTFExportClass::AddRecord(const TAbstractRecord& record) {
    if (const auto* contact = dynamic_cast<const TAddressRecord*>(&record)) {
        AddContact(*contact);
    } else if (const auto* memo = dynamic_cast<const TMemosRecord*>(&record)) {
        AddMemo(*memo);
    } else if (const auto* task = dynamic_cast<const TReminderRecord*>(&record)) {
        std::string line = task->GetSummaryLine();
        if (line.ends_with("\r\n")) line.resize(line.size() - 2);
        Line(line, kBaseSize, TRtfStyle::None);
    }
}

// Heading one step in, items a step further, with tab stops for the
// descriptions after their TAB.
void TRTFExportClass::AddSection(Str heading, const StringList& items) {
    if (items.empty()) return;
    indentPt_ += kIndentStep;
    Line(LoadStr(heading), kBaseSize, TRtfStyle::Bold);
    indentPt_ += kIndentStep;
    TRtfParagraph format;
    format.sizePt = kBaseSize;
    format.indentPt = indentPt_;
    format.tabsPt = {200, 300, 400};
    for (const std::string& item : items) rtf_.AddLines(item, format);
    indentPt_ -= 2 * kIndentStep;
}

void TRTFExportClass::AddContact(const TAddressRecord& contact) {
    Line("", kBaseSize, TRtfStyle::None);
    Line(OneLine(contact.fio), kLargeSize, TRtfStyle::BoldUnderline);
    Line(OneLine(Format(LoadStr(Str::ExpGroupLine), {contact.group})), kBaseSize, TRtfStyle::Bold);
    StringList dates;
    TEventDate event;
    for (const std::string& stored : contact.dates) {
        try {
            event.LoadFromString(stored);
        } catch (const EInvalidEventDate&) {
            continue;
        }
        dates.push_back(DateToStr(event.date) + "\t" + event.description);
    }
    AddSection(Str::ExpAddresses, AddressItems(contact));
    AddSection(Str::ExpPhones, contact.phones);
    AddSection(Str::ExpEmails, contact.emails);
    AddSection(Str::ExpWebs, contact.webs);
    AddSection(Str::ExpDates, dates);
    AddSection(Str::ExpAdditions, contact.additions);
    AddSection(Str::ExpRemark, SetText(contact.comment));
}

void TRTFExportClass::AddMemo(const TMemosRecord& memo) {
    Line("", kBaseSize, TRtfStyle::None);
    Line(OneLine(memo.name), kLargeSize, TRtfStyle::BoldUnderline);
    Line(OneLine(Format(LoadStr(Str::ExpGroupLine), {memo.group})), kBaseSize, TRtfStyle::Bold);
    Line(LoadStr(Str::ExpMemoModified) + DateTimeToStr(memo.modification), kBaseSize, TRtfStyle::Bold);
    Line("", kBaseSize, TRtfStyle::None);
    indentPt_ += kIndentStep;
    Line(memo.text, kBaseSize, TRtfStyle::None);
    indentPt_ -= kIndentStep;
}

void TRTFExportClass::SaveToFile(const std::filesystem::path& fileName) { WriteExportFile(fileName, Bytes()); }

}  // namespace kv
