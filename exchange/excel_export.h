#pragma once
// The contact export to the desktop's spreadsheet program: the wizard's
// choice, one row per contact, the workbook written to the cache folder and
// handed over.  No file of the user's is written.
#include <filesystem>
#include <vector>

#include "exchange/excel_sheet.h"
#include "exchange/export_framework.h"

namespace kv {

class TContactExportExcelClass : public TAbstractExportClass {
public:
    bool Prepare(TExportOwner& owner) override;
    void BeginExport() override { contacts_.clear(); }
    void AddRecord(const TAbstractRecord& record) override;
    void EndExport() override;
    void SaveToFile(const std::filesystem::path&) override {}

    TExcelChoice choice;
    // Where the workbook goes; the cache folder unless a caller sets another.
    std::filesystem::path folder;
    const std::filesystem::path& WrittenFile() const { return written_; }

private:
    TExportOwner* owner_ = nullptr;
    std::vector<const TAddressRecord*> contacts_;
    std::filesystem::path written_;
};

}  // namespace kv
