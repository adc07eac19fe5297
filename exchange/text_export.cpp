/*
 * Writes each record's plain text for the two text exports: the list picks a writer by the
 * record's dynamic type, while the table hands every record to ContactOnly first.
 */
#include "exchange/text_export.h"

#include "exchange/record_text.h"

namespace kv {

void TTextListExportClass::WriteRecord(const TAbstractRecord& record, std::string& out) const {
    // A record of none of the three kinds adds nothing to out.
    if (const auto* contact = dynamic_cast<const TAddressRecord*>(&record))
        WriteContactText(*contact, out);
    else if (const auto* memo = dynamic_cast<const TMemosRecord*>(&record))
        WriteMemoText(*memo, out);
    else if (const auto* task = dynamic_cast<const TReminderRecord*>(&record))
        WriteTaskText(*task, out);
}

void TTextTableExportClass::WriteRecord(const TAbstractRecord& record, std::string& out) const {
    WriteContactTableRow(ContactOnly(record), out);
}

}  // namespace kv
