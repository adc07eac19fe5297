/*
 * Tests the task-editing logic. NewTaskDraft seeds a TaskDraft from a moment, and the time field's
 * "HH:MM" text is normalised, stepped and converted to a fraction of a day. DraftToReminder and
 * ReminderToDraft move a draft to and from a TReminderRecord, touching only the day set of the
 * draft's kind. Further cases cover the OK check for day sets, captions for chosen days, keys in
 * the year list, the sound history and program quoting.
 */
#include <gtest/gtest.h>

#include "core/task_draft.h"
#include "support/cp1251.h"
#include "support/date_at.h"

using namespace kv;
using kvtest::At;
using kvtest::U;
using kvtest::W;

namespace {

}  // namespace

TEST(TaskDraft, NewTaskIsFiveMinutesAheadAsATimeOfDay) {
    // Adding five minutes to 23:57 crosses midnight: the time is 00:02, kept as a fraction below
    // 1.0, and the date stays 10 March.
    const TaskDraft draft = NewTaskDraft(At(2024, 3, 10, 23, 57));
    EXPECT_EQ(TimeFieldText(draft.time), "00:02");
    EXPECT_LT(draft.time, 1.0);
    EXPECT_EQ(draft.date, EncodeDate(2024, 3, 10));
    EXPECT_EQ(draft.kind, kDaily);
}

TEST(TaskDraft, NormaliserTable) {
    struct Case {
        const char* text;
        int caret;
        const char* expect;
        TimePart part;
        bool beep;
    } cases[] = {
        {"25:10", 0, "00:10", TimePart::Hours, true},
        {"07:75", 4, "07:00", TimePart::Minutes, true},
        {"7", 1, "07:00", TimePart::Hours, false},
        {"", 0, "00:00", TimePart::Hours, false},
        {"7:5", 3, "07:05", TimePart::Minutes, false},
        {"1_:3_", 2, "01:03", TimePart::Hours, false},
        {"ab:cd", 0, "00:00", TimePart::Hours, false},   // not a number: quietly 0
        {"-3:10", 0, "00:10", TimePart::Hours, true},     // pasted sign: out of range
        {"99999999999:5", 0, "00:05", TimePart::Hours, true},
        {"23:59", 5, "23:59", TimePart::Minutes, false},
        {"12:30:45", 0, "12:00", TimePart::Hours, false},  // the minutes "30:45" are no number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // beep is only an out flag, so it is reset before each call.
        bool beep = false;
        const TimeField f = NormaliseTimeText(c.text, c.caret, beep);
        EXPECT_EQ(f.text, c.expect);
        EXPECT_EQ(f.selected, c.part);
        EXPECT_EQ(beep, c.beep);
    }
}

TEST(TaskDraft, SteppingWrapsWithinThePartWithoutCarry) {
    struct Case {
        const char* text;
        TimePart part;
        int delta;
        const char* expect;
    } cases[] = {
        {"23:15", TimePart::Hours, +1, "00:15"},
        {"00:15", TimePart::Hours, -1, "23:15"},
        {"10:00", TimePart::Minutes, -1, "10:59"},
        {"10:59", TimePart::Minutes, +1, "10:00"},
        {"25:30", TimePart::Minutes, +1, "00:31"},  // normalised around the step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TimeField f = StepTimeField({c.text, c.part}, c.delta);
        EXPECT_EQ(f.text, c.expect);
        EXPECT_EQ(f.selected, c.part);
    }
    EXPECT_DOUBLE_EQ(TimeFieldValue("07:45"), EncodeTime(7, 45, 0, 0));
    // Hours out of range count as 0 here too, so "31:45" equals 00:45.
    EXPECT_DOUBLE_EQ(TimeFieldValue("31:45"), EncodeTime(0, 45, 0, 0));
}

