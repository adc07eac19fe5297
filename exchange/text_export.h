#pragma once
// Plain-text exports: the list (contact cards, memos and task lines one after
// another) and the table (one tab-separated row per contact).
#include <string>

#include "exchange/export_framework.h"

namespace kv {

class TTextListExportClass : public TAbstractExportClass {
public:
    void AddRecord(const TAbstractRecord& record) override;
    void SaveToFile(const std::filesystem::path& fileName) override;
    bool WritesInPieces() const override { return true; }
    void FormatPiece(const std::vector<const TAbstractRecord*>& all, std::size_t first, std::size_t last,
                     std::string& out) const override;
    const std::string& Bytes() const { return out_; }

private:
    std::string out_;
};

class TTextTableExportClass : public TAbstractExportClass {
public:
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
