#pragma once
// What the nearest-dates window lists and in which order: the contacts'
// dated events near a base date, seen by day (inside each event's warning
// window), by week (Monday to Sunday) or by month, the navigator's steps and
// the texts above and over the list.
#include <cstdint>
#include <string>
#include <vector>

#include "core/datetime.h"

namespace kv {

class TAddressList;
class TAddressRecord;

enum class DatesView : std::uint8_t { Day = 0, Week = 1, Month = 2 };

// The stored "NearestDates"/"Mode": 0, 1, 2; anything else is the day view.
DatesView DatesViewFromSetting(int value);

struct DatesPeriod {
    TDateTime from = 0;
    TDateTime to = 0;
};
// The week (Monday to Sunday) or the month holding the base date; the day
// view has no period of its own (each event brings its window): [base, base].
DatesPeriod ViewPeriod(DatesView view, TDateTime base);

struct NearestDateRow {
    const TAddressRecord* contact = nullptr;  // not owned
    TDateTime date = 0;                       // the event's own date
    std::string description;
    // Day view: days left to the next occurrence; other views: the event's
    // days before.
    int days = 0;
};

// The rows for the view, contacts in list order and each contact's events
// in their order.  An event item that cannot be read is passed over: one
// damaged import must not hide everyone else's dates.
std::vector<NearestDateRow> CollectNearestDates(const TAddressList& contacts, DatesView view, TDateTime base);

// The navigator's step: a day, a week, or a month with the day cut to the
// length of the target month.  direction is -1 or +1.
TDateTime StepBaseDate(DatesView view, TDateTime base, int direction);

// The line over the list: empty in the day view, "неделя N (пн-вс)" in the
// week view, "Январь, 2024" in the month view.
std::string DatesInfoText(DatesView view, TDateTime base);
// Title of the printed list.
std::string DatesPrintTitle(DatesView view, TDateTime base);

// The list's own order: month x 100 + day of the event's date.  In the week
// view, when the shown week holds a 1 January, December dates count as month
// 0 so that they come first.
int DefaultOrderKey(TDateTime event_date, DatesView view, TDateTime base);

// Days between now and the nearest of the date's anniversaries in the
// previous, current and next year (29 February as 28 February in years
// without it).
int AnniversaryDistance(TDateTime event_date, TDateTime now);
// The date column's comparison, negative when a comes first: with full_dates
// by the dates themselves, else by the nearness of their anniversaries to now.
int CompareEventDates(TDateTime a, TDateTime b, bool full_dates, TDateTime now);

}  // namespace kv