TEST(TaskDraft, DraftToReminderByKindAndAction) {
    TReminderRecord task;
    // The record already holds sets for other kinds, so the test can show that they survive.
    task.mdays = "0102";
    task.ydays = "060";
    task.sun = true;

    TaskDraft d = NewTaskDraft(At(2024, 5, 1, 9, 0));
    d.time = EncodeTime(14, 30, 0, 0);
    d.date = EncodeDate(2025, 1, 2);

    // Kind 8 stores the date with the time.
    d.kind = kOnce;
    d.message = W("Позвонить");
    d.association = "K1";
    d.autodelete = true;
    DraftToReminder(d, task);
    // A once task stores date plus time: 2 January 2025 at 14:30.
    EXPECT_DOUBLE_EQ(task.modification, At(2025, 1, 2, 14, 30));
    EXPECT_EQ(task.action, kShowMessage);
    EXPECT_EQ(task.actiontext, W("Позвонить"));
    EXPECT_EQ(task.association, "K1");
    EXPECT_TRUE(task.autodelete);
    EXPECT_TRUE(task.handled);
    EXPECT_EQ(task.snooze_time, 0);
    // Other kinds' sets are left as they were.
    EXPECT_EQ(task.mdays, "0102");
    EXPECT_TRUE(task.sun);

    // A program task has no association and never deletes itself.
    d.kind = kMonthDays;
    // Day index 14 is stored as "15": month days are two-digit numbers counted from 1. A recurring
    // kind stores only the time of day in modification.
    d.month = {};
    d.month[14] = true;
    d.action = kRunProgram;
    d.program = "/bin/true";
    // A non-zero snooze shows that each save clears it again.
    task.snooze_time = 0.5;
    DraftToReminder(d, task);
    EXPECT_DOUBLE_EQ(task.modification, EncodeTime(14, 30, 0, 0));
    EXPECT_EQ(task.mdays, "15");
    EXPECT_EQ(task.action, kRunProgram);
    EXPECT_EQ(task.actiontext, "/bin/true");
    // The program action clears the association and autodelete even though the draft still has
    // autodelete set.
    EXPECT_EQ(task.association, "");
    EXPECT_FALSE(task.autodelete);
    EXPECT_EQ(task.snooze_time, 0);

    d.kind = kWeekDays;
    d.week = {false, true, false, true, false, false, false};
    DraftToReminder(d, task);
    EXPECT_EQ(task.WeekDays(), d.week);
    // Saving week days leaves the year-day string as it was.
    EXPECT_EQ(task.ydays, "060");

    d.kind = kYearDays;
    d.year = {};
    // Year days are three-digit numbers counted from 1: indices 59 and 365 give "060366". Index
    // 365 is 31 December, so the list holds 366 days.
    d.year[59] = d.year[365] = true;
    DraftToReminder(d, task);
    EXPECT_EQ(task.ydays, "060366");
}

TEST(TaskDraft, ReminderToDraftLoadsOnlyTheKindsSet) {
    TReminderRecord task;
    // Only the set of the record's kind is loaded: "001060" sets indices 0 and 59, while the "05"
    // month days are ignored.
    task.recurring = kYearDays;
    task.ydays = "001060";
    task.mdays = "05";
    task.modification = EncodeTime(8, 15, 0, 0);
    task.action = kRunProgram;
    task.actiontext = "prog --x";
    task.autodelete = true;  // meaningless for a program task
    task.group = W("Дом");
    TaskDraft d;
    ReminderToDraft(task, d);
    EXPECT_EQ(d.kind, kYearDays);
    EXPECT_TRUE(d.year[0] && d.year[59]);
    EXPECT_EQ(YearDaysCount(d.year), 2);
    EXPECT_EQ(MonthDaysCount(d.month), 0);
    EXPECT_EQ(d.program, "prog --x");
    // The message is left empty for a program action, and autodelete is dropped for one.
    EXPECT_EQ(d.message, "");
    EXPECT_FALSE(d.autodelete);
    EXPECT_EQ(d.group, W("Дом"));
    EXPECT_EQ(TimeFieldText(d.time), "08:15");

    // Round trip of a once task keeps its moment.
    task.recurring = kOnce;
    task.modification = At(2026, 12, 31, 23, 59);
    ReminderToDraft(task, d);
    TReminderRecord back;
    DraftToReminder(d, back);
    EXPECT_DOUBLE_EQ(back.modification, task.modification);
}

TEST(TaskDraft, OkNeedsAChosenDayForSetKinds) {
    TaskDraft d;
    // A fresh draft with every set empty passes for each kind from kDaily through kOnce. Only the
    // week, month and year kinds need a day chosen.
    for (int kind = kDaily; kind <= kOnce; ++kind) {
        d.kind = kind;
        EXPECT_TRUE(DraftDaySetChosen(d)) << kind;
    }
    d.kind = kWeekDays;
    EXPECT_FALSE(DraftDaySetChosen(d));
    d.week[6] = true;
    EXPECT_TRUE(DraftDaySetChosen(d));
    d.kind = kMonthDays;
    EXPECT_FALSE(DraftDaySetChosen(d));
    d.month[30] = true;
    EXPECT_TRUE(DraftDaySetChosen(d));
    d.kind = kYearDays;
    EXPECT_FALSE(DraftDaySetChosen(d));
    d.year[365] = true;
    EXPECT_TRUE(DraftDaySetChosen(d));
}

