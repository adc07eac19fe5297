/*
 * Moves a task's fields into an editable draft and back, and holds the editor's rules for the time
 * text, the day captions, the year-list keys and the sound history. Every time helper parses
 * through SplitTimeText, which cuts at the first ':' and reads each part with ReadTimePart, so
 * normalising, stepping and reading the value treat bad input alike. Year-list navigation works on
 * item indexes through the kMonthStart table, whose February has 29 items.
 */
#include "core/task_draft.h"

#include <algorithm>
#include <climits>

#include "core/format.h"
#include "core/text1251.h"
#include "kv_strings.h"

namespace kv {

TaskDraft NewTaskDraft(TDateTime now) {
    TaskDraft draft;
    // 300/86400 is five minutes as a fraction of a day, the unit of TDateTime.
    draft.time = TimeOf(now + 300.0 / 86400.0);
    draft.date = DateOf(now);
    return draft;
}

void ReminderToDraft(const TReminderRecord& task, TaskDraft& draft) {
    // Any action other than kRunProgram is read as a message, and actiontext goes to the matching
    // field.
    draft.action = task.action == kRunProgram ? kRunProgram : kShowMessage;
    (draft.action == kRunProgram ? draft.program : draft.message) = task.actiontext;
    draft.time = TimeOf(task.modification);
    draft.playsound = task.playsound;
    draft.soundfile = task.soundfile;
    draft.kind = task.recurring;
    // Only the day set of the task's kind is copied; the draft keeps its other sets as they were.
    switch (task.recurring) {
        case kOnce: draft.date = DateOf(task.modification); break;
        case kWeekDays: draft.week = task.WeekDays(); break;
        case kMonthDays: draft.month = DecodeMonthDays(task.mdays); break;
        case kYearDays: draft.year = DecodeYearDays(task.ydays); break;
        default: break;
    }
    draft.group = task.group;
    draft.autodelete = draft.action == kShowMessage && task.autodelete;
}

void DraftToReminder(const TaskDraft& draft, TReminderRecord& task) {
    task.handled = true;
    task.snooze_time = 0;
    // Every kind keeps only the time of day, except kOnce, which adds the date below.
    task.modification = TimeOf(draft.time);
    task.playsound = draft.playsound;
    task.soundfile = draft.soundfile;
    task.recurring = draft.kind;
    switch (draft.kind) {
        case kOnce: task.modification = DateOf(draft.date) + TimeOf(draft.time); break;
        case kWeekDays: task.SetWeekDays(draft.week); break;
        case kMonthDays: task.mdays = EncodeMonthDays(draft.month); break;
        case kYearDays: task.ydays = EncodeYearDays(draft.year); break;
        default: break;
    }
    if (draft.action == kRunProgram) {
        task.action = kRunProgram;
        task.actiontext = draft.program;
        task.association.clear();
    } else {
        task.action = kShowMessage;
        task.actiontext = draft.message;
        task.association = draft.association;
    }
    task.group = draft.group;
    task.autodelete = draft.action == kShowMessage && draft.autodelete;
}

bool DraftDaySetChosen(const TaskDraft& draft) {
    switch (draft.kind) {
        case kWeekDays: return WeekDaysCount(draft.week) > 0;
        case kMonthDays: return MonthDaysCount(draft.month) > 0;
        case kYearDays: return YearDaysCount(draft.year) > 0;
        // Kinds without a day set, such as kOnce and kDaily, always allow OK.
        default: return true;
    }
}

// ------------------------------------------------------------- time field

namespace {

// The mask's blanks are not part of the number.
std::string StripBlanks(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '_') out += c;
    return out;
}

// A part of the time text: not a number gives 0; a number outside
// 0..limit-1 gives 0 and a beep (a long run of digits included).
int ReadTimePart(std::string_view text, int limit, bool& beep) {
    const std::string s = StripBlanks(text);
    // With limit 24: "1_" reads 1, "99" and "-5" beep and give 0, and "ab" or a lone "-" gives 0
    // without a beep.
    std::size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    if (i == s.size()) return 0;
    long long value = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return 0;
        // Clamping at INT_MAX keeps a long run of digits from overflowing; the clamped value is
        // still outside the limit and beeps.
        value = std::min<long long>(value * 10 + (s[i] - '0'), INT_MAX);
    }
    if (s[0] == '-') value = -value;
    if (value < 0 || value >= limit) {
        // beep is only ever set here, never cleared, so callers start it at false.
        beep = true;
        return 0;
    }
    return static_cast<int>(value);
}

void SplitTimeText(std::string_view text, int& hours, int& minutes, bool& beep) {
    const std::size_t colon = text.find(':');
    hours = ReadTimePart(text.substr(0, colon), 24, beep);
    // Without a colon the whole text is the hour and the minute is 0.
    minutes = colon == std::string_view::npos ? 0 : ReadTimePart(text.substr(colon + 1), 60, beep);
}

