/*
 * Tests the reminder record against a pinned clock: each test builds a TReminderRecord, sets its
 * public fields directly, and checks what NextOccurrence, CheckDueNow, WasDueBetween,
 * FireReminder, the stream load/save pair and the text builders give back. Desktop side effects go
 * to RecordingEffects, which turns every call into a string so that whole sequences can be
 * compared in order. The stream tests build the expected bytes by hand with I32, F64 and Txt, then
 * require SaveToStream to reproduce them byte for byte. Day sets are built through Days2 and
 * Days3, whose encoding DaySets checks.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/reminder.h"
#include "support/clock_at.h"
#include "support/cp1251.h"
#include "support/date_at.h"

using namespace kv;
using kvtest::At;
using kvtest::ClockAt;
using kvtest::U;
using kvtest::W;

namespace {

// A time with no date part. Daily and weekly tasks keep their time of day in modification this
// way, while once tasks hold a full date and time.
TDateTime Time(int h, int mi) { return EncodeTime(h, mi, 0, 0); }

// Takes 1-based day numbers and sets flag d-1 for each. For example {1, 2, 15} encodes to
// "010215", two digits per day, as DaySets checks. There is no range check, so the days must be
// 1..31.
std::string Days2(std::initializer_list<int> days) {
    MonthDayFlags f{};
    for (int d : days) f[d - 1] = true;
    return EncodeMonthDays(f);
}
// Same as Days2 for the year set, with three digits per day: {1, 60, 366} gives "001060366".
std::string Days3(std::initializer_list<int> days) {
    YearDayFlags f{};
    for (int d : days) f[d - 1] = true;
    return EncodeYearDays(f);
}

// Records what a firing task asks of the desktop.
class RecordingEffects : public ITaskEffects {
public:
    // Each override appends exactly one line here, in call order, so a test can assert both which
    // effects ran and their sequence.
    std::vector<std::string> calls;
    // The value StartProgram reports back; set it to false to drive the failed-launch path in
    // FireReminder.
    bool start_ok = true;
    void WriteTaskLog(std::string_view line) override { calls.push_back("log " + std::string(line)); }
    void PlaySoundFile(const std::string& f) override { calls.push_back("play " + f); }
    void Beep(int hz, int ms) override { calls.push_back("beep " + std::to_string(hz) + " " + std::to_string(ms)); }
    void StopSound() override { calls.push_back("stop"); }
    void DefaultBeep() override { calls.push_back("default beep"); }
    // The record reference is not used. Only the text, the trigger kind and the time are recorded,
    // the time through DateTimeToStr, e.g. "06.05.2024 9:00:00".
    void ShowReminderPopup(const std::string& text, TReminderRecord&, bool by_timer, TDateTime when) override {
        calls.push_back("popup " + text + (by_timer ? " timer " : " user ") + DateTimeToStr(when));
    }
    // Each argument is bracketed so the split is visible: "[two words]" is one argument, and
    // "[x;rm]" is not split at the semicolon.
    bool StartProgram(const std::string& program, const std::vector<std::string>& args) override {
        std::string c = "start " + program;
        for (const auto& a : args) c += " [" + a + "]";
        calls.push_back(c);
        return start_ok;
    }
};

// Writes the four raw bytes of v and then the same four bytes again, so every integer takes eight
// bytes in the built streams.
std::string I32(std::int32_t v) {
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s + s;
}
// Length-prefixed text: the doubled length integer, then the raw characters with no terminator.
// Embedded NULs are kept.
std::string Txt(const std::string& v) { return I32(static_cast<std::int32_t>(v.size())) + v; }
// Like I32 but for doubles: eight raw bytes, written twice.
std::string F64(double v) {
    std::string s(8, '\0');
    std::memcpy(s.data(), &v, 8);
    return s + s;
}

}  // namespace

TEST(Reminder, NextOccurrence) {
    struct Case {
        const char* what;
        std::int32_t kind;
        TDateTime modification;
        TDateTime now;
        bool fired = false;
        TDateTime snooze = 0;
        std::string mdays = {}, ydays = {};
        TDateTime expected;
        bool paused = false;
        std::int32_t action = kShowMessage;
    };
    // Year-day numbers follow a leap-year calendar: day 60 is 29 February and day 61 is 1 March
    // even in common years. So day 60 from 1 March 2023 lands on 2024-02-29 and, once that has
    // passed, on 2028-02-29. Month day 31 seen from February skips to 31 March. A snooze time wins
    // while it is ahead and earlier than the regular time, and it revives a once task that has
    // passed. Program tasks ignore it.
    const Case cases[] = {
        {"daily before its time", kDaily, Time(9, 0), At(2024, 5, 6, 8, 59), false, 0, {}, {}, At(2024, 5, 6, 9, 0)},
        {"daily at its time", kDaily, Time(9, 0), At(2024, 5, 6, 9, 0), false, 0, {}, {}, At(2024, 5, 6, 9, 0)},
        {"daily fired", kDaily, Time(9, 0), At(2024, 5, 6, 9, 0), true, 0, {}, {}, At(2024, 5, 7, 9, 0)},
        {"daily after its time", kDaily, Time(9, 0), At(2024, 5, 6, 9, 1), false, 0, {}, {}, At(2024, 5, 7, 9, 0)},
        // 2024-05-10 is a Friday; kind 2 is Monday.
        {"weekly Monday", 2, Time(7, 30), At(2024, 5, 10, 12, 0), false, 0, {}, {}, At(2024, 5, 13, 7, 30)},
        {"weekly today", 6, Time(17, 0), At(2024, 5, 10, 12, 0), false, 0, {}, {}, At(2024, 5, 10, 17, 0)},
        {"once ahead", kOnce, At(2024, 6, 1, 10, 0), At(2024, 5, 10), false, 0, {}, {}, At(2024, 6, 1, 10, 0)},
        {"once passed", kOnce, At(2024, 5, 1, 10, 0), At(2024, 5, 10), false, 0, {}, {}, kNoDate},
        {"once fired", kOnce, At(2024, 6, 1, 10, 0), At(2024, 5, 10), true, 0, {}, {}, kNoDate},
        {"month day 31 from February", kMonthDays, Time(8, 0), At(2023, 2, 1), false, 0, Days2({31}), {}, At(2023, 3, 31, 8, 0)},
        {"empty month set", kMonthDays, Time(8, 0), At(2023, 2, 1), false, 0, {}, {}, kNoDate},
        {"year day 60", kYearDays, Time(8, 0), At(2023, 3, 1), false, 0, {}, Days3({60}), At(2024, 2, 29, 8, 0)},
        {"year day 60 after a leap day", kYearDays, Time(8, 0), At(2024, 3, 1), false, 0, {}, Days3({60}), At(2028, 2, 29, 8, 0)},
        {"year day 61 is 1 March", kYearDays, Time(8, 0), At(2023, 2, 27), false, 0, {}, Days3({61}), At(2023, 3, 1, 8, 0)},
        {"snooze before the daily time", kDaily, Time(18, 0), At(2024, 5, 6, 13, 0), false, Time(14, 0), {}, {}, At(2024, 5, 6, 14, 0)},
        {"snooze after the daily time", kDaily, Time(10, 0), At(2024, 5, 6, 9, 0), false, Time(14, 0), {}, {}, At(2024, 5, 6, 10, 0)},
        {"snooze passed", kDaily, Time(18, 0), At(2024, 5, 6, 15, 0), false, Time(14, 0), {}, {}, At(2024, 5, 6, 18, 0)},
        {"snooze revives a passed once task", kOnce, At(2024, 5, 1), At(2024, 5, 6, 13, 0), false, Time(14, 0), {}, {}, At(2024, 5, 6, 14, 0)},
        {"snooze ignored for programs", kDaily, Time(18, 0), At(2024, 5, 6, 13, 0), false, Time(14, 0), {}, {}, At(2024, 5, 6, 18, 0), false, kRunProgram},
        {"paused", kDaily, Time(18, 0), At(2024, 5, 6), false, Time(14, 0), {}, {}, kNoDate, true},
        {"unknown kind", 12, Time(18, 0), At(2024, 5, 6), false, 0, {}, {}, kNoDate},
    };
    // The ClockAt lives for one iteration, so each case reads its own now.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClockAt clock(c.now);
        TReminderRecord t;
        t.recurring = c.kind;
        t.modification = c.modification;
        t.fired = c.fired;
        t.snooze_time = c.snooze;
        t.mdays = c.mdays;
        t.ydays = c.ydays;
        t.paused = c.paused;
        t.action = c.action;
        EXPECT_EQ(DateTimeToStr(t.NextOccurrence()), DateTimeToStr(c.expected));
        // IsActive must agree with NextOccurrence: a task is active exactly when a next time
        // exists.
        EXPECT_EQ(t.IsActive(), c.expected != kNoDate);
    }
}

TEST(Reminder, WeekDaySetFollowsTheFlags) {
    ClockAt clock(At(2024, 5, 10, 12, 0));  // Friday
    TReminderRecord t;
    t.recurring = kWeekDays;
    t.modification = Time(9, 0);
    // With kWeekDays and no day flag set there is no next time.
    EXPECT_EQ(t.NextOccurrence(), kNoDate);
    t.tue = t.thu = true;
    // From Friday noon, Tuesday the 14th is the nearer of Tuesday and Thursday.
    EXPECT_EQ(t.NextOccurrence(), At(2024, 5, 14, 9, 0));
    t.sat = true;
    // Adding Saturday brings the next time forward to the following day, the 11th.
    EXPECT_EQ(t.NextOccurrence(), At(2024, 5, 11, 9, 0));
}

TEST(Reminder, CheckDueNowFiresOncePerMinute) {
    RecordingEffects fx;
    TReminderRecord t;
    t.actiontext = "Tea\r\ntime";
    t.modification = Time(9, 0);
    // Six checks inside the 9:00 minute all report due, yet only the first one fires effects and
    // leaves two records, a log line and a popup. The fired flag holds off the repeats.
    for (int second = 0; second < 60; second += 10) {
        ClockAt clock(At(2024, 5, 6) + EncodeTime(9, 0, second, 0));
        EXPECT_TRUE(t.CheckDueNow(fx, Now()));
    }
    ASSERT_EQ(fx.calls.size(), 2u);
    // The log line folds "\r\n" into a space, while the popup gets the text unchanged and is
    // marked as a timer trigger.
    EXPECT_EQ(fx.calls[0], "log SMSG (TMR):\tTea time");
    EXPECT_EQ(fx.calls[1], "popup Tea\r\ntime timer 06.05.2024 9:00:00");
    {
        ClockAt clock(At(2024, 5, 6, 9, 1));
        // Once the minute has passed the task is not due, and fired is cleared again, ready for
        // the next day.
        EXPECT_FALSE(t.CheckDueNow(fx, Now()));
        EXPECT_FALSE(t.fired);
    }
    {
        ClockAt clock(At(2024, 5, 7, 9, 0));
        t.paused = true;
        // Paused blocks firing even at the exact minute.
        EXPECT_FALSE(t.CheckDueNow(fx, Now()));
        t.paused = false;
        t.snooze_time = Time(14, 0);
        // 7 May 2024 is a Tuesday, which matches kind 3, so the task fires at 9:00 and adds two
        // more records.
        t.recurring = 3;  // Tuesday: today
        EXPECT_TRUE(t.CheckDueNow(fx, Now()));
    }
    {
        // The snooze time is due whatever the day test says.
        ClockAt clock(At(2024, 5, 8, 14, 0));
        t.fired = false;  // the timer saw the minute end in between
        // 8 May is a Wednesday, so the day test fails, but the 14:00 snooze time alone makes the
        // task due. This adds two more records.
        EXPECT_TRUE(t.CheckDueNow(fx, Now()));
        // A kind that is not known, with no snooze, is not due.
        t.recurring = 13;
        t.snooze_time = 0;
        t.fired = false;
        ClockAt later(At(2024, 5, 9, 9, 0));
        EXPECT_FALSE(t.CheckDueNow(fx, Now()));
    }
    // Two records from each of the three firings.
    EXPECT_EQ(fx.calls.size(), 6u);
}

TEST(Reminder, WasDueBetween) {
    struct Case {
        const char* what;
        std::int32_t kind;
        TDateTime modification;
        TDateTime from, to;
        bool expected;
        std::string mdays = {};
    };
    // The span's start is exclusive: a once task at exactly from is not counted. For month days, 1
    // April to 1 May is 30 days and holds no 31st, so the answer is false. One more day makes the
    // span 31 days, and the test expects true although no 31st falls inside, so a span that long
    // counts as due. A kind that is not known is reported as due.
    const Case cases[] = {
        {"daily, a day or more", kDaily, Time(3, 0), At(2024, 5, 6, 9, 0), At(2024, 5, 7, 9, 0), true},
        {"daily, inside the span", kDaily, Time(10, 0), At(2024, 5, 6, 9, 0), At(2024, 5, 6, 11, 0), true},
        {"daily, outside the span", kDaily, Time(12, 0), At(2024, 5, 6, 9, 0), At(2024, 5, 6, 11, 0), false},
        {"daily, over midnight", kDaily, Time(23, 30), At(2024, 5, 6, 23, 0), At(2024, 5, 7, 1, 0), true},
        {"daily, early on the last day", kDaily, Time(0, 30), At(2024, 5, 6, 23, 0), At(2024, 5, 7, 1, 0), true},
        {"once inside", kOnce, At(2024, 5, 6, 10, 0), At(2024, 5, 6), At(2024, 5, 7), true},
        {"once at the border", kOnce, At(2024, 5, 6, 10, 0), At(2024, 5, 6, 10, 0), At(2024, 5, 7), false},
        {"weekly over 8 days", 4, Time(3, 0), At(2024, 5, 6), At(2024, 5, 14), true},
        {"weekly, the day in a short span", 2, Time(9, 0), At(2024, 5, 5, 12, 0), At(2024, 5, 8), true},  // Mon 6th
        {"weekly, the day missing", 1, Time(9, 0), At(2024, 5, 6, 12, 0), At(2024, 5, 8), false},
        {"month days over 30 days", kMonthDays, Time(9, 0), At(2024, 4, 1), At(2024, 5, 1), false, Days2({31})},
        {"month days over 31 days", kMonthDays, Time(9, 0), At(2024, 4, 1), At(2024, 5, 2), true, Days2({31})},
        {"month day inside", kMonthDays, Time(9, 0), At(2024, 4, 1), At(2024, 4, 20), true, Days2({15})},
        {"unknown kind", 40, Time(9, 0), At(2024, 4, 1), At(2024, 4, 1, 0, 1), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TReminderRecord t;
        t.recurring = c.kind;
        t.modification = c.modification;
        t.mdays = c.mdays;
        EXPECT_EQ(t.WasDueBetween(c.from, c.to), c.expected);
        // Pausing makes every case false, whatever the span.
        t.paused = true;
        EXPECT_FALSE(t.WasDueBetween(c.from, c.to));
    }
    // Each weekday kind, 1..7, falls inside an 8-day span, even with the default modification
    // time.
    for (int kind = 1; kind <= 7; ++kind) {
        TReminderRecord t;
        t.recurring = kind;
        EXPECT_TRUE(t.WasDueBetween(At(2024, 5, 6), At(2024, 5, 14))) << kind;
    }
}

TEST(Reminder, FireReminderEffects) {
    RecordingEffects fx;
    TReminderRecord t;
    t.action = kRunProgram;
    t.actiontext = "\"/opt/my tools/run\" -v \"two words\" x;rm";
    t.playsound = true;
    t.soundfile = "  ";
    // With playsound on and a blank file name, the sound falls back to a 2000 Hz, 777 ms beep. The
    // log comes first, then the sound, then the launch; "MAN" marks a user trigger.
    EXPECT_TRUE(t.FireReminder(fx, kTriggerUser, At(2024, 1, 1)));
    EXPECT_EQ(fx.calls, (std::vector<std::string>{
                            "log EXEC (MAN):\t\"/opt/my tools/run\" -v \"two words\" x;rm",
                            "beep 2000 777",
                            "start /opt/my tools/run [-v] [two words] [x;rm]"}));

    fx.calls.clear();
    fx.start_ok = false;
    // The file name is trimmed before it is played.
    t.soundfile = " ding.wav ";
    // When StartProgram fails, FireReminder returns false, then stops the sound and plays the
    // default beep after the launch attempt. "TMR" marks the timer trigger.
    EXPECT_FALSE(t.FireReminder(fx, kTriggerTimer, At(2024, 1, 1)));
    EXPECT_EQ(fx.calls, (std::vector<std::string>{
                            "log EXEC (TMR):\t\"/opt/my tools/run\" -v \"two words\" x;rm",
                            "play ding.wav", "start /opt/my tools/run [-v] [two words] [x;rm]", "stop",
                            "default beep"}));

    fx.calls.clear();
    t.action = kShowMessage;
    t.playsound = false;
    t.actiontext = W("Позвонить");
    // A message task writes the log line and shows the popup. With playsound off, no sound call
    // appears.
    EXPECT_TRUE(t.FireReminder(fx, kTriggerUser, At(2024, 1, 1, 8, 0)));
    EXPECT_EQ(fx.calls, (std::vector<std::string>{"log SMSG (MAN):\t" + W("Позвонить"),
                                                  "popup " + W("Позвонить") + " user 01.01.2024 8:00:00"}));
}

TEST(Reminder, SplitTaskCommand) {
    // Runs of spaces separate words, and quotes group words and are removed. A quoted part glued
    // to plain text joins it, so z"w" gives zw. $(...), backticks and > stay literal arguments. An
    // empty command gives an empty program and no arguments.
    const struct {
        const char* command;
        const char* program;
        std::vector<std::string> args;
    } cases[] = {
        {"  gedit  /tmp/a.txt  ", "gedit", {"/tmp/a.txt"}},
        {"\"/a b/c\"", "/a b/c", {}},
        {"prog \"x y\" z\"w\"", "prog", {"x y", "zw"}},
        {"prog $(reboot) `id` > f", "prog", {"$(reboot)", "`id`", ">", "f"}},
        {"", "", {}},
    };
    for (const auto& c : cases) {
        std::string program;
        // The stale entry shows that SplitTaskCommand replaces the vector rather than appending to
        // it.
        std::vector<std::string> args{"stale"};
        SplitTaskCommand(c.command, program, args);
        EXPECT_EQ(program, c.program) << c.command;
        EXPECT_EQ(args, c.args) << c.command;
    }
}

TEST(Reminder, DaySets) {
    // Decoding reads two-digit groups and drops the trailing lone "1", so re-encoding gives
    // "010203".
    MonthDayFlags m = DecodeMonthDays("0102031");
    EXPECT_EQ(MonthDaysCount(m), 3);
    EXPECT_TRUE(m[0] && m[1] && m[2]);
    EXPECT_EQ(EncodeMonthDays(m), "010203");
    EXPECT_EQ(MonthDaysCount(DecodeMonthDays("00320x31")), 1);  // 00, 32, 0x are dropped
    EXPECT_EQ(Days2({1, 2, 15}), "010215");
    EXPECT_EQ(Days3({1, 60, 366}), "001060366");
    // Three-digit groups: 000 and 367 are out of range, abc is not digits, and the trailing single
    // 1 is incomplete. Only 060 and 001 remain, which set flags 59 and 0.
    const YearDayFlags y = DecodeYearDays("000367060abc0011");  // 000, 367, abc, a lone 1 dropped
    EXPECT_EQ(YearDaysCount(y), 2);
    EXPECT_TRUE(y[0] && y[59]);

    int month, day;
    // Under the leap-year numbering day 60 is 29 February, so month*100+day gives 229. Day 366 is
    // 31 December.
    DayOfYearToMonthDay(60, month, day);
    EXPECT_EQ(month * 100 + day, 229);
    DayOfYearToMonthDay(366, month, day);
    EXPECT_EQ(month * 100 + day, 1231);
    EXPECT_EQ(MonthDayToDayOfYear(3, 1), 61);

    // Consecutive days collapse into ranges such as "1-3", and an empty set gives empty text.
    EXPECT_EQ(MonthDaysToText(DecodeMonthDays(Days2({1, 2, 3, 5, 30, 31}))), "1-3,5,30-31");
    EXPECT_EQ(MonthDaysToText(MonthDayFlags{}), "");
    EXPECT_EQ(U(WeekDaysToText({false, true, false, true, false, false, false})), "пн, ср");
    // Week flags start with Sunday at index 0, and the text keeps that order.
    EXPECT_EQ(U(WeekDaysToText({true, false, false, false, false, false, true})), "вс, сб");
    EXPECT_EQ(WeekDaysCount({true, false, false, false, false, false, true}), 2);
    // Day 365 shows as 30 December under the leap-year numbering. A limit of 2 keeps only the
    // first two entries.
    EXPECT_EQ(U(YearDaysToText(DecodeYearDays(Days3({1, 60, 365})), 0, true)), "01-января,29-февраля,30-декабря");
    EXPECT_EQ(U(YearDaysToText(DecodeYearDays(Days3({1, 60, 365})), 2, true)), "01-января,29-февраля");
    EXPECT_EQ(U(YearDayToText(32, false)), "01-Февраль");
}

TEST(Reminder, StreamLayoutWithRawDaySets) {
    // The fields after the day set, shared by every case: a double, a text, an integer expected
    // back as display_style 1, and the group text "G".
    const std::string tail = F64(0.375) + Txt("0000000A-0000000B-0000000C") + I32(0x0001) + Txt("G");
    struct Case {
        std::int32_t kind;
        std::string raw;
    };
    // Raw day sets take one byte per day: 7 for weeks (Sunday first, so indices 1 and 3 are Monday
    // and Wednesday), 31 for months and 366 for years.
    std::string week(7, '\0');
    week[1] = week[3] = 1;
    std::string month(31, '\0');
    month[0] = month[30] = 1;
    std::string year(366, '\0');
    year[59] = 1;
    // The last case, an all-zero month set, must load as an empty mdays and still be written back
    // as 31 zero bytes.
    const Case cases[] = {{kWeekDays, week}, {kMonthDays, month}, {kYearDays, year}, {kMonthDays, std::string(31, '\0')}};
    for (const auto& c : cases) {
        // The first text holds the action text and the association, separated by a NUL.
        const std::string bytes = Txt(std::string("text\0assoc", 10)) + I32(4 | 8) + "\x01\x01" +
                                  Txt("a b.wav") + I32(c.kind) + c.raw + tail;
        TMemoryStream s(bytes);
        TReminderRecord t;
        // Fired and snooze_time are preset to show that loading resets them.
        t.fired = true;
        t.snooze_time = 0.5;
        // A version 15 stream, which must be read to its end.
        t.LoadFromStream(s, 15);
        EXPECT_EQ(s.Remaining(), 0u);
        EXPECT_EQ(t.actiontext, "text");
        EXPECT_EQ(t.association, "assoc");
        EXPECT_EQ(t.action, kShowMessage);
        EXPECT_TRUE(t.paused);
        EXPECT_TRUE(t.autodelete);
        EXPECT_EQ(t.soundfile, "a b.wav");
        EXPECT_EQ(t.GetSoundFileText(), "\"a b.wav\"");
        EXPECT_FALSE(t.fired);
        EXPECT_EQ(t.snooze_time, 0);
        EXPECT_EQ(t.group, "G");
        EXPECT_EQ(t.display_style, 1);
        if (c.kind == kWeekDays) {
            EXPECT_TRUE(t.mon && t.wed && !t.sun && !t.tue);
        } else if (c.kind == kMonthDays) {
            // Raw bytes 0 and 30 decode to "0131", and the zero set decodes to "".
            EXPECT_EQ(t.mdays, c.raw[0] ? "0131" : "");
        } else {
            EXPECT_EQ(t.ydays, "060");
        }
        TMemoryStream out;
        t.SaveToStream(out);
        // Saving must give back the exact input bytes, raw day set included.
        EXPECT_EQ(out.Bytes(), bytes) << c.kind;
    }
}

TEST(Reminder, OlderStreamsAndFlagRules) {
    // Version 11: the flags integer is the action; no group.
    const std::string v11 = Txt("run") + I32(1) + std::string("\0\0", 2) + I32(kDaily) + F64(0.5) +
                            Txt("id") + I32(2);
    TMemoryStream s(v11);
    TReminderRecord t;
    t.paused = true;
    t.mon = true;
    t.mdays = "01";
    // Loading resets fields rather than keeping them from the earlier state: paused, mon and mdays
    // are cleared, and group gets a default text because version 11 has none.
    t.LoadFromStream(s, 11);
    EXPECT_EQ(s.Remaining(), 0u);
    EXPECT_EQ(t.action, kRunProgram);
    EXPECT_FALSE(t.paused);
    EXPECT_FALSE(t.mon);
    EXPECT_EQ(t.mdays, "");
    EXPECT_EQ(U(t.group), "(группа по умолчанию)");
    EXPECT_EQ(t.association, "");

    // Version 10: no display style either.
    TMemoryStream s10(v11.substr(0, v11.size() - 8));
    t.LoadFromStream(s10, 10);
    EXPECT_EQ(s10.Remaining(), 0u);

    // autodelete is kept apart from program tasks, on writing and on reading.
    TReminderRecord p;
    p.action = kRunProgram;
    p.autodelete = true;
    TMemoryStream out;
    p.SaveToStream(out);
    out.SetPosition(0);
    StreamReadString(out);
    // The flags integer right after the first text is written as 1, with no autodelete bit,
    // although autodelete was set.
    EXPECT_EQ(StreamReadInteger(out), 1);
    TMemoryStream in(Txt("") + I32(1 | 8) + std::string("\0\0", 2) + I32(kDaily) + F64(0) + Txt("") + I32(0) + Txt(""));
    TReminderRecord q;
    q.autodelete = false;
    // Reading flags 1|8 for a program task also leaves autodelete false.
    q.LoadFromStream(in, 15);
    EXPECT_FALSE(q.autodelete);

    // A day set cut short is a read error.
    TMemoryStream cut(Txt("") + I32(0) + std::string("\0\0", 2) + I32(kYearDays) + std::string(100, '\0'));
    // A year set needs 366 bytes; with only 100 the stream runs short and loading throws
    // EReadError.
    EXPECT_THROW(q.LoadFromStream(cut, 15), EReadError);
}

TEST(Reminder, AssignCopiesEveryStoredField) {
    TReminderRecord src;
    src.actiontext = "a";
    src.modification = 0.25;
    src.action = kRunProgram;
    src.playsound = true;
    src.recurring = kMonthDays;
    src.soundfile = "s";
    src.fri = true;
    src.paused = true;
    src.autodelete = true;
    src.association = "KEY";
    src.mdays = "0131";
    src.ydays = "060";
    src.group = "G";
    src.display_style = 5;
    src.fired = true;
    src.snooze_time = 0.5;
    TReminderRecord dst;
    dst.snooze_time = 0.7;
    // Assign copies id and fired but sets snooze_time to 0 rather than keeping either side's
    // value. The identical saved bytes below show that each stored field came across.
    dst.Assign(src);
    EXPECT_EQ(dst.id, src.id);
    EXPECT_TRUE(dst.fired);
    EXPECT_EQ(dst.snooze_time, 0);
    TMemoryStream a, b;
    src.SaveToStream(a);
    dst.SaveToStream(b);
    EXPECT_EQ(a.Bytes(), b.Bytes());
    EXPECT_TRUE(dst.autodelete);
    EXPECT_EQ(dst.ydays, "060");
}

TEST(Reminder, DisplayTexts) {
    ClockAt clock(At(2024, 5, 6, 8, 0));  // Monday
    TReminderRecord t;
    t.modification = Time(9, 5);
    t.actiontext = "Call\r\nnow";
    // A default record is a daily message task.
    EXPECT_EQ(U(t.RecurrenceShortText()), "09:05  (ежедневно)");
    EXPECT_EQ(U(t.RecurrenceText()), "Ежедневно в 09:05  ");
    EXPECT_EQ(U(t.ActionDescription()), "Напомнить: \"Call\r\nnow\"");
    EXPECT_EQ(U(t.GetSummaryLine()), "09:05 (ежедневно)\tНапомнить: \"Call now\"\r\n");
    EXPECT_EQ(U(t.GetHintText()), "09:05 (ежедневно) Напомнить: \"Call now\"");
    // 9:05 is still ahead of the 8:00 clock, so the next time is today.
    EXPECT_EQ(U(t.NextTimeText()), "сегодня, 09:05");

    t.recurring = 1;
    // Kind 1 is Sunday; from Monday 6 May the next one is 12 May.
    EXPECT_EQ(U(t.RecurrenceShortText()), "09:05  (вс.)");
    EXPECT_EQ(U(t.RecurrenceText()), "По воскресеньям в 09:05  ");
    EXPECT_EQ(U(t.NextTimeText()), "12-05-2024 (воскресенье), 09:05");

    t.recurring = kWeekDays;
    t.mon = t.wed = true;
    EXPECT_EQ(U(t.RecurrenceShortText()), "09:05  (пн, ср)");
    EXPECT_EQ(U(t.RecurrenceText()), "По пн, ср в 09:05  ");

    t.recurring = kMonthDays;
    t.mdays = Days2({1, 2, 3, 10});
    EXPECT_EQ(U(t.RecurrenceText()), "По числам: 1-3,10 в 09:05  ");

    t.recurring = kOnce;
    t.modification = At(2024, 5, 1, 9, 5);
    t.action = kRunProgram;
    // The action text "100%s" comes out unchanged in the description. 1 May is before the clock,
    // so the once task has no next time.
    t.actiontext = "100%s";
    EXPECT_EQ(U(t.RecurrenceShortText()), "09:05  (01.05.2024)");
    EXPECT_EQ(U(t.RecurrenceText()), "01.05.2024 в 09:05  ");
    EXPECT_EQ(U(t.ActionDescription()), "Запустить: 100%s");
    EXPECT_EQ(U(t.NextTimeText()), "(никогда)");
    t.paused = true;
    // A paused task shows a different text from one that has no next time.
    EXPECT_EQ(U(t.NextTimeText()), "(неактивно)");

    t.recurring = kYearDays;
    t.modification = Time(9, 5);
    YearDayFlags all{};
    // Twenty year days, 15 apart, make text too long for one line. RecurrenceText wraps it into
    // tab-indented lines of at most 60 characters plus the trailing time part, which ends the last
    // line.
    for (int d = 1; d <= 20; ++d) all[d * 15] = true;
    t.ydays = EncodeYearDays(all);
    const StringList lines = SetText(t.RecurrenceText());
    ASSERT_GT(lines.size(), 2u);
    for (const auto& line : lines) {
        EXPECT_EQ(line[0], '\t');
        EXPECT_LE(line.size(), 60u + std::string(" в 09:05  ").size());
    }
    EXPECT_TRUE(lines.back().ends_with(W(" в 09:05  "))) << U(lines.back());

    // An action value that is not known gives an empty description.
    t.action = 5;
    EXPECT_EQ(t.ActionDescription(), "");
}

TEST(Reminder, StateImageIndex) {
    ClockAt clock(At(2024, 5, 6, 8, 0));
    const struct {
        std::int32_t action;
        bool paused;
        bool active;
        TDateTime snooze;
        int image;
    } cases[] = {
        {kRunProgram, true, true, 0, 8},  {kRunProgram, false, true, 0, 2},
        {kRunProgram, false, false, 0, 3}, {kShowMessage, true, true, 0, 7},
        {kShowMessage, false, false, 0, 1}, {kShowMessage, false, true, Time(23, 0), 6},
        {kShowMessage, false, true, 0, 0},
    };
    for (const auto& c : cases) {
        TReminderRecord t;
        t.action = c.action;
        t.paused = c.paused;
        // Active cases use a daily 9:00 task, which is ahead of the 8:00 clock; inactive ones use
        // a once task in 2020 that has already passed.
        t.recurring = c.active ? kDaily : kOnce;
        t.modification = c.active ? Time(9, 0) : At(2020, 1, 1);
        t.snooze_time = c.snooze;
        EXPECT_EQ(t.GetStateImageIndex(), c.image) << c.action << c.paused << c.active;
    }
}
