#pragma once
// The CSV export: one comma-text line per contact (eleven cells) or memo
// (four cells), no header.  Multi-line cells keep their lines with LF alone
// inside one quoted cell; CR LF ends the record.
#include <string>

#include "exchange/export_framework.h"

namespace kv {

void WriteContactCsv(const TAddressRecord& contact, std::string& out);
void WriteMemoCsv(const TMemosRecord& memo, std::string& out);

class TCSVExportClass : public TRecordTextExportClass {
public:
    void BeginExport() override { out_.clear(); }

protected:
    void WriteRecord(const TAbstractRecord& record, std::string& out) const override;
};

}  // namespace kv
