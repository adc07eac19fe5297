/*
 * Tests the event date kept in contacts: its tab-separated stored form, validation on load, the
 * rule that ties days before to the remind mode, and the calendar queries for next occurrence,
 * warning window and period overlap. Event builds a value from a date, a remind mode and days
 * before, and ClockAt sets the time that today-based calls see while it is in scope. As the cases
 * show, mode 2 repeats yearly, mode 1 fires only on the stored date and mode 0 never fires, while
 * a 29 February date falls on 28 February in years without one. Calendar helpers for weeks, months
 * and date arithmetic are checked at the end.
 */
#include <gtest/gtest.h>

#include "core/event_date.h"
#include "support/clock_at.h"
#include "support/cp1251.h"

using namespace kv;
using kvtest::ClockAt;
using kvtest::W;

namespace {

// The mode is set first because days before are forced to 0 while reminding is off.
TEventDate Event(int y, int m, int d, std::uint8_t mode, std::uint8_t before = 0) {
    TEventDate e;
    e.date = EncodeDate(y, m, d);
    e.SetRemindMode(mode);
    e.SetDaysBefore(before);
    return e;
}

}  // namespace

TEST(EventDate, StoredFormRoundTripsWithTabsInTheDescription) {
    TEventDate e = Event(1980, 2, 29, 2, 5);
    e.description = W("день\tрождения\t!");
    const std::string stored = e.SaveToString();
    // Year, month, day, mode and days before come first, then the description is taken whole, so
    // its own tabs survive a reload.
    EXPECT_EQ(stored, "1980\t2\t29\t2\t5\t" + W("день\tрождения\t!"));

    TEventDate back;
    back.LoadFromString(stored);
    EXPECT_EQ(back.date, EncodeDate(1980, 2, 29));
    EXPECT_EQ(back.RemindMode(), 2);
    EXPECT_EQ(back.DaysBefore(), 5);
    EXPECT_EQ(back.description, e.description);

    // Days before are meaningless without reminding, even when stored.
    back.LoadFromString("2001\t1\t2\t0\t7\tx");
    // Mode 0 is stored here, so the stored 7 reads back as 0.
    EXPECT_EQ(back.DaysBefore(), 0);
    // A missing sixth field loads as an empty description, while four fields are an error.
    back.LoadFromString("2001\t1\t2\t1\t7");
    EXPECT_EQ(back.description, "");
}

TEST(EventDate, MalformedItemsAreInvalidDataAndChangeNothing) {
    const char* bad[] = {
        "",                    "2001\t1\t2\t1",      "2001\tx\t2\t1\t0\td",
        "2023\t2\t29\t1\t0\td", "2023\t13\t1\t1\t0\t", "2023\t1\t1\t256\t0\td",
        "2023\t1\t1\t1\t-1\td",
    };
    // Each bad item, whether empty, short, non-numeric, 29 February 2023, month 13, mode 256 or
    // negative days, must throw EInvalidEventDate with "Invalid data" and leave the date and days
    // before as they were.
    for (const char* s : bad) {
        TEventDate e = Event(1999, 9, 9, 1, 3);
        try {
            e.LoadFromString(s);
            ADD_FAILURE() << "accepted: " << s;
        } catch (const EInvalidEventDate& err) {
            EXPECT_STREQ(err.what(), "Invalid data");
        }
        EXPECT_EQ(e.date, EncodeDate(1999, 9, 9)) << s;
        EXPECT_EQ(e.DaysBefore(), 3) << s;
    }
}

TEST(EventDate, SettersKeepDaysBeforeZeroWithoutReminding) {
    TEventDate e;
    e.SetDaysBefore(4);
    EXPECT_EQ(e.DaysBefore(), 0);
    e.SetRemindMode(2);
    e.SetDaysBefore(4);
    EXPECT_EQ(e.DaysBefore(), 4);
    e.SetRemindMode(0);
    EXPECT_EQ(e.DaysBefore(), 0);
}

