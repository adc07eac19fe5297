#pragma once
// The INI export: a head section "Kvarnel" (Name, Folder, and Count at the
// end) and one section "Kvarnel\n" per contact, n counting from 1.  Values
// are escaped so that each stays one line of one key.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/settings_pool.h"
#include "exchange/export_framework.h"

namespace kv {

// TAB, LF, CR, blank, '"' and ',' as \09 \0A \0D \20 \22 \2C; nothing else
// changes.
std::string EscapeIniValue(std::string_view text);

class TIniExportClass : public TAbstractExportClass {
public:
    TIniExportClass();
    void BeginExport() override;
    void EndExport() override;
    void AddRecord(const TAbstractRecord& record) override;
    void SaveToFile(const std::filesystem::path& fileName) override;
    // Every record is a contact (any other kind fails the export), so the
    // count of the head is the list's length and section n is record n.
    bool WritesInPieces() const override { return true; }
    std::string PiecesHead(const std::vector<const TAbstractRecord*>& all) override;
    void FormatPiece(const std::vector<const TAbstractRecord*>& all, std::size_t first, std::size_t last,
                     std::string& out) const override;
    std::string Bytes() const { return head_.GetText() + records_; }

private:
    // Built in memory and written whole: no temporary profile file.  The
    // head section is kept apart, since its count is known last and it comes
    // first; each record's section is made in `section_` and its text added
    // to `records_` (one file object for all sections would look each new
    // one up among all before it).
    TMemIniFile head_;
    TMemIniFile section_;
    std::string records_;
    std::int32_t count_ = 0;
};

}  // namespace kv
