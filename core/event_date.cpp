/*
 * Holds one dated event of a contact, reads and writes its TAB-separated stored form, and works
 * out when it next falls, whether a warning is due and whether it falls in a date range. The
 * setters keep the pair consistent: mode 0 forces days-before to 0. The occurrence queries branch
 * on the mode and treat any mode but once and yearly as never occurring. Free calendar helpers
 * below do the date arithmetic.
 */
#include "core/event_date.h"

#include <cmath>

#include "core/format.h"
#include "kv_strings.h"

namespace kv {

EInvalidEventDate::EInvalidEventDate() : Exception(LoadStr(Str::DateInvalidData)) {}

void TEventDate::SetRemindMode(std::uint8_t mode) {
    remind_mode_ = mode;
    if (mode == kNoRemind) days_before_ = 0;
}

void TEventDate::SetDaysBefore(std::uint8_t days) {
    // Reads the current mode, so the mode must be set first.
    days_before_ = remind_mode_ == kNoRemind ? 0 : days;
}

std::string TEventDate::SaveToString() const {
    int y, m, d;
    DecodeDate(date, y, m, d);
    // The description goes last and as it is, matching the loader's reading of everything after
    // the fifth TAB.
    return Format("%d\t%d\t%d\t%d\t%d\t%s",
                  {y, m, d, int(remind_mode_), int(days_before_), description});
}

void TEventDate::LoadFromString(std::string_view stored) {
    int numbers[5];
    for (int& n : numbers) {
        const auto tab = stored.find('\t');
        const std::string_view token = stored.substr(0, tab);
        // All five numbers are required; only the last may end the text.
        if (tab == std::string_view::npos && &n != &numbers[4]) throw EInvalidEventDate();
        if (!TryStrToInt(token, n)) throw EInvalidEventDate();
        // With no TAB after the fifth number the description becomes empty.
        stored = tab == std::string_view::npos ? std::string_view{} : stored.substr(tab + 1);
    }
    TDateTime parsed;
    if (!TryEncodeDate(numbers[0], numbers[1], numbers[2], parsed)) throw EInvalidEventDate();
    // Both are bytes in memory; a wider number would wrap into another meaning.
    if (numbers[3] < 0 || numbers[3] > 255 || numbers[4] < 0 || numbers[4] > 255)
        throw EInvalidEventDate();
    // Nothing is assigned until every check has passed. Mode goes before days, or SetDaysBefore
    // would see the old mode and could zero the loaded days.
    date = parsed;
    SetRemindMode(static_cast<std::uint8_t>(numbers[3]));
    SetDaysBefore(static_cast<std::uint8_t>(numbers[4]));
    description = std::string(stored);
}

namespace {

// The event's month and day with 29 February read as 28 February.
void AnniversaryMonthDay(TDateTime date, int& month, int& day) {
    int y;
    DecodeDate(date, y, month, day);
    if (month == 2 && day == 29) day = 28;
}

}  // namespace

TDateTime TEventDate::NextDate() const {
    const TDateTime today = Date();
    switch (remind_mode_) {
        case kRemindOnce:
            return DateOf(date) >= today ? DateOf(date) : kNoDate;
        case kRemindYearly: {
            int m, d;
            AnniversaryMonthDay(date, m, d);
            const int year = YearOf(today);
            const TDateTime thisYear = EncodeDate(year, m, d);
            // On the day itself this year's date is returned; only a later today moves it to next
            // year.
            return today > thisYear ? EncodeDate(year + 1, m, d) : thisYear;
        }
        default:
            return kNoDate;
    }
}

bool TEventDate::DaysToNextOccurrence(int& days, TDateTime today) const {
    today = DateOf(today);
    TDateTime next;
    switch (remind_mode_) {
        case kRemindOnce:
            next = DateOf(date);
            // A past single date gives false and leaves days unset.
            if (today > next) return false;
            break;
        case kRemindYearly: {
            int m, d, ty, tm, td;
            AnniversaryMonthDay(date, m, d);
            DecodeDate(today, ty, tm, td);
            // Month and day compare as month*100+day: today 20 December (1220) against a 5 January
            // event (105) picks next year; 15 March (315) against 10 May (510) keeps this year.
            next = EncodeDate(tm * 100 + td <= m * 100 + d ? ty : ty + 1, m, d);
            break;
        }
        default:
            return false;
    }
    // Dates count days, so the difference is rounded to whole days; an event today gives 0 and is
    // always inside the window.
    days = static_cast<int>(std::lround(next - today));
    return days <= days_before_;
}

bool TEventDate::OccursInPeriod(TDateTime from, TDateTime to) const {
    switch (remind_mode_) {
        case kRemindOnce:
            return from <= DateOf(date) && DateOf(date) <= to;
        case kRemindYearly: {
            int y, m, d;
            DecodeDate(date, y, m, d);
            const TDateTime a = EncodeDateSafe(YearOf(from), m, d);
            const TDateTime b = EncodeDateSafe(YearOf(to), m, d);
            return (from <= a && a <= to) || (from <= b && b <= to);
        }
        default:
            return false;
    }
}

int YearOf(TDateTime date) {
    int y, m, d;
    DecodeDate(date, y, m, d);
    return y;
}

int DayOfYear(TDateTime date) {
    // The time of day is dropped first, so 1 January gives 0 + 1 = 1.
    return static_cast<int>(DateOf(date) - EncodeDate(YearOf(date), 1, 1)) + 1;
}

int DayOfYearToday() { return DayOfYear(Date()); }

int WeekOfYear(TDateTime date) { return DayOfYear(date) / 7 + 1; }

int DayOfWeekMonday(TDateTime date) {
    const int dow = DayOfWeek(date);  // 1 Sunday
    // DayOfWeek 1 (Sunday) gives 7, 2 (Monday) gives 1.
    return dow == 1 ? 7 : dow - 1;
}

TDateTime IncDate(int days, int months, int years, TDateTime date) {
    int y, m, d;
    DecodeDate(date, y, m, d);
    // Whole years of months go to the year, the rest to the month: March minus 14 months gives
    // year - 1 and month 1; November plus 3 wraps to February of the next year.
    y += years + months / 12;
    m += months % 12;
    if (m > 12) {
        m -= 12;
        ++y;
    } else if (m < 1) {
        m += 12;
        --y;
    }
    // 31 January plus one month is cut to the last day of February.
    if (d > DaysInMonth(y, m)) d = DaysInMonth(y, m);
    return EncodeDate(y, m, d) + days + TimeOf(date);
}

TDateTime AddMonths(TDateTime date, int months) { return IncDate(0, months, 0, date); }

TDateTime StartOfMonth(TDateTime date) {
    int y, m, d;
    DecodeDate(date, y, m, d);
    return EncodeDate(y, m, 1);
}

TDateTime EndOfMonth(TDateTime date) {
    int y, m, d;
    DecodeDate(date, y, m, d);
    return EncodeDate(y, m, DaysInMonth(y, m));
}

// A Wednesday (3) steps back 2 days to its Monday.
TDateTime StartOfWeek(TDateTime date) { return DateOf(date) - (DayOfWeekMonday(date) - 1); }

TDateTime EndOfWeek(TDateTime date) { return StartOfWeek(date) + 6; }

TDateTime EncodeDateSafe(int year, int month, int day) {
    if (month == 2 && day == 29 && !IsLeapYear(year)) day = 28;
    return EncodeDate(year, month, day);
}

}  // namespace kv
