#pragma once
// A short date as the user types it into a date field: "dd.mm.yyyy" under
// a mask, each place not yet typed shown as a blank character.  What the
// text is (no date yet, a date that is not in the calendar, a date), what
// the field says about it, and which part a click falls in are decided here,
// so every window that takes a typed date reads it the same way.
#include <string>
#include <string_view>

#include "core/datetime.h"

namespace kv {

// The character a date field shows in a place not yet typed.
inline constexpr char kDateEntryBlank = '_';

enum class DateEntryState {
    Empty,       // nothing typed
    Incomplete,  // some places still blank
    NoSuchDate,  // every place typed, but no day of the calendar ("31.02.2024")
    Valid,
};

struct DateEntry {
    DateEntryState state = DateEntryState::Empty;
    TDateTime date = kNoDate;  // only for a valid entry
};

// `shown` is the field's text with its blanks, as the user sees it.
DateEntry ReadDateEntry(std::string_view shown);

// Why the text is no date, in the words of the line under the field
// (`warning` false) or of the warning OK gives (true); empty for a date.
// A text still being typed says nothing until the field is left.
std::string DateEntryProblem(std::string_view shown, bool leaving, bool warning = false);

// The day the drop-down calendar opens on: the day typed; a day past its
// month's end ("31.02.2024") stands for that month's last day, and a text
// that names no month and year for `today`.
TDateTime DateEntryAimedAt(std::string_view shown, TDateTime today);

// The part of "dd.mm.yyyy" a click at character `position` falls in: the
// day, month or year, as a start and a length, so typing replaces it whole.
struct DateEntryPart {
    int start = 0;
    int length = 0;
};
DateEntryPart DateEntryPartAt(int position);

}  // namespace kv
