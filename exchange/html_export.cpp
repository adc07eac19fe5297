/*
 * Builds the three HTML export pages as text in memory: each class appends its page head in
 * BeginExport, one block per record, and its closing tags in EndExport. The list page and the
 * table make each record's block in WriteRecord through the shared text base, so they can also be
 * written in pieces. The FAQ page numbers its items with a counter reset in BeginExport and writes
 * the whole page in its own SaveToFile.
 */
#include "exchange/html_export.h"

#include "core/format.h"
#include "exchange/record_text.h"
#include "kv_strings.h"

namespace kv {

namespace {

// Up to and including <BODY>; the list page and the table share it.
std::string PageStart() {
    // The charset in the META line comes from the string table, so the page declares whatever
    // encoding that entry names.
    return Format(
        "<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=%s\">"
        "<META NAME=\"GENERATOR\" CONTENT=\"ZT\"><TITLE>ZT</TITLE></HEAD><BODY>",
        {LoadStr(Str::ExpHtmlCharset)});
}

// The FAQ page opens with every item expanded (openAll runs on load); one
// line end only, after the list's <UL>, apart from the script's own lines.
std::string FaqPageStart() {
    return LoadStr(Str::ExpFaqHead);
}

}  // namespace

void THTMLListExportClass::BeginExport() { out_ += PageStart() + "\r\n"; }

void THTMLListExportClass::EndExport() { out_ += "</BODY></HTML>"; }

void THTMLListExportClass::WriteRecord(const TAbstractRecord& record, std::string& out) const {
    // Contacts and memos each get their own block; any other kind of record adds nothing to the
    // list page.
    if (const auto* contact = dynamic_cast<const TAddressRecord*>(&record))
        WriteContactHtml(*contact, out);
    else if (const auto* memo = dynamic_cast<const TMemosRecord*>(&record))
        WriteMemoHtml(*memo, out);
}

void THTMLListFaqStyleExportClass::BeginExport() {
    out_ += FaqPageStart();
    // The counter restarts with each export and is raised before use, so the ids run id_00001,
    // id_00002 and on in record order, with %.5d padding them to five digits.
    counter_ = 0;
}

void THTMLListFaqStyleExportClass::EndExport() { out_ += "</UL></BODY></HTML>"; }

void THTMLListFaqStyleExportClass::AddRecord(const TAbstractRecord& record) {
    const auto* memo = dynamic_cast<const TMemosRecord*>(&record);
    // Records that are not memos are skipped before counting, so the ids stay consecutive.
    if (!memo) return;
    ++counter_;
    out_ += Format(
        "<LI><div class=\"ItemHeader\"><a href=\"JavaScript:expand('id_%.5d');\">%s</a></div>"
        "<div class=\"ItemText\" id=\"id_%.5d\" name=\"id_%.5d\"><pre>\r\n%s\r\n</pre>"
        "<div class=\"ItemTS\">(%s)</div></div>\r\n",
        {counter_, HtmlEscaped(memo->name), counter_, counter_, HtmlEscaped(memo->text),
         HtmlEscaped(DateTimeToStr(memo->modification))});
}

void THTMLListFaqStyleExportClass::SaveToFile(const std::filesystem::path& fileName) {
    WriteExportFile(fileName, out_);
}

void THTMLTableExportClass::BeginExport() {
    out_ += PageStart() +
            "<CENTER><TABLE WIDTH=\"90%\" BORDER=1><TR><TD><B>Name</B></TD><TD><B>Phone</B></TD>"
            "<TD><B>E-mail</B></TD><TD><B>WWW</B></TD><TD><B>" +
            LoadStr(Str::ExpHtmlAddressColumn) + "</B></TD></TR>\r\n";
}

void THTMLTableExportClass::EndExport() { out_ += "</TABLE></CENTER></BODY></HTML>"; }

void THTMLTableExportClass::WriteRecord(const TAbstractRecord& record, std::string& out) const {
    // ContactOnly raises for any record that is not a contact, so a table export over other kinds
    // fails instead of skipping them.
    WriteContactHtmlRow(ContactOnly(record), out);
}

}  // namespace kv