std::string TimeText(int hours, int minutes) { return Format("%.2d:%.2d", {hours, minutes}); }

}  // namespace

TimeField NormaliseTimeText(std::string_view text, int caret, bool& beep) {
    int hours = 0, minutes = 0;
    SplitTimeText(text, hours, minutes, beep);
    // In "hh:mm" index 3 is the first minute digit, so a caret there or beyond selects minutes.
    return {TimeText(hours, minutes), caret >= 3 ? TimePart::Minutes : TimePart::Hours};
}

TimeField StepTimeField(const TimeField& field, int delta) {
    bool beep = false;
    int hours = 0, minutes = 0;
    SplitTimeText(field.text, hours, minutes, beep);
    // Adding the base again keeps negative steps in range: minute 0 stepped by -1 gives (-1 % 60 +
    // 60) % 60 = 59. The other part is left untouched.
    if (field.selected == TimePart::Minutes)
        minutes = ((minutes + delta) % 60 + 60) % 60;
    else
        hours = ((hours + delta) % 24 + 24) % 24;
    return {TimeText(hours, minutes), field.selected};
}

TDateTime TimeFieldValue(std::string_view text) {
    bool beep = false;
    int hours = 0, minutes = 0;
    SplitTimeText(text, hours, minutes, beep);
    // Seconds and milliseconds are always zero.
    return EncodeTime(hours, minutes, 0, 0);
}

std::string TimeFieldText(TDateTime time) {
    int h = 0, m = 0, s = 0, ms = 0;
    // Seconds and milliseconds are dropped.
    DecodeTime(time, h, m, s, ms);
    return TimeText(h, m);
}

// ------------------------------------------------------------ day buttons

std::string WeekDaysCaption(const WeekDayFlags& flags) {
    return WeekDaysCount(flags) ? WeekDaysToText(flags) : LoadStr(Str::TaskEdNoDays);
}

std::string MonthDaysCaption(const MonthDayFlags& flags) {
    return MonthDaysCount(flags) ? MonthDaysToText(flags) : LoadStr(Str::TaskEdNoDays);
}

void YearDaysCaption(const YearDayFlags& flags, std::string& caption, std::string& hint) {
    constexpr int kShown = 5;
    const int count = YearDaysCount(flags);
    hint.clear();
    if (count == 0) {
        caption = LoadStr(Str::TaskEdNoDays);
    } else if (count < kShown) {
        caption = YearDaysToText(flags, 0, false);
    } else {
        // Exactly five days already take the shortened caption with "..." and a hint.
        caption = YearDaysToText(flags, kShown, false) + "...";
        // The full list's commas become line breaks for the hint.
        hint = StringReplaceAll(YearDaysToText(flags, 0, true), ",", " \r\n");
    }
}

// -------------------------------------------------------------- year list

namespace {
// First item of each month in the 366-day list.
constexpr int kMonthStart[12] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
constexpr int kYearListSize = 366;

int MonthOfItem(int index) {
    // Index 59 (29 February) gives month 1 and index 60 gives month 2; indexes past 365 count as
    // December.
    int month = 0;
    while (month < 11 && kMonthStart[month + 1] <= index) ++month;
    return month;
}
}  // namespace

YearListKey ClassifyYearListKey(unsigned char c) {
    switch (c) {
        case '.': case '>': case 'f': case 'n': case 0xFE:  // ю
            return YearListKey::NextMonth;
        case ',': case '<': case 'b': case 'p': case 0xE1:  // б
            return YearListKey::PrevMonth;
        case 'C': case 'c': case 0xD1: case 0xF1:  // С с
            return YearListKey::Clear;
        default:
            return YearListKey::None;
    }
}

int YearListNextMonth(int index) {
    const int month = MonthOfItem(index);
    // December wraps to the first item; index 45 goes to 60.
    return month == 11 ? 0 : kMonthStart[month + 1];
}

int YearListPrevMonth(int index) {
    if (index <= 0) return kYearListSize - 1;
    // Looking at the day before makes a month's first item step back a whole month: 60 gives 31,
    // while 65 gives 60.
    return kMonthStart[MonthOfItem(index - 1)];
}

// ---------------------------------------------------------------- history

void PushSoundHistory(std::vector<std::string>& items, const std::string& text) {
    const auto same = std::find_if(items.begin(), items.end(),
                                   [&](const std::string& item) { return AnsiSameText(item, text); });
    // Only the first matching copy is removed before the text goes first.
    if (same != items.end()) items.erase(same);
    items.insert(items.begin(), text);
}

std::string QuoteProgramPath(const std::string& path) {
    return path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
}

}  // namespace kv
