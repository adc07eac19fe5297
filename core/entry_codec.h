#pragma once
// The contact editor's entries and the small entry dialogs' rules, without
// the toolkit.  Texts are Windows-1251.
//
// A phone, e-mail, web address, postal address or additional field is
// stored as one string-list item "value TAB description" (for a field:
// "name TAB value"); the first item of a list is its default.  The item is
// cut at its first TAB only, so a TAB, CR or LF inside a value would move
// text into the description or split the list at the next load: every text
// the user confirms passes SanitizeEntryText first.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/strlist.h"

namespace kv {

struct EntryItem {
    std::string value;
    std::string description;
    bool operator==(const EntryItem&) const = default;
};

// Cut at the first TAB; no TAB gives an empty description.
EntryItem SplitEntry(std::string_view item);
// value TAB description, the TAB written even for an empty description.
std::string JoinEntry(std::string_view value, std::string_view description);
// Every TAB, CR and LF becomes a blank.
std::string SanitizeEntryText(std::string_view text);

// "http://" before the trimmed text unless it holds "://" somewhere.
std::string NormalizeWebAddress(std::string_view s);
// Each run of blanks (the blank character only) becomes one blank.
std::string CollapseSpaces(std::string_view s);
// Every CR and LF becomes a blank, then runs of blanks collapse.
std::string MakeSingleLine(std::string_view s);

// OK of a value edit: the trimmed value is not empty.
bool EntryValueAccepted(std::string_view value);
// '<' and '>' cannot stand in a field name or a one-line input (they would
// break the tagged files these names go into).
bool IsRefusedNameChar(char32_t c);
// OK of a field-name combo: trimmed, not empty, no '<' or '>'.
bool FieldNameAccepted(std::string_view name);
// OK of the one-line input: as a field name, and the trimmed text is none of
// the excluded values (compared without regard to case, Cyrillic included).
bool InputValueAccepted(std::string_view text, const StringList* excluded);

// A description history: the first item equal to entry without regard to
// case is dropped and entry goes first.  An entry that is blank after
// trimming leaves the history as it is.
void PushHistory(StringList& history, const std::string& entry);

// Days of warning before an event date, 0..255.
inline constexpr int kMaxDaysBefore = 255;
// The days text as a number; not a number gives 1; kept within 0..255.
int ParseDaysBefore(std::string_view text);
// One step of the up or down arrow from what the days text holds.
int StepDaysBefore(std::string_view text, bool up);
// The remind-mode combo's index as a mode: 1 and 2 as they are, else 0.
std::uint8_t RemindModeFromIndex(int index);

}  // namespace kv
