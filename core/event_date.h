#pragma once
// Dated events of a contact (birthdays, anniversaries, single dates) and the
// calendar routines that events, tasks and the start-up checks share.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/datetime.h"
#include "core/errors.h"

namespace kv {

// A stored event item that cannot be read ("Invalid data").
class EInvalidEventDate : public Exception {
public:
    EInvalidEventDate();
};

// One item of a contact's `dates` list.  Stored form:
//   year TAB month TAB day TAB remind-mode TAB days-before TAB description
// The description is everything after the fifth TAB and may hold TABs itself.
class TEventDate {
public:
    enum RemindMode : std::uint8_t { kNoRemind = 0, kRemindOnce = 1, kRemindYearly = 2 };

    TDateTime date = 0;  // only the date part counts
    std::string description;

    std::uint8_t RemindMode() const { return remind_mode_; }
    // Mode 0 also clears the days before.
    void SetRemindMode(std::uint8_t mode);
    std::uint8_t DaysBefore() const { return days_before_; }
    // Stays 0 while the remind mode is 0.
    void SetDaysBefore(std::uint8_t days);

    std::string SaveToString() const;
    // Raises EInvalidEventDate on a missing part, a non-number, a number out of
    // its byte range or an impossible date; the object is unchanged then.
    void LoadFromString(std::string_view stored);

    // The next occurrence on or after today, or kNoDate.  A 29 February
    // anniversary is always taken as 28 February here.
    TDateTime NextDate() const;
    // Whether the next occurrence lies within the warning window (DaysBefore
    // days) of today, and how many whole days away it is.
    bool DaysToNextOccurrence(int& days, TDateTime today) const;
    // Whether an occurrence falls in [from, to]; an anniversary is placed in
    // the years of both ends (29 February kept in leap years).
    bool OccursInPeriod(TDateTime from, TDateTime to) const;

private:
    std::uint8_t remind_mode_ = kNoRemind;
    std::uint8_t days_before_ = 0;
};

// Calendar routines.  Dates are TDateTime values.
int YearOf(TDateTime date);
int DayOfYear(TDateTime date);  // 1 January is 1
int DayOfYearToday();
int WeekOfYear(TDateTime date);        // DayOfYear div 7 + 1, not ISO weeks
int DayOfWeekMonday(TDateTime date);   // 1 Monday .. 7 Sunday
// Years and months first (day cut to the target month's length), then days;
// the time of day is kept.
TDateTime IncDate(int days, int months, int years, TDateTime date);
TDateTime AddMonths(TDateTime date, int months);
TDateTime StartOfMonth(TDateTime date);
TDateTime EndOfMonth(TDateTime date);
TDateTime StartOfWeek(TDateTime date);  // Monday
TDateTime EndOfWeek(TDateTime date);    // the Sunday after it
// 29 February of a year that has none becomes 28 February.
TDateTime EncodeDateSafe(int year, int month, int day);

}  // namespace kv
