#pragma once
// Contacts from a delimited text file: the text is split into rows of values,
// the user gives each column a kind, and every row from the chosen first line
// on becomes a new contact.
//
// Delimiters by the index of the window's list:
//   0 TAB   1 ';'   2 ','   3 '|'   4 '!'   5 comma text with double quotes
// Indexes 0-4 read one line at a time: each piece between delimiters is
// trimmed and loses one pair of enclosing "", '', [] or <>; a delimiter at the
// line's end adds no empty value.  Index 5 reads RFC 4180: a quoted value may
// span lines and holds commas and doubled quotes; an unquoted one ends only at
// a comma and is trimmed.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "exchange/import_chunks.h"

namespace kv {

inline constexpr int kDelimiterCount = 6;
inline constexpr int kDelimiterQuotedComma = 5;

// Numbered as the tags of the column menu.
enum class TImportColumnKind { Name = 1, Phone, Email, Web, Address, Date, Comment, AdditionField, Ignore };

struct TImportColumn {
    TImportColumnKind kind = TImportColumnKind::Ignore;
    std::string fieldName;  // of an additional field
};

// The kind's caption ("Имя", "Телефон", ..., "<пропустить>").
std::string ImportColumnKindCaption(TImportColumnKind kind);
// The column's header: the kind's caption; an additional field's is
// "Доп. поле:", a blank and the field name.
std::string ImportColumnCaption(const TImportColumn& column);

struct TDelimitedRow {
    int line = 0;  // 1-based line number in the file (where the row starts)
    std::vector<std::string> values;
};

// Told the line reached (from 0) and the number of lines, at every hundredth
// line, so a long file can show how far it is.
using LineProgress = std::function<void(int line, int lines)>;

// The rows of a Windows-1251 text; lines that are blank give no row but keep
// their numbers.
std::vector<TDelimitedRow> SplitDelimitedText(std::string_view text, int delimiter,
                                              const LineProgress& progress = {});
// One line cut by one of the delimiters 0-4.
std::vector<std::string> SplitDelimitedLine(std::string_view line, char delimiter);
std::string UnquoteCell(std::string_view piece);
// The text before the first separator is the value, after it the
// description; no separator (or an empty one): the whole value.
void SplitValueDescription(std::string_view text, std::string_view separator, std::string& value,
                           std::string& description);

// A new contact in the group, stamped now, empty otherwise.
std::unique_ptr<TAddressRecord> InitImportedContact(std::string_view group);
// Values go to the column of their position; values beyond the columns and
// columns beyond the values are passed over.  A multi-line phone, e-mail, web
// or address value gives one item per line.
void FillContactFromRow(TAddressRecord& contact, const TDelimitedRow& row, const std::vector<TImportColumn>& columns,
                        std::string_view descSeparator);
// The default phone, e-mail and web become the first item of each; the name
// is trimmed.
void FinishDelimitedContact(TAddressRecord& contact);

struct TDelimitedImportOptions {
    int delimiter = 0;
    int startLine = 1;            // rows of earlier lines are shown, not taken
    std::string descSeparator;    // with C escapes; an invalid one counts as empty
    std::vector<TImportColumn> columns;  // for value 1, 2, ...
};

// Appends a contact per row at or after the start line; returns how many.
int ImportDelimitedRows(const std::vector<TDelimitedRow>& rows, const TDelimitedImportOptions& options,
                        std::string_view group, TAddressList& contacts);
// The same contacts into a batch, without touching a list, so this may run
// off the thread the list belongs to; the rows passed are counted into
// `progress`.  A failure leaves the contacts made before it in `out`.
void ReadDelimitedRows(const std::vector<TDelimitedRow>& rows, const TDelimitedImportOptions& options,
                       std::string_view group, TContactBatch& out, TImportProgress* progress = nullptr);

// The file's bytes (UTF-8 or Windows-1251) to rows.
std::vector<TDelimitedRow> ReadDelimitedFile(std::string_view bytes, int delimiter);

}  // namespace kv
