#pragma once
// What the search window computes, apart from the window: which records a
// query finds in each mode, the texts of a result row, the column widths,
// the count text, the column sort and the search history.  Texts are
// Windows-1251 bytes.
#include <string>
#include <string_view>
#include <vector>

#include "core/search_hook.h"
#include "core/strlist.h"

namespace kv {

class TAbstractRecord;
class TAddressList;
class TMemosList;
class TReminderList;

// The kinds of records the window searches.
enum TFilterMode : int { fmContacts = 0, fmMemos = 1, fmTasks = 2, fmAllData = 3 };

// The main window's lists (not owned; a null list holds nothing).
struct FilterLists {
    const TAddressList* contacts = nullptr;
    const TMemosList* memos = nullptr;
    const TReminderList* tasks = nullptr;
};

enum class FoundKind { Contact, Memo, Task };

// A row of the result list: a record of one of the lists, never a copy.
struct FoundRecord {
    TAbstractRecord* record = nullptr;
    FoundKind kind = FoundKind::Contact;
};

// Every record of the mode's lists (all data: contacts, then memos, then
// tasks) that matches the query, in list order; an empty query finds every
// record.  The query goes to `match` as typed.  An expression that does not
// compile raises ERegExpr before any record is tried.
std::vector<FoundRecord> SearchFilterRecords(int mode, const FilterLists& lists, std::string_view query,
                                             bool allFields, SearchMatcherFn match);

int FilterColumnCount(int mode);
// The caption (column 0) or a sub-item of a row; empty past the row's end.
std::string FilterCellText(int mode, const FoundRecord& row, int column);
// Column widths for a list whose usable width is w (the list's width less
// the scroll bar and 5 pixels).
std::vector<int> FilterColumnWidths(int mode, int w);
// "Найдено записей: N" for a query that is not empty, else "Всего записей: N".
std::string FilterCountText(std::string_view query, int count);

// The last column sort, kept across openings of the window.
struct FilterSortState {
    int column = -1;  // none
    bool ascending = true;

    // A click on a header: the same column reverses, another starts ascending.
    void Click(int clicked);
    // The column to sort by in a list of `columns` columns; -1 for none.  A
    // column kept from a mode with more columns sorts nothing.
    int EffectiveColumn(int columns) const;
};
// Orders rows by the texts of the state's column (locale order, case
// sensitive), stably; leaves them as they are when the state sorts nothing.
void SortFilterRows(int mode, const FilterSortState& state, std::vector<FoundRecord>& rows);

// The history after a close: the query (when it is not blank) before the
// items, then the first 65 positions without blanks and without entries
// already taken (case-insensitive).
inline constexpr int kFilterHistoryPositions = 65;
StringList UpdateFilterHistory(const StringList& items, std::string_view query);

}  // namespace kv