TEST(TaskDraft, DayButtonCaptions) {
    EXPECT_EQ(U(WeekDaysCaption({})), "(нет)");
    // Index 0 of the week is Sunday, so flags 1 and 3 read Monday and Wednesday.
    EXPECT_EQ(U(WeekDaysCaption({false, true, false, true, false, false, false})), "пн, ср");
    MonthDayFlags m{};
    EXPECT_EQ(U(MonthDaysCaption(m)), "(нет)");
    m[0] = m[1] = m[2] = m[4] = true;
    // Consecutive month days collapse into ranges: indices 0–2 and 4 give "1-3,5".
    EXPECT_EQ(MonthDaysCaption(m), "1-3,5");

    // Up to four year days are listed in full with no hint. From five on, the caption shows the
    // first five and "...", and the hint lists every day, one per CRLF line.
    struct Case {
        int days;
        const char* caption;
        const char* hint;
    } cases[] = {
        {0, "(нет)", ""},
        {4, "01-Январь,02-Январь,03-Январь,04-Январь", ""},
        {5, "01-Январь,02-Январь,03-Январь,04-Январь,05-Январь...",
         "01-января \r\n02-января \r\n03-января \r\n04-января \r\n05-января"},
        {7, "01-Январь,02-Январь,03-Январь,04-Январь,05-Январь...",
         "01-января \r\n02-января \r\n03-января \r\n04-января \r\n05-января \r\n06-января \r\n07-января"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        YearDayFlags y{};
        for (int i = 0; i < c.days; ++i) y[i] = true;
        std::string caption, hint;
        YearDaysCaption(y, caption, hint);
        EXPECT_EQ(U(caption), c.caption);
        EXPECT_EQ(U(hint), c.hint);
    }
}

TEST(TaskDraft, YearListMonthKeys) {
    // MonthDayToDayOfYear counts from 1, while list indices count from 0.
    const int feb15 = MonthDayToDayOfYear(2, 15) - 1;
    const int mar1 = MonthDayToDayOfYear(3, 1) - 1;
    EXPECT_EQ(YearListNextMonth(feb15), mar1);
    EXPECT_EQ(YearListPrevMonth(mar1), MonthDayToDayOfYear(2, 1) - 1);
    // From inside a month, the previous-month key goes to that month's first day. Only from a
    // first day does it go back a month.
    EXPECT_EQ(YearListPrevMonth(mar1 + 5), mar1);  // within a month: to its first day
    EXPECT_EQ(YearListPrevMonth(0), 365);          // 1 January to 31 December
    EXPECT_EQ(YearListNextMonth(365), 0);          // December to 1 January
    EXPECT_EQ(YearListNextMonth(MonthDayToDayOfYear(12, 1) - 1), 0);
    // 29 February has an index of its own and steps forward to 1 March.
    EXPECT_EQ(YearListNextMonth(MonthDayToDayOfYear(2, 29) - 1), mar1);

    struct Case {
        const char* key;
        YearListKey kind;
    } keys[] = {
        {".", YearListKey::NextMonth}, {">", YearListKey::NextMonth}, {"f", YearListKey::NextMonth},
        {"n", YearListKey::NextMonth}, {"ю", YearListKey::NextMonth}, {",", YearListKey::PrevMonth},
        {"<", YearListKey::PrevMonth}, {"b", YearListKey::PrevMonth}, {"p", YearListKey::PrevMonth},
        {"б", YearListKey::PrevMonth}, {"C", YearListKey::Clear},     {"c", YearListKey::Clear},
        {"С", YearListKey::Clear},     {"с", YearListKey::Clear},     {"Ю", YearListKey::None},
        {"x", YearListKey::None},      {"N", YearListKey::None},
    };
    for (const Case& c : keys) {
        SCOPED_TRACE(c.key);
        // Each key is a single byte after conversion. Upper- and lower-case Latin and Cyrillic "с"
        // all clear, but upper-case "N" and "Ю" do nothing.
        EXPECT_EQ(ClassifyYearListKey(static_cast<unsigned char>(W(c.key)[0])), c.kind);
    }
}

TEST(TaskDraft, SoundHistoryAndProgramQuoting) {
    std::vector<std::string> items = {"a.wav", W("Звон.wav"), "b.wav"};
    // Matching ignores case, Cyrillic included: the new spelling replaces "Звон.wav" and moves to
    // the front, with no duplicate left.
    PushSoundHistory(items, W("звон.WAV"));
    EXPECT_EQ(items, (std::vector<std::string>{W("звон.WAV"), "a.wav", "b.wav"}));
    PushSoundHistory(items, "c.wav");
    EXPECT_EQ(items.front(), "c.wav");
    EXPECT_EQ(items.size(), 4u);

    EXPECT_EQ(QuoteProgramPath("/usr/bin/x"), "/usr/bin/x");
    // Only a path containing a space is wrapped in quotes.
    EXPECT_EQ(QuoteProgramPath("/opt/my app/run"), "\"/opt/my app/run\"");
}
