#pragma once
// The RTF export: contacts, memos and tasks as formatted paragraphs, closed
// by a right-aligned line with the export's date and time.
#include "exchange/export_framework.h"
#include "exchange/rtf_writer.h"

namespace kv {

class TRTFExportClass : public TAbstractExportClass {
public:
    void BeginExport() override;
    void EndExport() override;
    void AddRecord(const TAbstractRecord& record) override;
    void SaveToFile(const std::filesystem::path& fileName) override;
    std::string Bytes() const { return rtf_.Document(); }

    // Each record's paragraphs state their whole format, so runs of records
    // can be made apart; the opening and closing paragraphs are made by
    // BeginExport and EndExport.
    bool WritesInPieces() const override { return true; }
    std::string PiecesHead(const std::vector<const TAbstractRecord*>&) override;
    void FormatPiece(const std::vector<const TAbstractRecord*>& all, std::size_t first, std::size_t last,
                     std::string& out) const override;
    std::string PiecesTail(const std::vector<const TAbstractRecord*>&) override;

private:
    TRtfWriter rtf_;
};

}  // namespace kv
