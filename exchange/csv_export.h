#pragma once
// The CSV export: one comma-text line per contact (eleven cells) or memo
// (four cells), no header.  Multi-line cells keep their lines with LF alone
// inside one quoted cell; CR LF ends the record.
#include <string>

#include "exchange/export_framework.h"

namespace kv {

void WriteContactCsv(const TAddressRecord& contact, std::string& out);
void WriteMemoCsv(const TMemosRecord& memo, std::string& out);

class TCSVExportClass : public TAbstractExportClass {
public:
    void BeginExport() override { out_.clear(); }
    void AddRecord(const TAbstractRecord& record) override;
    void SaveToFile(const std::filesystem::path& fileName) override;
    bool WritesInPieces() const override { return true; }
    void FormatPiece(const std::vector<const TAbstractRecord*>& all, std::size_t first, std::size_t last,
                     std::string& out) const override;
    const std::string& Bytes() const { return out_; }

private:
    std::string out_;
};

}  // namespace kv
