#pragma once
// Spreadsheets of contacts and of lists: the cells worked out from the
// records and the chosen fields, and the sheet written as an .xlsx workbook.
// Every cell is a string cell, so a text that looks like a formula or a
// number is never taken for one; the blank put before such a first
// character is kept as the sheet shows it.
#include <array>
#include <bitset>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime.h"
#include "core/records.h"
#include "core/strlist.h"
#include "kv_strings.h"

namespace kv {

// Contact fields, numbered from 1 as the wizard lists them.
enum TExcelField : int {
    kExcelName = 1,
    kExcelGroup = 2,
    kExcelGroupPath = 3,
    kExcelDefaultPhone = 4,
    kExcelAllPhones = 5,
    kExcelDefaultMail = 6,
    kExcelAllMails = 7,
    kExcelDefaultWeb = 8,
    kExcelAllWebs = 9,
    kExcelFirstAddress = 10,
    kExcelAllAddresses = 11,
    kExcelDates = 12,
    kExcelRemark = 13,
};
inline constexpr int kExcelFieldCount = 13;

// Options: the header row, then the descriptions of the five list fields.
enum TExcelOption : int {
    kExcelHeaderRow = 0,
    kExcelPhoneNotes = 1,
    kExcelMailNotes = 2,
    kExcelWebNotes = 3,
    kExcelAddressNotes = 4,
    kExcelDateNotes = 5,
};
inline constexpr int kExcelOptionCount = 6;

using TExcelFields = std::bitset<kExcelFieldCount + 1>;  // bit n = field n
using TExcelOptions = std::array<bool, kExcelOptionCount>;

TExcelFields DefaultExcelFields();
TExcelOptions DefaultExcelOptions();
Str ExcelFieldCaption(int field);
Str ExcelOptionCaption(int option);
// The field an option describes (0 for the header row, always offered).
int ExcelOptionField(int option);

// CR LF made LF, trimmed, a blank before a first "*+-./:=".
std::string ExcelContactCellText(std::string_view text);
// CR LF made LF, a blank before a first "*+-./:=" or digit; not trimmed.
std::string ExcelListCellText(std::string_view text);
// Trimmed, without / \ ? * [ ]; over 31 characters cut to 28 and "...".
std::string ExcelSheetName(std::string_view title);
// A field's value before the cell rules (the items of a list field joined by
// CR LF, each with its description when the option asks for it).
std::string ExcelFieldValue(const TAddressRecord& contact, int field, const TExcelOptions& options);

struct TExcelSheet {
    std::string name;              // Windows-1251; one the format refuses leaves the default
    std::vector<StringList> rows;  // Windows-1251 cell texts, row by row
    bool boldFirstRow = false;
    bool freezeFirstRow = false;
    int selectRow = 0;  // the cell selected when the sheet opens
    int selectColumn = 0;
};

TExcelSheet BuildContactSheet(const std::vector<const TAddressRecord*>& contacts, const TExcelFields& fields,
                              const StringList& additionFields, const TExcelOptions& options);
// A list with its column captions in row 1.
TExcelSheet BuildListSheet(std::string_view title, const StringList& header, const std::vector<StringList>& rows);

// What the contact export writes: the fields, the additional fields by
// name (in their order) and the options.
struct TExcelChoice {
    TExcelFields fields = DefaultExcelFields();
    StringList additionFields;
    TExcelOptions options = DefaultExcelOptions();
};

// A cell holds at most this many characters; longer texts are cut.
inline constexpr std::size_t kExcelCellLimit = 32767;
// Column widths in characters from each column's longest line, and row
// heights from the lines of the row's tallest cell (the format has no
// fitting of its own).
double ExcelColumnWidth(std::size_t longestLine);
// Writes the workbook whole (raises kv::Exception when it cannot).
void WriteXlsxFile(const TExcelSheet& sheet, const std::filesystem::path& fileName);

// Workbooks handed to the desktop's spreadsheet program live in
// $XDG_CACHE_HOME/kvarnel/excel (~/.cache when unset, the home from the user
// database when HOME is unset too), until they are a week old.  The two
// folders are the user's own: created 0700 whatever the umask, and when found
// they must be real folders of this user (their rights are narrowed to
// 0700).  A cache base everyone may write to, or another user's folder, is
// refused with a message (kv::Exception) rather than used.
std::filesystem::path ExcelCacheFolder();
// The cache base that folder lies in (nothing is created); empty when no home is known.
std::filesystem::path ExcelCacheBase();
// A new file name there from the sheet's title and the time.
std::filesystem::path ExcelCacheFileName(const std::filesystem::path& folder, std::string_view title, TDateTime now);
// Removes the workbooks older than `days` days; returns how many.
int RemoveOldExcelFiles(const std::filesystem::path& folder, int days = 7);

}  // namespace kv