TEST(EventDate, NextDate) {
    // Today is noon on 1 March 2023: an event on today's date still counts, the yearly 29 February
    // event gives 28 February 2024, and a past or mode-0 event gives kNoDate.
    ClockAt clock(EncodeDate(2023, 3, 1) + 0.5);
    EXPECT_EQ(Event(1980, 2, 29, 2).NextDate(), EncodeDate(2024, 2, 28));
    EXPECT_EQ(Event(1980, 3, 1, 2).NextDate(), EncodeDate(2023, 3, 1));
    EXPECT_EQ(Event(2023, 3, 1, 1).NextDate(), EncodeDate(2023, 3, 1));
    EXPECT_EQ(Event(2023, 2, 28, 1).NextDate(), kNoDate);
    EXPECT_EQ(Event(2030, 1, 1, 0).NextDate(), kNoDate);
}

TEST(EventDate, WarningWindow) {
    const struct {
        TEventDate event;
        TDateTime today;
        bool inside;
        int days;
    } cases[] = {
        {Event(1990, 6, 10, 2, 3), EncodeDate(2024, 6, 7), true, 3},
        {Event(1990, 6, 10, 2, 3), EncodeDate(2024, 6, 6), false, 4},
        {Event(1990, 6, 10, 2, 3), EncodeDate(2024, 6, 10) + 0.9, true, 0},
        {Event(1990, 1, 2, 2, 5), EncodeDate(2024, 12, 30), true, 3},  // over the new year
        {Event(1980, 2, 29, 2, 1), EncodeDate(2024, 2, 27), true, 1},   // taken as 28 Feb
        {Event(2024, 6, 10, 1, 3), EncodeDate(2024, 6, 8), true, 2},
    };
    // Days counts whole days from today's date, whatever the time of day, and is set even outside
    // the window, as 4 days against 3 allowed; from 30 December to 2 January is 3 days.
    for (const auto& c : cases) {
        int days = -99;
        EXPECT_EQ(c.event.DaysToNextOccurrence(days, c.today), c.inside) << c.event.SaveToString();
        EXPECT_EQ(days, c.days) << c.event.SaveToString();
    }
    int days = -99;
    // A once-only event already past, or one with mode 0, is never inside the window.
    EXPECT_FALSE(Event(2024, 6, 10, 1, 3).DaysToNextOccurrence(days, EncodeDate(2024, 6, 11)));
    EXPECT_FALSE(Event(2024, 6, 10, 0).DaysToNextOccurrence(days, EncodeDate(2024, 6, 10)));
}

TEST(EventDate, OccursInPeriod) {
    const TEventDate leapBirthday = Event(1980, 2, 29, 2);
    // In leap 2024 the yearly 29 February event occurs only on the 29th, so a period ending on the
    // 28th misses it; in 2023 it falls on 28 February.
    EXPECT_TRUE(leapBirthday.OccursInPeriod(EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29)));
    EXPECT_TRUE(leapBirthday.OccursInPeriod(EncodeDate(2023, 2, 28), EncodeDate(2023, 2, 28)));
    EXPECT_FALSE(leapBirthday.OccursInPeriod(EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 28)));
    // A period over the new year tries both years.
    EXPECT_TRUE(Event(1990, 1, 3, 2).OccursInPeriod(EncodeDate(2023, 12, 20), EncodeDate(2024, 1, 5)));
    // A once-only event occurs only in its own year, and mode 0 never occurs.
    EXPECT_TRUE(Event(2024, 5, 5, 1).OccursInPeriod(EncodeDate(2024, 5, 5), EncodeDate(2024, 5, 5)));
    EXPECT_FALSE(Event(2023, 5, 5, 1).OccursInPeriod(EncodeDate(2024, 5, 1), EncodeDate(2024, 5, 9)));
    EXPECT_FALSE(Event(2024, 5, 5, 0).OccursInPeriod(EncodeDate(2024, 5, 1), EncodeDate(2024, 5, 9)));
}

