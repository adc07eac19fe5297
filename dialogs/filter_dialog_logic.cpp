/*
 * Computes the search window's results and texts without any widget. SearchFilterRecords gathers
 * the matching records of each list through Collect, and FilterCellText turns a row into the cell
 * texts that both the list and SortFilterRows use. FilterColumnWidths and FilterCountText supply
 * the list's layout and status line. Header clicks change the sort state through Click, and
 * EffectiveColumn reads it, so a column kept from a mode with more columns sorts nothing.
 * UpdateFilterHistory rebuilds the history after a close.
 */
#include "dialogs/filter_dialog_logic.h"

#include <algorithm>
#include <numeric>
#include <set>

#include "core/format.h"
#include "core/record_search.h"
#include "core/records.h"
#include "core/reminder.h"
#include "core/text1251.h"
#include "kv_strings.h"

namespace kv {

namespace {

// Appends the rows of one list, tagged with its kind. A null list adds nothing, and an empty query
// adds every record without calling the matcher; otherwise the rows follow the indices
// FindMatchingRecords returns.
template <class List>
void Collect(const List* list, FoundKind kind, std::string_view query, bool allFields, SearchMatcherFn match,
             std::vector<FoundRecord>& out) {
    if (!list) return;
    if (query.empty()) {
        for (std::size_t i = 0; i < list->Count(); ++i) out.push_back({(*list)[i], kind});
        return;
    }
    for (std::size_t i : FindMatchingRecords(*list, query, allFields, match)) out.push_back({(*list)[i], kind});
}

std::string KindText(FoundKind kind) {
    switch (kind) {
        case FoundKind::Contact: return LoadStr(Str::FltrTypeContact);
        case FoundKind::Memo: return LoadStr(Str::FltrTypeMemo);
        case FoundKind::Task: return LoadStr(Str::FltrTypeTask);
    }
    return {};
}

// The record's name in the list: a contact's or memo's name, a task's action.
std::string RecordName(const FoundRecord& row) {
    switch (row.kind) {
        case FoundKind::Contact: return static_cast<const TAddressRecord*>(row.record)->fio;
        case FoundKind::Memo: return static_cast<const TMemosRecord*>(row.record)->name;
        case FoundKind::Task: return static_cast<const TReminderRecord*>(row.record)->ActionDescription();
    }
    return {};
}

// A task's group is read after the switch rather than inside it.
std::string_view GroupOf(const FoundRecord& row) {
    switch (row.kind) {
        case FoundKind::Contact: return static_cast<const TAddressRecord*>(row.record)->group;
        case FoundKind::Memo: return static_cast<const TMemosRecord*>(row.record)->group;
        case FoundKind::Task: break;
    }
    return static_cast<const TReminderRecord*>(row.record)->group;
}

}  // namespace

std::vector<FoundRecord> SearchFilterRecords(int mode, const FilterLists& lists, std::string_view query,
                                             bool allFields, SearchMatcherFn match) {
    std::vector<FoundRecord> rows;
    if (mode == fmContacts || mode == fmAllData)
        Collect(lists.contacts, FoundKind::Contact, query, allFields, match, rows);
    if (mode == fmMemos || mode == fmAllData) Collect(lists.memos, FoundKind::Memo, query, allFields, match, rows);
    if (mode == fmTasks || mode == fmAllData) Collect(lists.tasks, FoundKind::Task, query, allFields, match, rows);
    return rows;
}

// Tasks show recurrence, action and group; all data shows name, group and kind.
int FilterColumnCount(int mode) { return mode == fmContacts || mode == fmMemos ? 2 : 3; }

std::string FilterCellText(int mode, const FoundRecord& row, int column) {
    // A null record or a column outside the mode's range gives an empty cell.
    if (!row.record || column < 0 || column >= FilterColumnCount(mode)) return {};
    if (mode == fmTasks) {
        const auto* task = static_cast<const TReminderRecord*>(row.record);
        if (column == 0) return task->RecurrenceShortText();
        if (column == 1) return task->ActionDescription();
        return task->group;
    }
    if (column == 0) return RecordName(row);
    if (column == 1) return std::string(GroupOf(row));
    return KindText(row.kind);
}

// Integer division can leave a few pixels unused: with w = 305, third is 101, so contacts get
// {202, 101}. With w = 300, all data gets {100, 150, 50}.
std::vector<int> FilterColumnWidths(int mode, int w) {
    const int third = w / 3, sixth = w / 6;
    switch (mode) {
        case fmContacts:
        case fmMemos: return {third * 2, third};
        case fmTasks: return {third, third, third};
        default: return {third, sixth * 3, sixth};
    }
}

std::string FilterCountText(std::string_view query, int count) {
    return Format(LoadStr(query.empty() ? Str::FltrTotalCount : Str::FltrFoundCount), {count});
}

// From column -1, a click on 1 sorts column 1 ascending, a second click on 1 sorts it descending,
// and a click on 0 then starts ascending again.
void FilterSortState::Click(int clicked) {
    ascending = clicked == column ? !ascending : true;
    column = clicked;
}

int FilterSortState::EffectiveColumn(int columns) const { return column >= 0 && column < columns ? column : -1; }

void SortFilterRows(int mode, const FilterSortState& state, std::vector<FoundRecord>& rows) {
    const int column = state.EffectiveColumn(FilterColumnCount(mode));
    // With fewer than two rows there is nothing to order.
    if (column < 0 || rows.size() < 2) return;
    // Each row's text is made once, not once per comparison.
    std::vector<std::string> keys(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) keys[i] = FilterCellText(mode, rows[i], column);
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Descending uses c > 0 instead of negating the comparison, so rows with equal keys keep their
    // list order in both directions.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int c = AnsiCompareStr(keys[a], keys[b]);
        return state.ascending ? c < 0 : c > 0;
    });
    std::vector<FoundRecord> sorted;
    sorted.reserve(rows.size());
    for (std::size_t i : order) sorted.push_back(rows[i]);
    rows = std::move(sorted);
}

// For items {"abc", "Foo"} and query "ABC", the list is {"ABC", "abc", "Foo"}; "abc" matches "ABC"
// once uppercased, so the result is {"ABC", "Foo"}.
StringList UpdateFilterHistory(const StringList& items, std::string_view query) {
    StringList all;
    if (!Trim(query).empty()) all.emplace_back(query);
    all.insert(all.end(), items.begin(), items.end());
    StringList out;
    std::set<std::string> taken;
    // The limit counts positions before blanks and duplicates are dropped, so the result can hold
    // fewer than 65 entries even when more items exist.
    const std::size_t positions = std::min<std::size_t>(all.size(), kFilterHistoryPositions);
    for (std::size_t i = 0; i < positions; ++i) {
        if (Trim(all[i]).empty()) continue;
        if (!taken.insert(AnsiUpperCase(all[i])).second) continue;
        out.push_back(all[i]);
    }
    return out;
}

}  // namespace kv
