#pragma once
// HTML exports: the list page (contact cards and memos), the FAQ page of
// memos (each a heading that folds its text open) and the contact table.
// Windows-1251 pages, as their META line says.
#include <cstdint>
#include <string>
#include <utility>

#include "exchange/export_framework.h"

namespace kv {

class THTMLListExportClass : public TAbstractExportClass {
public:
    void BeginExport() override;
    void EndExport() override;
    void AddRecord(const TAbstractRecord& record) override;
    void SaveToFile(const std::filesystem::path& fileName) override;
    bool WritesInPieces() const override { return true; }
    void FormatPiece(const std::vector<const TAbstractRecord*>& all, std::size_t first, std::size_t last,
                     std::string& out) const override;
    // The page's head and tail, made by BeginExport and EndExport.
    std::string PiecesHead(const std::vector<const TAbstractRecord*>&) override { return std::exchange(out_, {}); }
    std::string PiecesTail(const std::vector<const TAbstractRecord*>&) override { return std::exchange(out_, {}); }
    const std::string& Bytes() const { return out_; }

private:
    std::string out_;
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

class THTMLTableExportClass : public TAbstractExportClass {
public:
    void BeginExport() override;
    void EndExport() override;
    void AddRecord(const TAbstractRecord& record) override;
    void SaveToFile(const std::filesystem::path& fileName) override;
    bool WritesInPieces() const override { return true; }
    void FormatPiece(const std::vector<const TAbstractRecord*>& all, std::size_t first, std::size_t last,
                     std::string& out) const override;
    // The page's head and tail, made by BeginExport and EndExport.
    std::string PiecesHead(const std::vector<const TAbstractRecord*>&) override { return std::exchange(out_, {}); }
    std::string PiecesTail(const std::vector<const TAbstractRecord*>&) override { return std::exchange(out_, {}); }
    const std::string& Bytes() const { return out_; }

private:
    std::string out_;
};

}  // namespace kv
