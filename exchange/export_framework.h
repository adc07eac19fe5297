#pragma once
// The export formats share one life cycle, driven by RunExport:
//   Prepare (may ask for options; false = the user cancelled, nothing is
//   written), BeginExport, AddRecord per record in the order given,
//   EndExport, SaveToFile.
// A format never changes a record and never looks at the record lists.  A
// format that takes only contacts checks each record's class and fails the
// export on any other kind; the others pass over kinds they do not write.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/records.h"
#include "core/strlist.h"
#include "exchange/excel_sheet.h"
#include "kv_strings.h"

namespace kv {

// One section of an option tree: check boxes or radio buttons, with the state
// of each item as one character "0"/"1" of `states`.
struct TOptionSection {
    std::string caption;
    bool radio = false;
    StringList items;
    std::string states;
    bool IsChecked(std::size_t item) const { return item < states.size() && states[item] == '1'; }
};

// What a format may ask of the window that runs the export.  The Qt window
// implements it; tests answer in-process.
class TExportOwner {
public:
    virtual ~TExportOwner() = default;
    // Shows the sections modally under the caption.  On OK the states are
    // written back and the result is true; false means cancelled.
    virtual bool EditOptions(const std::string& caption, std::vector<TOptionSection>& sections) = 0;
    // The spreadsheet wizard: the fields, additional fields and options of
    // the contact sheet; false means cancelled.
    virtual bool ChooseExcelExport(TExcelChoice&) { return false; }
    // Hands a written workbook to the desktop's spreadsheet program.
    virtual bool OpenDocument(const std::filesystem::path&) { return false; }
};

// What the export reports while it walks the records.
class TExportProgress {
public:
    virtual ~TExportProgress() = default;
    virtual void Show(const std::string& caption) = 0;
    virtual void SetProgress(int position, int total) = 0;
    virtual void Hide() = 0;
};

class TAbstractExportClass {
public:
    TAbstractExportClass() = default;
    virtual ~TAbstractExportClass() = default;
    TAbstractExportClass(const TAbstractExportClass&) = delete;
    TAbstractExportClass& operator=(const TAbstractExportClass&) = delete;

    virtual void BeginExport() {}
    virtual void EndExport() {}
    virtual bool Prepare(TExportOwner& owner);
    virtual void AddRecord(const TAbstractRecord& record) = 0;
    // Replaces the file whole; an old file stays as it was when this fails.
    virtual void SaveToFile(const std::filesystem::path& fileName) = 0;

