#pragma once
// What the user did: numbers dialed, messages started, links opened, each an
// entry "time\tvalue\tnote" (time in format "c"), newest first, at most 128.
// The three histories and the recent manual numbers are kept in the data
// file (DataFileHistories); the seven input lists of the settings file are
// the main window's.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/datafile.h"
#include "core/datetime.h"
#include "core/strlist.h"
#include "kv_strings.h"

namespace kv {

inline constexpr int kMaxHistoryEntries = 128;
inline constexpr int kMaxManualNumbers = 32;

// The histories of one data set.  The main window keeps them with the data
// file and hands them to whatever dials, writes mail or opens links.
struct ActionHistories {
    StringList calls;          // time, number, contact name
    StringList mails;          // time, address, name
    StringList webs;           // time, link, ""
    StringList manualNumbers;  // most recent first
    // Told after an entry joined one of the three histories, so the commands
    // that open them can follow at once.
    std::function<void()> entryAdded;

    void Load(const DataFileHistories& stored);
    DataFileHistories Stored() const;
    // Sets the four keys of the data file's settings, as a save writes them.
    void StoreInto(StringList& settings) const;

    // An entry stamped with Now() at the top of its history.
    void AddCall(std::string_view number, std::string_view contactName);
    void AddMail(std::string_view address, std::string_view name);
    void AddWeb(std::string_view link);

private:
    void AddAndTell(StringList& list, std::string_view value, std::string_view note);
};

// One entry stamped with Now().  A TAB, CR or LF inside a part becomes a
// blank, so an entry always splits into the same three columns.
std::string MakeHistoryEntry(TDateTime when, std::string_view value, std::string_view note);
// Inserts at the top and cuts the list to kMaxHistoryEntries.  Repeats stay.
void AddHistoryEntry(StringList& list, std::string_view value, std::string_view note);
void TrimHistory(StringList& list);

// The number moves to (or enters at) the top; the list keeps its first 32.
void RememberManualNumber(StringList& list, std::string_view number);

// The seven input lists of the settings section "History".
void ClearInputHistories(const std::array<StringList*, 7>& lists);

struct HistoryEntryParts {
    std::string date, value, note;
};
// The first TAB-separated part, the second, and the rest.
HistoryEntryParts SplitHistoryEntry(std::string_view entry);

// A clipboard text as one list line: CR LF, CR, LF and TAB become blanks,
// one left-to-right pass turns each pair of blanks into one, and a text
// longer than 32 characters keeps 32 followed by "...".
std::string ClipboardListLine(std::string_view text);

// --- the history window's texts and rules, by mode ---------------------------

enum class HistoryMode { Calls = 0, Mails = 1, Webs = 2, Clipboard = 3 };

struct HistoryModeTexts {
    Str caption, ok, okHint, okItem, valueColumn, clearQuestion;
};
const HistoryModeTexts& TextsOf(HistoryMode mode);

// What the selection of `selected` items allows.
struct HistoryCommandState {
    bool ok;        // OKBtn and OkItem
    bool save;      // SaveToFileItem (shown in the clipboard mode only)
};
HistoryCommandState CommandStateFor(HistoryMode mode, int selected);

// The tip of a history entry: the trimmed date, CR LF, the value and the
// note, each trimmed, on lines of their own.
std::string HistoryEntryTip(const HistoryEntryParts& parts);

// A clipboard entry as the caller keeps it.
struct ClipboardEntry {
    TDateTime stamp = 0;
    std::string text;  // Windows-1251
};

}  // namespace kv
