#pragma once
// What the task editor edits: a plain copy of one task's schedule, action,
// sound and group, with the rules the editor applies to it (the time text,
// OK enabling, the day-button captions, the year list's month keys, the
// sound-file history).  The editor window only shows a draft and reads it
// back; storing it into a task is DraftToReminder.
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime.h"
#include "core/reminder.h"

namespace kv {

struct TaskDraft {
    TDateTime time = 0;        // time of day
    TDateTime date = 0;        // the day of a kind-8 task
    int kind = kDaily;
    int action = kShowMessage;
    std::string message;       // action 0
    std::string program;       // action 1: a command line
    // Key of the associated contact or memo; set only when the record exists.
    std::string association;
    bool playsound = false;
    std::string soundfile;
    bool autodelete = false;
    std::string group;
    WeekDayFlags week{};
    MonthDayFlags month{};
    YearDayFlags year{};
};

// A new task: five minutes from now (time of day only, so 23:57 gives
// 00:02), dated today, daily, showing a message.
TaskDraft NewTaskDraft(TDateTime now);

// The task into the draft.  The association is left to the caller, which
// must look the record up first.
void ReminderToDraft(const TReminderRecord& task, TaskDraft& draft);
// The draft into the task: handled set, snooze cleared; the day set of the
// draft's kind replaces the task's (the other kinds' sets stay); a program
// task has no association and never deletes itself.
void DraftToReminder(const TaskDraft& draft, TReminderRecord& task);

// OK is offered unless a set-based kind has an empty set.
bool DraftDaySetChosen(const TaskDraft& draft);

// ---- the time field: "hh:mm", one of the two parts selected

enum class TimePart { Hours, Minutes };

struct TimeField {
    std::string text;          // always "%.2d:%.2d" after Normalise
    TimePart selected = TimePart::Hours;
};

// Reads the text cut at the first ':': a part that is not a number counts
// as 0; an hour outside 0..23 or a minute outside 0..59 becomes 0 and sets
// beep.  The caret position picks the selected part (3 and beyond: minutes).
TimeField NormaliseTimeText(std::string_view text, int caret, bool& beep);
// One step of the selected part, wrapping within it (no carry).
TimeField StepTimeField(const TimeField& field, int delta);
// The time of day the text stands for (normalised first).
TDateTime TimeFieldValue(std::string_view text);
std::string TimeFieldText(TDateTime time);

// ---- day buttons

std::string WeekDaysCaption(const WeekDayFlags& flags);
std::string MonthDaysCaption(const MonthDayFlags& flags);
// Five or more days show the first five and "..."; the hint then lists all
// of them one per line (genitive month names); otherwise it is empty.
void YearDaysCaption(const YearDayFlags& flags, std::string& caption, std::string& hint);

// ---- the year list (366 items, index 0 = 1 January)

enum class YearListKey { None, NextMonth, PrevMonth, Clear };
// The key's character in Windows-1251.
YearListKey ClassifyYearListKey(unsigned char c);
// First item of the next month (December to 1 January).
int YearListNextMonth(int index);
// First item of the month holding the day before (1 January to 31 December).
int YearListPrevMonth(int index);

// ---- history

// The text put first, its earlier copy (compared without regard to case)
// removed.
void PushSoundHistory(std::vector<std::string>& items, const std::string& text);

// A chosen program path goes into the command line quoted when it holds a
// blank.
std::string QuoteProgramPath(const std::string& path);

}  // namespace kv