    // A format whose file is a head, each record's text made without looking
    // at the other records, and a tail, may also be written in pieces: runs
    // of records formatted on several threads at once and written in order
    // as they are ready, never the whole file in memory.  The bytes are those
    // AddRecord and SaveToFile write.  The driver asks after Prepare and
    // BeginExport, calls PiecesHead once, FormatPiece for every run (from
    // several threads; it changes nothing in the object), then EndExport and
    // PiecesTail.  `all` is the whole record list, so a run knows where it
    // stands in it.
    virtual bool WritesInPieces() const { return false; }
    virtual std::string PiecesHead(const std::vector<const TAbstractRecord*>& all);
    virtual void FormatPiece(const std::vector<const TAbstractRecord*>& all, std::size_t first, std::size_t last,
                             std::string& out) const;
    virtual std::string PiecesTail(const std::vector<const TAbstractRecord*>& all);
};

// A format kept as text until saved, each record's text made by WriteRecord
// alone: the whole file and the pieces come from it the same way.  What
// BeginExport and EndExport add to `out_` is the head and the tail.
class TRecordTextExportClass : public TAbstractExportClass {
public:
    void AddRecord(const TAbstractRecord& record) final { WriteRecord(record, out_); }
    void SaveToFile(const std::filesystem::path& fileName) final;
    bool WritesInPieces() const final { return true; }
    std::string PiecesHead(const std::vector<const TAbstractRecord*>& all) final;
    void FormatPiece(const std::vector<const TAbstractRecord*>& all, std::size_t first, std::size_t last,
                     std::string& out) const final;
    std::string PiecesTail(const std::vector<const TAbstractRecord*>& all) final;
    const std::string& Bytes() const { return out_; }

protected:
    virtual void WriteRecord(const TAbstractRecord& record, std::string& out) const = 0;
    std::string out_;
};

// How the driver writes a format that can be written in pieces.
struct TExportPieces {
    std::size_t threads = 0;          // 0: one per core
    std::size_t recordsPerPiece = 0;  // 0: chosen from the count and the threads
    // AddRecord for every record, then SaveToFile: the one-piece form, which
    // keeps what the format object made (tests read it back).
    bool whole = false;
    static TExportPieces Whole() { return {0, 0, true}; }
};

// The formats, numbered as the chooser lists them and as the page sets name
// them (bit n = format n).
enum TExportFormat : int {
    kExportTextList = 0,
    kExportTextTable = 1,
    kExportHtmlList = 2,
    kExportHtmlFaq = 3,
    kExportHtmlTable = 4,
    kExportIni = 5,
    kExportLdif = 6,
    kExportVCard = 7,
    kExportVCalendar = 8,
    kExportRtf = 9,
    kExportCsv = 10,
    kExportBackup = 11,
    kExportExcel = 12,
    kExportFormatCount = 13,
};

// A set of formats (bit n = format n), as the chooser takes it.
constexpr std::uint16_t ExportFormatSet(std::initializer_list<TExportFormat> formats) {
    std::uint16_t set = 0;
    for (TExportFormat f : formats) set = static_cast<std::uint16_t>(set | (1u << f));
    return set;
}
inline constexpr std::uint16_t kAllExportFormats = (1u << kExportFormatCount) - 1;

// Formats offered on each page of the main window: on the contacts page all
// but the FAQ page, which is made of memos.
inline constexpr std::uint16_t kContactPageExportFormats =
    kAllExportFormats & ~ExportFormatSet({kExportHtmlFaq});
inline constexpr std::uint16_t kMemoPageExportFormats =
    ExportFormatSet({kExportTextList, kExportHtmlList, kExportHtmlFaq, kExportRtf, kExportCsv, kExportBackup});
inline constexpr std::uint16_t kTaskPageExportFormats = ExportFormatSet({kExportTextList, kExportRtf, kExportBackup});
// The formats this build can write; the driver masks the page sets with it so
// the chooser shows the others disabled.
inline constexpr std::uint16_t kBuiltExportFormats = kAllExportFormats;

// Import formats, in the import chooser's order.
enum TImportFormat : int { kImportText = 0, kImportLdif = 1, kImportVCard = 2, kImportFormatCount = 3 };
inline constexpr std::uint8_t kAllImportFormats = 0x07;

// Scopes: the selected records, the current group's list, the group with its
// subgroups.
enum TExportScope : int { kScopeSelected = 0, kScopeGroup = 1, kScopeSubgroups = 2, kScopeCount = 3 };

// A format number of 13 or more.
class EInvalidExportFormat : public Exception {
public:
    EInvalidExportFormat();
};

struct TExportFormatInfo {
    Str chooserText;
    const char* extension;  // "" for the Excel wizard, which writes no file
};
const TExportFormatInfo& ExportFormatInfo(int format);
Str ScopeText(int scope);
Str ImportFormatText(int format);

// The class of a format.  Raises EInvalidExportFormat for 13 or more.
std::unique_ptr<TAbstractExportClass> CreateExportClass(int format);

// The export of one request, from Prepare to SaveToFile.  `records` are in
// the order the scope gives them (the driver works the scope out from its
// lists).  Returns false when Prepare was cancelled; every failure raises,
// and the caller shows ExportFailureText of it.  The progress, when given,
// is shown while the records are walked and hidden in every case.
struct TExportRequest {
    int format = kExportTextList;
    std::vector<const TAbstractRecord*> records;
    std::filesystem::path fileName;  // empty for the Excel wizard
};
bool RunExport(const TExportRequest& request, TExportOwner& owner, TExportProgress* progress = nullptr);
// The same sequence over an existing format object; by default the
// one-piece form, which leaves the format object holding what it wrote.
bool RunExportSequence(TAbstractExportClass& format, const TExportRequest& request, TExportOwner& owner,
                       TExportProgress* progress, TExportPieces pieces = TExportPieces::Whole());
// "В процессе экспорта данных произошла ошибка." and the reason after two line breaks.
std::string ExportFailureText(std::string_view reason);

// Every export file goes to disk through the durable file module, whole or
// not at all (a temporary file in the same folder, flushed, renamed), as a
// write to a place the user chose: through this function, or piece by piece
// through its writer.  The driver first sweeps the export folder of the
// temporary files killed exports left there.
void WriteExportFile(const std::filesystem::path& fileName, std::string_view bytes);

// The contact behind a record of a contacts-only format; any other kind fails
// the export (EInvalidCast).
const TAddressRecord& ContactOnly(const TAbstractRecord& record);

}  // namespace kv
