// How a date field reads what was typed, and what it says about it.
#include <gtest/gtest.h>

#include "core/date_entry.h"
#include "support/cp1251.h"

using namespace kv;
using kvtest::W;

namespace {

// Underscores are the mask's blanks. Any blank left in a digit position, as in "1_.02.2024" or
// even "31.02.____", makes the text Incomplete before its day or month is judged. A fully typed
// text that no calendar holds, such as day 00, month 13 or year 0000, is NoSuchDate. Every state
// but Valid comes with kNoDate, and years 0001 and 9999 bound what is accepted.
TEST(DateEntry, ReadsWhatWasTyped) {
    const struct {
        const char* shown;
        DateEntryState state;
        TDateTime date;
    } cases[] = {
        {"__.__.____", DateEntryState::Empty, kNoDate},
        {"", DateEntryState::Empty, kNoDate},
        {"31.02.____", DateEntryState::Incomplete, kNoDate},
        {"1_.02.2024", DateEntryState::Incomplete, kNoDate},
        {"31.02.2024", DateEntryState::NoSuchDate, kNoDate},
        {"29.02.2023", DateEntryState::NoSuchDate, kNoDate},
        {"00.01.2024", DateEntryState::NoSuchDate, kNoDate},
        {"15.13.2024", DateEntryState::NoSuchDate, kNoDate},
        {"01.01.0000", DateEntryState::NoSuchDate, kNoDate},
        {"29.02.2024", DateEntryState::Valid, EncodeDate(2024, 2, 29)},
        {"31.12.9999", DateEntryState::Valid, EncodeDate(9999, 12, 31)},
        {"01.01.0001", DateEntryState::Valid, EncodeDate(1, 1, 1)},
    };
    for (const auto& c : cases) {
        const DateEntry entry = ReadDateEntry(c.shown);
        EXPECT_EQ(entry.state, c.state) << c.shown;
        EXPECT_EQ(entry.date, c.date) << c.shown;
    }
}

// Blanks of the mask are never quoted for an empty field; a text still
// being typed is judged once the field is left.
TEST(DateEntry, SaysWhyTheTextIsNoDate) {
    // A valid text says nothing. An empty field stays silent while typing, and on leaving reports
    // the missing date. A complete impossible date is reported even while typing. With warning
    // set, a second sentence follows after CR LF. The expected texts are UTF-8 and go through W
    // before comparing.
    const struct {
        const char* shown;
        bool leaving;
        bool warning;
        const char* said;  // UTF-8
    } cases[] = {
        {"29.02.2024", true, true, ""},
        {"__.__.____", false, false, ""},
        {"__.__.____", true, false, "Дата не указана."},
        {"__.__.____", true, true, "Дата не указана.\r\nУкажите дату: день, месяц и год, например 28.02.2024."},
        {"31.02.____", false, false, ""},
        {"31.02.____", true, false, "Даты \"31.02.____\" нет в календаре."},
        {"31.02.2024", false, false, "Даты \"31.02.2024\" нет в календаре."},
        {"31.02.2024", true, true,
         "Даты \"31.02.2024\" нет в календаре.\r\nИсправьте дату: день, месяц и год, например 28.02.2024."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateEntryProblem(c.shown, c.leaving, c.warning), W(c.said)) << c.shown << c.leaving << c.warning;
}

// An impossible day is pulled into its month: Feb 31, 2024 opens on the 29th and day 00 on the
// 1st. A bad month or an empty mask falls back to today, and the added half day shows the time
// part is dropped.
TEST(DateEntry, CalendarOpensOnTheDayAimedAt) {
    const TDateTime today = EncodeDate(2025, 10, 13) + 0.5;
    EXPECT_EQ(DateEntryAimedAt("31.02.2024", today), EncodeDate(2024, 2, 29));
    EXPECT_EQ(DateEntryAimedAt("00.04.2023", today), EncodeDate(2023, 4, 1));
    EXPECT_EQ(DateEntryAimedAt("15.07.1999", today), EncodeDate(1999, 7, 15));
    EXPECT_EQ(DateEntryAimedAt("15.13.1999", today), EncodeDate(2025, 10, 13));
    EXPECT_EQ(DateEntryAimedAt("__.__.____", today), EncodeDate(2025, 10, 13));
}

// Positions 0..2 take the day (start 0, length 2), 3..5 the month and 6..10 the year. A caret
// right after a part's last digit, such as 2 or 5, still belongs to that part rather than to the
// dot.
TEST(DateEntry, AClickTakesThePartItFallsIn) {
    const struct {
        int position;
        int start, length;
    } cases[] = {{0, 0, 2}, {2, 0, 2}, {3, 3, 2}, {5, 3, 2}, {6, 6, 4}, {8, 6, 4}, {10, 6, 4}};
    for (const auto& c : cases) {
        const DateEntryPart part = DateEntryPartAt(c.position);
        EXPECT_EQ(part.start, c.start) << c.position;
        EXPECT_EQ(part.length, c.length) << c.position;
    }
}

}  // namespace