TEST(DateUtilities, Calendar) {
    // DayOfWeekMonday numbers Monday 1 to Sunday 7, and the week from StartOfWeek to EndOfWeek
    // runs Monday to Sunday, so Sunday 3 March belongs to the week of 26 February.
    const TDateTime d = EncodeDate(2024, 3, 1) + 0.25;  // a Friday
    EXPECT_EQ(YearOf(d), 2024);
    EXPECT_EQ(DayOfYear(d), 61);
    EXPECT_EQ(DayOfYear(EncodeDate(2023, 12, 31)), 365);
    // WeekOfYear puts Saturday 6 January 2024 in week 1 and Sunday 7 January in week 2.
    EXPECT_EQ(WeekOfYear(EncodeDate(2024, 1, 6)), 1);
    EXPECT_EQ(WeekOfYear(EncodeDate(2024, 1, 7)), 2);
    EXPECT_EQ(DayOfWeekMonday(d), 5);
    EXPECT_EQ(DayOfWeekMonday(EncodeDate(2024, 3, 3)), 7);
    EXPECT_EQ(StartOfWeek(d), EncodeDate(2024, 2, 26));
    EXPECT_EQ(EndOfWeek(d), EncodeDate(2024, 3, 3));
    EXPECT_EQ(StartOfWeek(EncodeDate(2024, 3, 3)), EncodeDate(2024, 2, 26));
    EXPECT_EQ(StartOfMonth(d), EncodeDate(2024, 3, 1));
    EXPECT_EQ(EndOfMonth(EncodeDate(2024, 2, 10)), EncodeDate(2024, 2, 29));
    // EncodeDateSafe cuts a day past the month's end to its last day.
    EXPECT_EQ(EncodeDateSafe(2023, 2, 29), EncodeDate(2023, 2, 28));
    EXPECT_EQ(EncodeDateSafe(2024, 2, 29), EncodeDate(2024, 2, 29));
    {
        // Even late on 1 February the day of year is 32.
        ClockAt clock(EncodeDate(2024, 2, 1) + 0.99);
        EXPECT_EQ(DayOfYearToday(), 32);
    }
}

TEST(DateUtilities, IncDate) {
    const struct {
        TDateTime from;
        int days, months, years;
        TDateTime expected;
    } cases[] = {
        {EncodeDate(2023, 1, 31), 0, 1, 0, EncodeDate(2023, 2, 28)},
        {EncodeDate(2024, 3, 31), 0, -1, 0, EncodeDate(2024, 2, 29)},
        {EncodeDate(2023, 3, 31), 0, -1, 0, EncodeDate(2023, 2, 28)},
        {EncodeDate(2023, 11, 15), 0, 3, 0, EncodeDate(2024, 2, 15)},
        {EncodeDate(2023, 1, 15), 0, -13, 0, EncodeDate(2021, 12, 15)},
        {EncodeDate(2023, 5, 15), 0, 25, 0, EncodeDate(2025, 6, 15)},
        {EncodeDate(2024, 2, 29), 0, 0, 1, EncodeDate(2025, 2, 28)},
        {EncodeDate(2023, 1, 31), 1, 1, 0, EncodeDate(2023, 3, 1)},  // cut first, then days
        {EncodeDate(2023, 1, 1) + 0.75, -1, 0, 0, EncodeDate(2022, 12, 31) + 0.75},
    };
    // Months and years are applied first with the day cut to the month's end, then days are added:
    // 31 January plus one month is 28 February, plus one day 1 March. The time of day is kept, and
    // -13 months from January 2023 reach December 2021.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(IncDate(c.days, c.months, c.years, c.from), c.expected)
            << c.days << " " << c.months << " " << c.years;
    // AddMonths cuts the day the same way: 31 August plus one month is 30 September.
    EXPECT_EQ(AddMonths(EncodeDate(2023, 8, 31), 1), EncodeDate(2023, 9, 30));
}
