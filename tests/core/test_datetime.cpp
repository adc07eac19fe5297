/*
 * Tests the date-time core, where a TDateTime counts days from 1899-12-30 and keeps the time of
 * day as the fraction. The tests cover encoding and decoding, calendar checks, month arithmetic,
 * pattern formatting with Russian names, lenient parsing and Unix time. Tests that depend on today
 * or on the time zone pin both first: a ClockAt fixes what Now and Date return while it lives, and
 * a local ZoneGuard sets TZ and puts it back afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "core/datetime.h"
#include "support/clock_at.h"
#include "support/cp1251.h"

using namespace kv;
using kvtest::ClockAt;
using kvtest::W;

namespace {

// Adds the whole-day date to the time fraction; the defaults give midnight of that day.
TDateTime DT(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms);
}

}  // namespace

// Day 0 is 1899-12-30, so earlier dates are negative, down to -693593 for 0001-01-01. 1900 is not
// a leap year, so 1900-03-01 is 2 + 31 + 28 = 61. Each count is also decoded back to its year,
// month and day.
TEST(DateTime, EncodeKnownDays) {
    struct Case {
        int y, m, d;
        double days;
    } cases[] = {
        {1899, 12, 30, 0},    {1899, 12, 31, 1},  {1900, 1, 1, 2},     {1899, 12, 29, -1},
        {1900, 3, 1, 61},     {1970, 1, 1, 25569}, {2000, 2, 29, 36585}, {2000, 3, 1, 36586},
        {2026, 12, 12, 46368}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.days);
        int y, m, d;
        DecodeDate(c.days, y, m, d);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
    }
}

// The running count must match every day in turn, so a skipped or repeated day fails the ASSERT at
// once. Decoding at +0.75 checks that an evening time does not move the date.
TEST(DateTime, EveryDayRoundTripsAcrossLeapYears) {
    // 1896..2104 crosses the non-leap centuries 1900 and 2100 and the leap 2000.
    double expected = EncodeDate(1896, 1, 1);
    for (int y = 1896; y <= 2104; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= DaysInMonth(y, m); ++d) {
                ASSERT_EQ(EncodeDate(y, m, d), expected) << y << "-" << m << "-" << d;
                int yy, mm, dd;
                DecodeDate(expected + 0.75, yy, mm, dd);
                ASSERT_TRUE(yy == y && mm == m && dd == d) << y << "-" << m << "-" << d;
                expected += 1;
            }
}

// 1900-02-29 is refused and 2000-02-29 accepted, because a century year is leap only when
// divisible by 400. Years run 1..9999, and time fields must stay below 24, 60, 60 and 1000. The
// throwing forms raise EDateError for the same input.
TEST(DateTime, InvalidDatesAndTimes) {
    TDateTime out = 123;
    EXPECT_FALSE(TryEncodeDate(2023, 2, 29, out));
    EXPECT_FALSE(TryEncodeDate(1900, 2, 29, out));
    EXPECT_TRUE(TryEncodeDate(2000, 2, 29, out));
    EXPECT_FALSE(TryEncodeDate(2024, 13, 1, out));
    EXPECT_FALSE(TryEncodeDate(2024, 4, 31, out));
    EXPECT_FALSE(TryEncodeDate(0, 1, 1, out));
    EXPECT_FALSE(TryEncodeDate(10000, 1, 1, out));
    EXPECT_THROW(EncodeDate(2023, 2, 29), EDateError);
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, out));
    EXPECT_FALSE(TryEncodeTime(0, 60, 0, 0, out));
    EXPECT_FALSE(TryEncodeTime(0, 0, 60, 0, out));
    EXPECT_FALSE(TryEncodeTime(0, 0, 0, 1000, out));
    EXPECT_THROW(EncodeTime(-1, 0, 0, 0), EDateError);
}

// Packing the four fields into one integer compares them all at once: 13:07:05.042 becomes
// 130705042.
TEST(DateTime, TimeRoundTripAndRounding) {
    int h, m, s, ms;
    DecodeTime(EncodeTime(23, 59, 59, 999), h, m, s, ms);
    EXPECT_EQ(h * 10000000 + m * 100000 + s * 1000 + ms, 235959999);
    DecodeTime(EncodeTime(13, 7, 5, 42), h, m, s, ms);
    EXPECT_EQ(h * 10000000 + m * 100000 + s * 1000 + ms, 130705042);
    EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0, 0), 0.5);

    // A value a hair below midnight rounds into the next day, never to 24:00.
    const TDateTime almost = EncodeDate(2024, 12, 31) + 1 - 1e-10;
    int y, mo, d;
    DecodeDate(almost, y, mo, d);
    DecodeTime(almost, h, m, s, ms);
    EXPECT_EQ(y, 2025);
    EXPECT_EQ(mo, 1);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn:ss", almost), "01.01.2025 00:00:00");
}

// DayOfWeek numbers Sunday 1 to Saturday 7. Day 0 is a Saturday, so 1899-12-24, six days earlier
// and negative, must come out as Sunday. A 23:59 time leaves the weekday unchanged.
TEST(DateTime, DayOfWeekDateOfTimeOf) {
    EXPECT_EQ(DayOfWeek(0), 7);                        // 1899-12-30, Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 24)), 1);  // Sunday before the epoch
    EXPECT_EQ(DayOfWeek(DT(2026, 12, 12, 23, 59)), 7);  // Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 2, 29)), 5);   // Thursday
    EXPECT_EQ(DayOfWeek(EncodeDate(2000, 1, 2)), 1);    // Sunday
    EXPECT_DOUBLE_EQ(DateOf(DT(2026, 12, 12, 18)), EncodeDate(2026, 12, 12));
    EXPECT_DOUBLE_EQ(TimeOf(DT(2026, 12, 12, 18)), 0.75);
}

// The day is kept when the target month has it, otherwise it becomes that month's last day. Jan 31
// plus one month is Feb 29 in 2024 but Feb 28 in 2023. Feb 29 plus 12 months gives Feb 28, while
// plus 48 months reaches 2028-02-29. The year carries both ways: June 2024 minus 30 months is
// December 2021. The 10:30 time survives every case.
TEST(DateTime, IncMonthKeepsDayOrClampsToMonthEnd) {
    struct Case {
        int y, m, d, months, ey, em, ed;
    } cases[] = {
        {2024, 1, 31, 1, 2024, 2, 29},  {2023, 1, 31, 1, 2023, 2, 28},   {2024, 3, 31, -1, 2024, 2, 29},
        {2024, 5, 31, 1, 2024, 6, 30},  {2024, 12, 15, 1, 2025, 1, 15},  {2024, 1, 15, -1, 2023, 12, 15},
        {2024, 2, 29, 12, 2025, 2, 28}, {2024, 2, 29, 48, 2028, 2, 29},  {2024, 6, 10, -30, 2021, 12, 10},
        {2024, 6, 10, 0, 2024, 6, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d << " + " << c.months);
        const TDateTime r = IncMonth(DT(c.y, c.m, c.d, 10, 30), c.months);
        EXPECT_DOUBLE_EQ(r, DT(c.ey, c.em, c.ed, 10, 30));
    }
}

// The cases fix the dialect. Text in double or single quotes is literal, and an unclosed quote
// runs to the end. A single z prints milliseconds unpadded. 'c' or an empty pattern gives date and
// time, and drops the time at midnight. An am/pm marker switches to the 12-hour clock and keeps
// the marker's case. The long month name takes another form when a day stands before it.
TEST(DateTime, FormatDateTimeDialect) {
    const TDateTime dt = DT(2026, 3, 5, 9, 7, 4, 45);   // Thursday
    const TDateTime pm = DT(2026, 12, 12, 15, 41, 30);  // Saturday
    struct Case {
        const char* pattern;
        TDateTime dt;
        const char* expected;  // UTF-8
    } cases[] = {
        {"dd.mm.yyyy", dt, "05.03.2026"},
        {"d.m.yy", dt, "5.3.26"},
        {"y", dt, "26"},
        {"h:n:s", dt, "9:7:4"},
        {"hh:nn:ss", dt, "09:07:04"},
        {"hh:mm", dt, "09:07"},        // m after h is minutes
        {"h mm", dt, "9 07"},
        {"hh:mm dd.mm", dt, "09:07 05.03"},  // after a day it is the month again
        {"mm/dd/yyyy", dt, "03.05.2026"},    // '/' is the date separator
        {"z zzz zzzz", dt, "45 045 045"},
        {"ddd dddd", dt, "Чт четверг"},
        {"dddd", pm, "суббота"},
        {"mmm mmmm", dt, "мар Март"},
        {"d mmmm yyyy", pm, "12 декабря 2026"},
        {"mmmm yyyy", pm, "Декабрь 2026"},
        {"dddddd", pm, "12 декабря 2026 г."},
        {"ddddd", pm, "12.12.2026"},
        {"c", pm, "12.12.2026 15:41:30"},
        {"c", DT(2026, 12, 12), "12.12.2026"},
        {"", pm, "12.12.2026 15:41:30"},
        {"t | tt", pm, "15:41 | 15:41:30"},
        {"h:nn am/pm", pm, "3:41 pm"},
        {"h:nn AM/PM", dt, "9:07 AM"},
        {"hh a/p", pm, "03 p"},
        {"\"hh\" 'dd' hh", dt, "hh dd 09"},
        {"'unterminated", dt, "unterminated"},
        {"yyyy\"г.\"", dt, "2026г."},
        {"[dd]-#x!", dt, "[05]-#x!"},  // other characters stay
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(FormatDateTime(W(c.pattern), c.dt), W(c.expected));
    }
}

// The hour is not zero-padded here, as in 3:04:05, and DateTimeToStr leaves out a midnight time
// entirely.
TEST(DateTime, StringForms) {
    EXPECT_EQ(DateToStr(DT(2024, 2, 29, 13)), "29.02.2024");
    EXPECT_EQ(TimeToStr(DT(2024, 2, 29, 3, 4, 5)), "3:04:05");
    EXPECT_EQ(DateTimeToStr(DT(2024, 2, 29, 0, 0, 1)), "29.02.2024 0:00:01");
    EXPECT_EQ(DateTimeToStr(DT(2024, 2, 29)), "29.02.2024");
    // The hand-built short date agrees with the pattern walk, early years and
    // dates before the epoch included.
    for (TDateTime dt : {EncodeDate(1, 1, 1), EncodeDate(999, 12, 31), EncodeDate(1899, 12, 29),
                         EncodeDate(1899, 12, 30) + 0.75, EncodeDate(1900, 3, 1), EncodeDate(9999, 12, 31)})
        EXPECT_EQ(DateToStr(dt), FormatDateTime(kShortDateFormat, dt)) << dt;
}

// Month names take 1..12 and day names count Sunday as 1; any index outside that gives an empty
// string.
TEST(DateTime, NamesOutOfRangeAreEmpty) {
    EXPECT_EQ(LongMonthName(13), "");
    EXPECT_EQ(ShortDayName(0), "");
    EXPECT_EQ(GenitiveMonthName(5), W("мая"));
    EXPECT_EQ(LongDayName(1), W("воскресенье"));
}

// The pinned clock supplies 2026 for text with no year. Dots, slashes, dashes and spaces all
// separate, and surrounding spaces are allowed. A time tail, year-first order or a five-digit year
// is refused. On failure out keeps its 42.
TEST(DateTime, TryStrToDateIsLenient) {
    ClockAt clock(DT(2026, 12, 12, 10, 0));
    struct Case {
        const char* text;
        bool ok;
        int y, m, d;
    } cases[] = {
        {"12.12.2026", true, 2026, 12, 12},
        {" 1.2.2024 ", true, 2024, 2, 1},
        {"01/02/2024", true, 2024, 2, 1},
        {"1-2-2024", true, 2024, 2, 1},
        {"1 2 2024", true, 2024, 2, 1},
        {"1. 2. 2024", true, 2024, 2, 1},
        {"5.6", true, 2026, 6, 5},     // no year: this year
        {"5.6.75", true, 2075, 6, 5},  // two-digit years: 1976..2075
        {"5.6.76", true, 1976, 6, 5},
        {"5.6.00", true, 2000, 6, 5},
        {"5.6.0099", true, 99, 6, 5},  // four digits are taken as written
        {"29.02.2023", false, 0, 0, 0},
        {"31.04.2024", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"12", false, 0, 0, 0},
        {"12.12.2026 10:00", false, 0, 0, 0},
        {"a.b.c", false, 0, 0, 0},
        {"2026.12.12", false, 0, 0, 0},
        {"12.12.20266", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TDateTime out = 42;
        ASSERT_EQ(TryStrToDate(c.text, out), c.ok);
        if (c.ok) EXPECT_DOUBLE_EQ(out, EncodeDate(c.y, c.m, c.d));
        else EXPECT_EQ(out, 42);
    }
}

// A time needs at least hours and minutes, and the digits after a dot are milliseconds. A
// date-time may leave out the year or the time, but trailing text fails.
TEST(DateTime, TryStrToTimeAndDateTime) {
    ClockAt clock(DT(2026, 12, 12, 10, 0));
    TDateTime out = 0;
    ASSERT_TRUE(TryStrToTime("9:05", out));
    EXPECT_DOUBLE_EQ(out, EncodeTime(9, 5, 0, 0));
    ASSERT_TRUE(TryStrToTime(" 23:59:58 ", out));
    EXPECT_DOUBLE_EQ(out, EncodeTime(23, 59, 58, 0));
    ASSERT_TRUE(TryStrToTime("1:02:03.004", out));
    EXPECT_DOUBLE_EQ(out, EncodeTime(1, 2, 3, 4));
    EXPECT_FALSE(TryStrToTime("24:00", out));
    EXPECT_FALSE(TryStrToTime("12", out));
    EXPECT_FALSE(TryStrToTime("12:60", out));

    ASSERT_TRUE(TryStrToDateTime("29.02.2024 13:14:15", out));
    EXPECT_DOUBLE_EQ(out, DT(2024, 2, 29, 13, 14, 15));
    ASSERT_TRUE(TryStrToDateTime("12.12 10:00", out));
    EXPECT_DOUBLE_EQ(out, DT(2026, 12, 12, 10, 0));
    ASSERT_TRUE(TryStrToDateTime("1.1.2020", out));
    EXPECT_DOUBLE_EQ(out, EncodeDate(2020, 1, 1));
    EXPECT_FALSE(TryStrToDateTime("1.1.2020 25:00", out));
    EXPECT_FALSE(TryStrToDateTime("1.1.2020 10:00 x", out));

    // What DateTimeToStr writes reads back.
    const TDateTime dt = DT(2025, 7, 1, 8, 9, 10);
    ASSERT_TRUE(TryStrToDateTime(DateTimeToStr(dt), out));
    EXPECT_DOUBLE_EQ(out, dt);
}

// Once the inner block ends, Now reads the real clock again, which the later-than-2020 check
// shows.
TEST(DateTime, ClockOverrideAndUnixConversion) {
    {
        ClockAt clock(DT(2026, 1, 2, 3, 4, 5));
        EXPECT_DOUBLE_EQ(Now(), DT(2026, 1, 2, 3, 4, 5));
        EXPECT_DOUBLE_EQ(Date(), EncodeDate(2026, 1, 2));
    }
    EXPECT_GT(Now(), EncodeDate(2020, 1, 1));

    // Moscow: UTC+3 since 2014, UTC+4 in summer 2010.  Set here as well, so the
    // test holds when the program is run by hand outside CTest.
    struct ZoneGuard {
        std::string saved;
        bool had;
        // Keeps the old TZ, if any, and calls tzset so the C library rereads the zone.
        ZoneGuard() : had(std::getenv("TZ") != nullptr) {
            if (had) saved = std::getenv("TZ");
            setenv("TZ", "Europe/Moscow", 1);
            tzset();
        }
        // Restores the saved TZ, or removes it if none was set, so later tests see the zone they
        // started with.
        ~ZoneGuard() {
            if (had) setenv("TZ", saved.c_str(), 1);
            else unsetenv("TZ");
            tzset();
        }
    } zone;
    // Unix 0 reads as 03:00, so conversion yields Moscow local time; the second argument adds
    // milliseconds. 2010-07-01 04:00 at UTC+4 is midnight UTC, 14791 days × 86400 = 1277942400.
    EXPECT_DOUBLE_EQ(UnixToDateTime(0), DT(1970, 1, 1, 3));
    EXPECT_DOUBLE_EQ(UnixToDateTime(1765551690, 250), DT(2025, 12, 12, 18, 1, 30, 250));
    EXPECT_EQ(DateTimeToUnix(DT(2025, 12, 12, 18, 1, 30)), 1765551690);
    EXPECT_EQ(DateTimeToUnix(DT(2010, 7, 1, 4)), 1277942400);
}
