/*
 * Turns contact, memo and task records into RTF paragraphs through a TRtfWriter. RecordWriter
 * picks a layout by the record's dynamic type and keeps a running left indent that each layout
 * raises and then lowers by the same amount. The export either builds one document in rtf_
 * (BeginExport, AddRecord for each record, EndExport, then Bytes or SaveToFile) or, in pieces
 * mode, formats runs of records in separate writers. In pieces mode, PiecesHead and PiecesTail
 * hand over whatever paragraphs rtf_ holds at that moment, so each carries BeginExport's or
 * EndExport's paragraph only if called after it.
 */
#include "exchange/rtf_export.h"

#include "core/event_date.h"
#include "core/format.h"
#include "exchange/record_text.h"
#include "kv_strings.h"

namespace kv {

namespace {
constexpr int kBaseSize = 10;
// 14 pt, written as \fs28 because RTF sizes are in half-points.
constexpr int kLargeSize = kBaseSize + 4;
// One indent step is 20 pt, which is 400 twips in the \li control word.
constexpr int kIndentStep = 20;
}  // namespace

namespace {

// The paragraphs of records, into one writer; the indent is back at 0 after
// each record.
struct RecordWriter {
    TRtfWriter& rtf;
    int indentPt = 0;

    void AddRecord(const TAbstractRecord& record);
    void AddContact(const TAddressRecord& contact);
    void AddMemo(const TMemosRecord& memo);
    void AddSection(Str heading, const StringList& items);
    void Line(std::string_view text, int size, TRtfStyle style);
};

void RecordWriter::Line(std::string_view text, int size, TRtfStyle style) {
    TRtfParagraph format;
    format.sizePt = size;
    format.style = style;
    format.indentPt = indentPt;
    rtf.AddLines(text, format);
}

void RecordWriter::AddRecord(const TAbstractRecord& record) {
    // The casts are tried in this order, and a record of none of the three types writes nothing.
    if (const auto* contact = dynamic_cast<const TAddressRecord*>(&record)) {
        AddContact(*contact);
    } else if (const auto* memo = dynamic_cast<const TMemosRecord*>(&record)) {
        AddMemo(*memo);
    } else if (const auto* task = dynamic_cast<const TReminderRecord*>(&record)) {
        std::string line = task->GetSummaryLine();
        // Without this cut, Lines would read "text\r\n" as "text" plus a trailing empty line,
        // giving an extra blank paragraph.
        if (line.ends_with("\r\n")) line.resize(line.size() - 2);
        Line(line, kBaseSize, TRtfStyle::None);
    }
}

// Heading one step in, items a step further, with tab stops for the
// descriptions after their TAB.
void RecordWriter::AddSection(Str heading, const StringList& items) {
    // An empty list writes no heading and leaves the indent unchanged.
    if (items.empty()) return;
    indentPt += kIndentStep;
    Line(LoadStr(heading), kBaseSize, TRtfStyle::Bold);
    indentPt += kIndentStep;
    TRtfParagraph format;
    format.sizePt = kBaseSize;
    format.indentPt = indentPt;
    // These tab stops are 4000, 6000 and 8000 twips, and the TAB inside an item becomes \tab
    // through Escaped. For example, a date item's description lines up at 200 pt.
    format.tabsPt = {200, 300, 400};
    for (const std::string& item : items) rtf.AddLines(item, format);
    // This undoes both steps: an indent of 0 goes to 20 for the heading, to 40 for the items, and
    // back to 0.
    indentPt -= 2 * kIndentStep;
}

void RecordWriter::AddContact(const TAddressRecord& contact) {
    // An empty paragraph separates this record from the one before.
    Line("", kBaseSize, TRtfStyle::None);
    Line(OneLine(contact.fio), kLargeSize, TRtfStyle::BoldUnderline);
    Line(OneLine(Format(LoadStr(Str::ExpGroupLine), {contact.group})), kBaseSize, TRtfStyle::Bold);
    StringList dates;
    TEventDate event;
    for (std::string_view stored : contact.dates) {
        try {
            // A stored date that fails to parse is skipped without a line, and one event object is
            // reused for every entry.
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

void RecordWriter::AddMemo(const TMemosRecord& memo) {
    Line("", kBaseSize, TRtfStyle::None);
    Line(OneLine(memo.name), kLargeSize, TRtfStyle::BoldUnderline);
    Line(OneLine(Format(LoadStr(Str::ExpGroupLine), {memo.group})), kBaseSize, TRtfStyle::Bold);
    Line(LoadStr(Str::ExpMemoModified) + DateTimeToStr(memo.modification), kBaseSize, TRtfStyle::Bold);
    Line("", kBaseSize, TRtfStyle::None);
    indentPt += kIndentStep;
    // Each line of the memo text becomes its own paragraph, 20 pt in.
    Line(memo.text, kBaseSize, TRtfStyle::None);
    indentPt -= kIndentStep;
}

}  // namespace

// A temporary writer wraps rtf_ at indent 0, so the opening empty paragraph lands in rtf_.
void TRTFExportClass::BeginExport() { RecordWriter{rtf_}.Line("", kBaseSize, TRtfStyle::None); }

void TRTFExportClass::EndExport() {
    // One right-aligned paragraph: an empty line, the date line, an empty line.
    TRtfParagraph format;
    format.sizePt = kBaseSize;
    format.right = true;
    rtf_.AddBlock("\r\n" + LoadStr(Str::ExpRtfDate) + DateTimeToStr(Now()) + "\r\n", format);
}

void TRTFExportClass::AddRecord(const TAbstractRecord& record) { RecordWriter{rtf_}.AddRecord(record); }

std::string TRTFExportClass::PiecesHead(const std::vector<const TAbstractRecord*>&) {
    // rtf_ is emptied here, so its paragraphs are not repeated in the tail.
    return TRtfWriter::DocumentStart() + rtf_.TakeParagraphs();
}

void TRTFExportClass::FormatPiece(const std::vector<const TAbstractRecord*>& all, std::size_t first,
                                  std::size_t last, std::string& out) const {
    // Each piece uses its own writer, so rtf_ is untouched. Because every paragraph states its
    // whole format, the pieces can be joined in any split.
    TRtfWriter rtf;
    RecordWriter writer{rtf};
    for (std::size_t i = first; i < last; ++i) writer.AddRecord(*all[i]);
    out += rtf.TakeParagraphs();
}

std::string TRTFExportClass::PiecesTail(const std::vector<const TAbstractRecord*>&) {
    return rtf_.TakeParagraphs() + TRtfWriter::DocumentEnd();
}

// This writes rtf_'s Document, which is the fixed start, the paragraphs rtf_ still holds, and the
// end.
void TRTFExportClass::SaveToFile(const std::filesystem::path& fileName) { WriteExportFile(fileName, Bytes()); }

}  // namespace kv
