/*
 * Turns one contact or memo into a single comma-text line appended to the output. Helpers flatten
 * each list field into a cell of LF-ended lines, and GetCommaText joins the cells. WriteRecord
 * chooses the writer by the record's dynamic type.
 */
#include "exchange/csv_export.h"

#include "core/event_date.h"
#include "core/text1251.h"
#include "exchange/record_text.h"

namespace kv {

namespace {

// Every item ends with LF, the last one too. Each tab inside an item becomes tabBecomes: " - " for
// the phone, e-mail, web and address cells, and a single space for the additions cell.
std::string LinesOf(const StringList& items, std::string_view tabBecomes) {
    std::string cell;
    for (const std::string& item : items) {
        cell += item;
        cell += '\n';
    }
    return StringReplaceAll(cell, "\t", tabBecomes);
}

std::string EventLines(const PackedList& dates) {
    std::string cell;
    TEventDate event;
    for (std::string_view stored : dates) {
        // A stored date that fails to load is skipped and the export goes on; the same TEventDate
        // is reused for every entry.
        try {
            event.LoadFromString(stored);
        } catch (const EInvalidEventDate&) {
            continue;
        }
        cell += DateToStr(event.date) + " - " + event.description + "\n";
    }
    return cell;
}

// CR LF becomes a lone LF, so a multi-line comment or memo text stays inside one cell.
std::string WithLf(std::string_view text) { return StringReplaceAll(text, "\r\n", "\n"); }

}  // namespace

void WriteContactCsv(const TAddressRecord& contact, std::string& out) {
    out += GetCommaText({
        contact.group,
        contact.fio,
        LinesOf(contact.phones, " - "),
        LinesOf(contact.emails, " - "),
        LinesOf(contact.webs, " - "),
        LinesOf(AddressItems(contact), " - "),
        EventLines(contact.dates),
        LinesOf(contact.additions, " "),
        WithLf(contact.comment),
        DateTimeToStr(contact.creation),
        DateTimeToStr(contact.modification),
    });
    out += "\r\n";
}

void WriteMemoCsv(const TMemosRecord& memo, std::string& out) {
    out += GetCommaText({memo.group, memo.name, DateTimeToStr(memo.modification), WithLf(memo.text)});
    out += "\r\n";
}

void TCSVExportClass::WriteRecord(const TAbstractRecord& record, std::string& out) const {
    // A record of any other type appends nothing, not even the CR LF.
    if (const auto* contact = dynamic_cast<const TAddressRecord*>(&record))
        WriteContactCsv(*contact, out);
    else if (const auto* memo = dynamic_cast<const TMemosRecord*>(&record))
        WriteMemoCsv(*memo, out);
}

}  // namespace kv
