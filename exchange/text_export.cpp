#include "exchange/text_export.h"

#include "exchange/record_text.h"

namespace kv {

namespace {
void WriteRecordText(const TAbstractRecord& record, std::string& out) {
    if (const auto* contact = dynamic_cast<const TAddressRecord*>(&record))
        WriteContactText(*contact, out);
    else if (const auto* memo = dynamic_cast<const TMemosRecord*>(&record))
        WriteMemoText(*memo, out);
    else if (const auto* task = dynamic_cast<const TReminderRecord*>(&record))
        WriteTaskText(*task, out);
}
}  // namespace

void TTextListExportClass::AddRecord(const TAbstractRecord& record) { WriteRecordText(record, out_); }

void TTextListExportClass::FormatPiece(const std::vector<const TAbstractRecord*>& all, std::size_t first,
                                       std::size_t last, std::string& out) const {
    for (std::size_t i = first; i < last; ++i) WriteRecordText(*all[i], out);
}

void TTextListExportClass::SaveToFile(const std::filesystem::path& fileName) { WriteExportFile(fileName, out_); }

void TTextTableExportClass::AddRecord(const TAbstractRecord& record) { WriteContactTableRow(ContactOnly(record), out_); }

void TTextTableExportClass::FormatPiece(const std::vector<const TAbstractRecord*>& all, std::size_t first,
                                        std::size_t last, std::string& out) const {
    for (std::size_t i = first; i < last; ++i) WriteContactTableRow(ContactOnly(*all[i]), out);
}

void TTextTableExportClass::SaveToFile(const std::filesystem::path& fileName) { WriteExportFile(fileName, out_); }

}  // namespace kv
