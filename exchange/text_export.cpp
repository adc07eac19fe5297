#include "exchange/text_export.h"

#include "exchange/record_text.h"

namespace kv {

void TTextListExportClass::AddRecord(const TAbstractRecord& record) {
    if (const auto* contact = dynamic_cast<const TAddressRecord*>(&record))
        WriteContactText(*contact, out_);
    else if (const auto* memo = dynamic_cast<const TMemosRecord*>(&record))
        WriteMemoText(*memo, out_);
    else if (const auto* task = dynamic_cast<const TReminderRecord*>(&record))
        WriteTaskText(*task, out_);
}

void TTextListExportClass::SaveToFile(const std::filesystem::path& fileName) { WriteExportFile(fileName, out_); }

void TTextTableExportClass::AddRecord(const TAbstractRecord& record) { WriteContactTableRow(ContactOnly(record), out_); }

void TTextTableExportClass::SaveToFile(const std::filesystem::path& fileName) { WriteExportFile(fileName, out_); }

}  // namespace kv
