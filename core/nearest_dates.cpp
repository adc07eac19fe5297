/*
 * Builds the nearest-dates rows by parsing every stored event string of every contact and keeping
 * the ones the view admits. The navigator steps, header texts and sort keys come from the same
 * view period, and only the date part of a base date is ever used.
 */
#include "core/nearest_dates.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/event_date.h"
#include "core/format.h"
#include "core/records.h"
#include "kv_strings.h"

namespace kv {

DatesView DatesViewFromSetting(int value) {
    switch (value) {
        case 1: return DatesView::Week;
        case 2: return DatesView::Month;
        default: return DatesView::Day;
    }
}

DatesPeriod ViewPeriod(DatesView view, TDateTime base) {
    base = DateOf(base);
    switch (view) {
        case DatesView::Week: return {StartOfWeek(base), EndOfWeek(base)};
        case DatesView::Month: return {StartOfMonth(base), EndOfMonth(base)};
        case DatesView::Day: break;
    }
    return {base, base};
}

std::vector<NearestDateRow> CollectNearestDates(const TAddressList& contacts, DatesView view, TDateTime base) {
    base = DateOf(base);
    const DatesPeriod period = ViewPeriod(view, base);
    std::vector<NearestDateRow> rows;
    for (std::size_t i = 0; i < contacts.Count(); ++i) {
        const TAddressRecord* contact = contacts[i];
        for (std::string_view stored : contact->dates) {
            TEventDate event;
            try {
                event.LoadFromString(stored);
            } catch (const EInvalidEventDate&) {
                continue;
            }
            int days = 0;
            if (view == DatesView::Day) {
                // In the day view the event decides from the base date whether it is near and how
                // many days remain, and the period, [base, base], goes unused.
                if (!event.DaysToNextOccurrence(days, base)) continue;
            } else {
                if (!event.OccursInPeriod(period.from, period.to)) continue;
                // The week and month views keep any event that occurs in the period and show its
                // own DaysBefore value instead of a distance.
                days = event.DaysBefore();
            }
            rows.push_back({contact, DateOf(event.date), event.description, days});
        }
    }
    return rows;
}

TDateTime StepBaseDate(DatesView view, TDateTime base, int direction) {
    base = DateOf(base);
    switch (view) {
        case DatesView::Week: return base + 7 * direction;
        // The day is cut to the target month's length, so the 31st stepped forward into a 30-day
        // month lands on the 30th.
        case DatesView::Month: return AddMonths(base, direction);
        case DatesView::Day: break;
    }
    return base + direction;
}

std::string DatesInfoText(DatesView view, TDateTime base) {
    const DatesPeriod period = ViewPeriod(view, base);
    switch (view) {
        case DatesView::Week:
            return Format(LoadStr(Str::NdWeekInfo),
                          {WeekOfYear(DateOf(base)), DateToStr(period.from), DateToStr(period.to)});
        case DatesView::Month: return FormatDateTime(LoadStr(Str::NdMonthInfoFormat), period.from);
        case DatesView::Day: break;
    }
    return {};
}

std::string DatesPrintTitle(DatesView view, TDateTime base) {
    switch (view) {
        case DatesView::Week: return LoadStr(Str::NdWeekTitle) + DatesInfoText(view, base);
        case DatesView::Month: return LoadStr(Str::NdMonthTitle) + DatesInfoText(view, base);
        case DatesView::Day: break;
    }
    return LoadStr(Str::NdDayTitle) + DateToStr(DateOf(base));
}

int DefaultOrderKey(TDateTime event_date, DatesView view, TDateTime base) {
    int year = 0, month = 0, day = 0;
    DecodeDate(event_date, year, month, day);
    if (view == DatesView::Week && month == 12) {
        // A week that holds a 1 January runs from late December into
        // January; its December days come first.
        const DatesPeriod week = ViewPeriod(view, base);
        // The week crosses New Year or starts on 1 January. Only the event's month and day count,
        // so in a week from late December a December 30 event keys 0 * 100 + 30 = 30, below any
        // January key of 101 or more.
        if (YearOf(week.from) != YearOf(week.to) || DayOfYear(week.from) == 1) month = 0;
    }
    return month * 100 + day;
}

int AnniversaryDistance(TDateTime event_date, TDateTime now) {
    int year = 0, month = 0, day = 0;
    DecodeDate(event_date, year, month, day);
    const TDateTime today = DateOf(now);
    const int this_year = YearOf(today);
    int best = -1;
    for (int y : {this_year, this_year + 1, this_year - 1}) {
        // The distance ignores direction. An event on 2 January seen on 30 December of a 365-day
        // year is 362 days back this year but 3 ahead next year, so the result is 3.
        const int distance = static_cast<int>(std::lround(std::fabs(EncodeDateSafe(y, month, day) - today)));
        if (best < 0 || distance < best) best = distance;
    }
    return best;
}

int CompareEventDates(TDateTime a, TDateTime b, bool full_dates, TDateTime now) {
    // Full dates compare as whole-day differences; otherwise the event whose nearest anniversary,
    // past or future, lies closer to now comes first.
    if (full_dates) return static_cast<int>(std::lround(DateOf(a) - DateOf(b)));
    return AnniversaryDistance(a, now) - AnniversaryDistance(b, now);
}

}  // namespace kv
