#pragma once
// Tasks: a message or a program start at a time of day on the days the
// schedule kind selects.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "core/task_effects.h"

namespace kv {

// Schedule kinds (`recurring`).  1..7 are weekly on one day, 1 = Sunday.
enum TaskKind : std::int32_t {
    kDaily = 0,
    kWeeklySunday = 1,
    kWeeklySaturday = 7,
    kOnce = 8,
    kWeekDays = 9,
    kMonthDays = 10,
    kYearDays = 11,
};

enum TaskAction : std::int32_t { kShowMessage = 0, kRunProgram = 1 };

// Who fired a task: the user or the timer.
enum TaskTrigger : int { kTriggerUser = 0, kTriggerTimer = 1 };

using WeekDayFlags = std::array<bool, 7>;     // Sunday first
using MonthDayFlags = std::array<bool, 31>;   // days 1..31
using YearDayFlags = std::array<bool, 366>;   // days 1..366 of 2004's numbering

class TReminderRecord : public TAbstractRecord {
public:
    TReminderRecord() = default;

    bool fired = false;           // not stored: fired in the current due minute
    bool pending_delete = false;  // not stored: acknowledged, to be removed
    std::string actiontext;       // the message or the command line
    // Kind 8: the full date and time; other kinds: the time of day only.
    TDateTime modification = 0;
    TDateTime snooze_time = 0;    // not stored: a time of day to remind again, 0 none
    std::int32_t action = kShowMessage;
    bool paused = false;
    bool autodelete = false;      // message tasks only
    std::string association;      // record key of a contact or memo
    bool playsound = false;
    bool handled = false;         // not stored
    std::int32_t recurring = kDaily;
    std::string soundfile;        // empty: a beep
    bool sun = false, mon = false, tue = false, wed = false, thu = false, fri = false, sat = false;
    std::string mdays;            // "%.2d" per chosen day
    std::string ydays;            // "%.3d" per chosen day
    std::string group;

    bool Matches(std::string_view term, bool all_fields, SearchMatcherFn match) const override;
    void LoadFromStream(TMemoryStream& stream, int version) override;
    void SaveToStream(TMemoryStream& stream) const override;
    // Copies every stored field and fired; snooze_time becomes 0.
    void Assign(const TAbstractRecord& source) override;
    std::string GetHintText() const override;

    WeekDayFlags WeekDays() const;
    void SetWeekDays(const WeekDayFlags& flags);

    // Whether the kind selects that date (kind 8: the date of modification).
    bool IsDueOnDay(TDateTime date) const;
    TDateTime NextOccurrence() const;  // kNoDate when never
    bool IsActive() const { return NextOccurrence() != kNoDate; }
    // The timer's test of the minute of `now` (read once for the whole list:
    // the clock and the time zone are not cheap to ask a hundred thousand
    // times); fires the task once per minute through `effects`.
    bool CheckDueNow(ITaskEffects& effects, TDateTime now);
    // The user's run of a task listed as missed.  When the task is also due
    // in the minute of `now`, that one run serves both: a task the timer has
    // already run this minute is not run again (false), and once run here
    // the timer leaves it for the rest of the minute.
    bool RunMissed(ITaskEffects& effects, TDateTime now);
    // Whether an occurrence fell strictly between the two moments.
    bool WasDueBetween(TDateTime from, TDateTime to) const;
    // Carries the task out through `effects`; false when the program could
    // not be started.
    bool FireReminder(ITaskEffects& effects, int trigger, TDateTime when);
    void MarkForDeletion() { pending_delete = true; }

    std::string RecurrenceShortText() const;
    std::string RecurrenceText() const;
    std::string ActionDescription() const;
    std::string NextTimeText() const;
    std::string GetSummaryLine() const;
    int GetStateImageIndex() const;
    std::string GetSoundFileText() const;

private:
    // The timer's test: due in the minute of `now` (snoozing included).
    bool DueInMinuteOf(TDateTime now) const;
};

// Leap-year day numbering: days as in 2004, so 29 February is always 60.
void DayOfYearToMonthDay(int day_of_year, int& month, int& day);
int MonthDayToDayOfYear(int month, int day);

std::string EncodeMonthDays(const MonthDayFlags& flags);
MonthDayFlags DecodeMonthDays(std::string_view text);
std::string EncodeYearDays(const YearDayFlags& flags);
YearDayFlags DecodeYearDays(std::string_view text);
int WeekDaysCount(const WeekDayFlags& flags);
int MonthDaysCount(const MonthDayFlags& flags);
int YearDaysCount(const YearDayFlags& flags);

std::string WeekDaysToText(const WeekDayFlags& flags);       // "пн, ср"
std::string MonthDaysToText(const MonthDayFlags& flags);     // "1-3,5"
std::string YearDayToText(int day_of_year, bool genitive);   // "05-января"
std::string YearDaysToText(const YearDayFlags& flags, int max_count, bool genitive);

// A command line as program and argument list: the program is the text up to
// the first blank, or the quoted text when it begins with a double quote; the
// rest splits at blanks, double quotes grouping.
void SplitTaskCommand(std::string_view command, std::string& program, std::vector<std::string>& args);

}  // namespace kv
