#pragma once
// HTML exports: the list page (contact cards and memos), the FAQ page of
// memos (each a heading that folds its text open) and the contact table.
// Windows-1251 pages, as their META line says.
#include <cstdint>
#include <string>

#include "exchange/export_framework.h"

namespace kv {

class THTMLListExportClass : public TRecordTextExportClass {
public:
    void BeginExport() override;
    void EndExport() override;

protected:
    void WriteRecord(const TAbstractRecord& record, std::string& out) const override;
};

class THTMLListFaqStyleExportClass : public TAbstractExportClass {
public:
    void BeginExport() override;
    void EndExport() override;
    void AddRecord(const TAbstractRecord& record) override;
    void SaveToFile(const std::filesystem::path& fileName) override;
    const std::string& Bytes() const { return out_; }

private:
    std::string out_;
    std::int32_t counter_ = 0;
};

class THTMLTableExportClass : public TRecordTextExportClass {
public:
    void BeginExport() override;
    void EndExport() override;

protected:
    void WriteRecord(const TAbstractRecord& record, std::string& out) const override;
};

}  // namespace kv
