#pragma once
// The class library's date-time value: days since 1899-12-30 as a double,
// local time, the fraction being the time of day.  -1.0 means "no date".
#include <string>
#include <string_view>

#include "core/errors.h"

namespace kv {

using TDateTime = double;
inline constexpr TDateTime kNoDate = -1.0;

class EDateError : public Exception {
public:
    using Exception::Exception;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);

// Encode raises EDateError on an invalid date or time; Try* report false.
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& out);
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& msec);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime dt);
// Whole days (floor), and the time-of-day part.
TDateTime DateOf(TDateTime dt);
TDateTime TimeOf(TDateTime dt);
// Adds months, keeping the day when the month has it, else its last day.
TDateTime IncMonth(TDateTime dt, int months);

// The local clock.  Tests may fix it (SetClockOverride(kNoDate) restores it).
TDateTime Now();
TDateTime Date();
void SetClockOverride(TDateTime now);

// Conversions with the system clock.
TDateTime UnixToDateTime(long long seconds, int msec = 0);  // to local time
long long DateTimeToUnix(TDateTime dt);                       // from local time

// The locale formats stand at the Russian defaults.
inline constexpr const char* kShortDateFormat = "dd.mm.yyyy";
inline constexpr const char* kLongTimeFormat = "h:nn:ss";
inline constexpr const char* kShortTimeFormat = "h:nn";
inline constexpr char kDateSeparator = '.';
inline constexpr char kTimeSeparator = ':';

// Russian locale names, Windows-1251.  month 1..12, dow 1 (Sunday)..7.
const std::string& LongMonthName(int month);      // "Январь"
const std::string& GenitiveMonthName(int month);  // "января"
const std::string& ShortMonthName(int month);     // "янв"
const std::string& LongDayName(int dow);          // "воскресенье"
const std::string& ShortDayName(int dow);         // "Вс"

// The class library's pattern dialect: c d dd ddd dddd ddddd dddddd m mm mmm
// mmmm yy yyyy h hh n nn s ss z zzz t tt am/pm a/p / : "quoted" 'quoted'.
// "m"/"mm" right after "h"/"hh" mean minutes.  "mmmm" after a day in the same
// pattern gives the genitive month name ("12 декабря"), as the locale does.
std::string FormatDateTime(std::string_view pattern, TDateTime dt);
std::string DateToStr(TDateTime dt);      // short date
std::string TimeToStr(TDateTime dt);      // long time
std::string DateTimeToStr(TDateTime dt);  // short date, and long time when not midnight

// Lenient short-date parse: day, month, year in that order, separated by any
// of ". / - blank"; a two-digit year lands within 50 years of now; a missing
// year is this year.  A time "h:nn[:ss]" may follow (TryStrToDateTime).
bool TryStrToDate(std::string_view text, TDateTime& out);
bool TryStrToTime(std::string_view text, TDateTime& out);
bool TryStrToDateTime(std::string_view text, TDateTime& out);

}  // namespace kv
