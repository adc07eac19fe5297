/*
 * Turns the masked text of a date field into a verdict, its message, the day the calendar opens on
 * and the part a click selects. Fully typed text is parsed by TryStrToDate, so the field accepts
 * what every typed date accepts.
 */
#include "core/date_entry.h"

#include <algorithm>
#include <cstdio>

#include "core/format.h"
#include "kv_strings.h"

namespace kv {

DateEntry ReadDateEntry(std::string_view shown) {
    // Only digits count; the mask's dots and blanks do not, so an untouched field is Empty.
    const auto typed = std::count_if(shown.begin(), shown.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (typed == 0) return {};
    if (shown.find(kDateEntryBlank) != std::string_view::npos) return {DateEntryState::Incomplete, kNoDate};
    DateEntry entry{DateEntryState::Valid, kNoDate};
    if (!TryStrToDate(shown, entry.date)) return {DateEntryState::NoSuchDate, kNoDate};
    return entry;
}

std::string DateEntryProblem(std::string_view shown, bool leaving, bool warning) {
    switch (ReadDateEntry(shown).state) {
        case DateEntryState::Valid: return {};
        case DateEntryState::Empty:
            if (!leaving) return {};
            return LoadStr(warning ? Str::EdDateEmptyMsg : Str::EdDateEmpty);
        case DateEntryState::Incomplete:
            if (!leaving) return {};
            // Leaving a half-typed field falls through to the no-such-date message.
            break;
        case DateEntryState::NoSuchDate: break;
    }
    return Format(LoadStr(warning ? Str::EdDateNoSuchDateMsg : Str::EdDateNoSuchDate), {std::string(shown)});
}

TDateTime DateEntryAimedAt(std::string_view shown, TDateTime today) {
    int d = 0, m = 0, y = 0;
    const std::string text(shown);
    // Any blank stops sscanf short of three fields; the clamp turns "31.02.2024" into 29 February
    // and "00.05.2024" into 1 May.
    if (std::sscanf(text.c_str(), "%2d.%2d.%4d", &d, &m, &y) == 3 && m >= 1 && m <= 12 && y >= 1 && y <= 9999)
        return EncodeDate(y, m, std::clamp(d, 1, DaysInMonth(y, m)));
    return DateOf(today);
}

DateEntryPart DateEntryPartAt(int position) {
    // Positions 0 to 2 include the dot after the day, so clicking it selects the day.
    if (position <= 2) return {0, 2};
    if (position <= 5) return {3, 2};
    return {6, 4};
}

}  // namespace kv
