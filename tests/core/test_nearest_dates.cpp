// The nearest-dates lists: which events each view shows, the navigator's
// steps, the texts over the list and the orders.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/event_date.h"
#include "core/nearest_dates.h"
#include "core/records.h"
#include "support/cp1251.h"

using namespace kv;
using kvtest::W;

namespace {

TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

std::string Stored(int y, int m, int d, int mode, int before, const std::string& description) {
    TEventDate e;
    e.date = D(y, m, d);
    e.SetRemindMode(static_cast<std::uint8_t>(mode));
    e.SetDaysBefore(static_cast<std::uint8_t>(before));
    e.description = description;
    return e.SaveToString();
}

TAddressRecord* AddContact(TAddressList& list, const std::string& name, StringList dates) {
    auto contact = std::make_unique<TAddressRecord>();
    contact->fio = name;
    contact->dates = std::move(dates);
    return list.Add(std::move(contact));
}

std::vector<std::string> Descriptions(const std::vector<NearestDateRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.description);
    return out;
}

}  // namespace

TEST(NearestDates, DayViewListsEventsInsideTheirWarningWindow) {
    TAddressList contacts;
    AddContact(contacts, "A", {Stored(1980, 6, 10, 2, 3, "june10")});
    AddContact(contacts, "B", {Stored(2024, 6, 8, 1, 0, "once8")});
    struct Case {
        TDateTime base;
        std::vector<std::string> descriptions;
        std::vector<int> days;
    } cases[] = {
        {D(2024, 6, 6), {}, {}},                             // one day before the window opens
        {D(2024, 6, 7), {"june10"}, {3}},                     // the window's first day
        {D(2024, 6, 8), {"june10", "once8"}, {2, 0}},         // days before 0: the day itself only
        {D(2024, 6, 10), {"june10"}, {0}},                    // the day of the anniversary
        {D(2024, 6, 11), {}, {}},                             // passed: next year's is far off
        {D(2023, 6, 8), {"june10"}, {2}},                     // a single date comes only once
    };
    for (const Case& c : cases) {
        const auto rows = CollectNearestDates(contacts, DatesView::Day, c.base + 0.75);
        EXPECT_EQ(Descriptions(rows), c.descriptions) << DateToStr(c.base);
        std::vector<int> days;
        for (const auto& r : rows) days.push_back(r.days);
        EXPECT_EQ(days, c.days) << DateToStr(c.base);
    }
}

TEST(NearestDates, RowsCarryTheContactTheEventsOwnDateAndInOtherViewsTheDaysBefore) {
    TAddressList contacts;
    const TAddressRecord* anna = AddContact(contacts, "Anna", {Stored(1980, 6, 10, 2, 5, "birthday")});
    // A damaged item does not hide the readable ones after it.
    const TAddressRecord* boris =
        AddContact(contacts, "Boris", {"1980\t99\t1\t2\t0\tbad", Stored(1990, 6, 20, 2, 0, "wedding")});
    AddContact(contacts, "Vera", {Stored(1990, 6, 20, 0, 0, "no reminding")});

    const auto rows = CollectNearestDates(contacts, DatesView::Month, D(2024, 6, 1));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].contact, anna);
    EXPECT_EQ(rows[0].date, D(1980, 6, 10));
    EXPECT_EQ(rows[0].days, 5);
    EXPECT_EQ(rows[1].contact, boris);
    EXPECT_EQ(rows[1].description, "wedding");
    EXPECT_EQ(rows[1].days, 0);
    EXPECT_TRUE(CollectNearestDates(contacts, DatesView::Month, D(2024, 7, 1)).empty());
}

TEST(NearestDates, WeeksAcrossNewYearListDecemberFirst) {
    TAddressList contacts;
    AddContact(contacts, "A", {Stored(1970, 1, 2, 2, 0, "jan2"), Stored(1975, 12, 30, 2, 0, "dec30"),
                               Stored(1977, 1, 6, 2, 0, "jan6")});
    struct Case {
        TDateTime base;
        DatesPeriod week;
        std::vector<std::string> ordered;
    } cases[] = {
        // Week 53 of 2020 by the day count, not week 1: the December dates
        // must still come first.
        {D(2020, 12, 30), {D(2020, 12, 28), D(2021, 1, 3)}, {"dec30", "jan2"}},
        {D(2021, 1, 2), {D(2020, 12, 28), D(2021, 1, 3)}, {"dec30", "jan2"}},
        {D(2024, 12, 30), {D(2024, 12, 30), D(2025, 1, 5)}, {"dec30", "jan2"}},
        {D(2025, 1, 5), {D(2024, 12, 30), D(2025, 1, 5)}, {"dec30", "jan2"}},
        // 1 January on a Monday: no December in the week at all.
        {D(2024, 1, 3), {D(2024, 1, 1), D(2024, 1, 7)}, {"jan2", "jan6"}},
    };
    for (const Case& c : cases) {
        const DatesPeriod week = ViewPeriod(DatesView::Week, c.base);
        EXPECT_EQ(week.from, c.week.from) << DateToStr(c.base);
        EXPECT_EQ(week.to, c.week.to) << DateToStr(c.base);
        auto rows = CollectNearestDates(contacts, DatesView::Week, c.base);
        std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
            return DefaultOrderKey(a.date, DatesView::Week, c.base) < DefaultOrderKey(b.date, DatesView::Week, c.base);
        });
        EXPECT_EQ(Descriptions(rows), c.ordered) << DateToStr(c.base);
    }
    // Outside such a week, and in the month view, December is month 12.
    EXPECT_EQ(DefaultOrderKey(D(1975, 12, 30), DatesView::Week, D(2024, 12, 25)), 1230);
    EXPECT_EQ(DefaultOrderKey(D(1975, 12, 30), DatesView::Month, D(2024, 12, 31)), 1230);
    EXPECT_EQ(DefaultOrderKey(D(1970, 1, 2), DatesView::Week, D(2020, 12, 30)), 102);
}

TEST(NearestDates, NavigatorSteps) {
    struct Case {
        DatesView view;
        TDateTime from;
        int direction;
        TDateTime to;
    } cases[] = {
        {DatesView::Day, D(2024, 12, 31), 1, D(2025, 1, 1)},
        {DatesView::Day, D(2024, 3, 1), -1, D(2024, 2, 29)},
        {DatesView::Week, D(2024, 12, 30), 1, D(2025, 1, 6)},
        {DatesView::Week, D(2024, 1, 3), -1, D(2023, 12, 27)},
        {DatesView::Month, D(2023, 1, 31), 1, D(2023, 2, 28)},
        {DatesView::Month, D(2024, 1, 31), 1, D(2024, 2, 29)},
        {DatesView::Month, D(2024, 3, 31), -1, D(2024, 2, 29)},
        {DatesView::Month, D(2024, 12, 15), 1, D(2025, 1, 15)},
        {DatesView::Month, D(2025, 1, 15), -1, D(2024, 12, 15)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepBaseDate(c.view, c.from + 0.5, c.direction), c.to)
            << int(c.view) << " " << DateToStr(c.from) << " " << c.direction;
}

TEST(NearestDates, StoredModeOutsideTheThreeViewsIsTheDayView) {
    EXPECT_EQ(DatesViewFromSetting(0), DatesView::Day);
    EXPECT_EQ(DatesViewFromSetting(1), DatesView::Week);
    EXPECT_EQ(DatesViewFromSetting(2), DatesView::Month);
    for (int other : {7, -1, 3, 255}) EXPECT_EQ(DatesViewFromSetting(other), DatesView::Day) << other;
}

TEST(NearestDates, InfoLineAndPrintTitles) {
    EXPECT_EQ(DatesInfoText(DatesView::Day, D(2020, 12, 30)), "");
    EXPECT_EQ(DatesInfoText(DatesView::Week, D(2020, 12, 30)), W("неделя 53 (28.12.2020-03.01.2021)"));
    EXPECT_EQ(DatesInfoText(DatesView::Week, D(2024, 1, 3)), W("неделя 1 (01.01.2024-07.01.2024)"));
    // The month in the nominative, as a heading reads.
    EXPECT_EQ(DatesInfoText(DatesView::Month, D(2024, 5, 17)), W("Май, 2024"));
    EXPECT_EQ(DatesPrintTitle(DatesView::Day, D(2024, 5, 17) + 0.3), W("Ближайшие даты по состоянию на: 17.05.2024"));
    EXPECT_EQ(DatesPrintTitle(DatesView::Week, D(2024, 1, 3)), W("Даты за неделю: неделя 1 (01.01.2024-07.01.2024)"));
    EXPECT_EQ(DatesPrintTitle(DatesView::Month, D(2024, 3, 1)), W("Даты за месяц: Март, 2024"));
}

TEST(NearestDates, DateColumnOrdersByAnniversaryNearnessOrByFullDate) {
    const TDateTime now = D(2024, 6, 15) + 0.5;
    struct Case {
        TDateTime date;
        int distance;
    } cases[] = {
        {D(1990, 6, 15), 0},
        {D(1980, 6, 10), 5},
        {D(1999, 1, 2), 165},    // this year's, long past, is nearer than the next
        {D(1999, 12, 31), 167},  // last year's is nearer than the coming one
    };
    for (const Case& c : cases) EXPECT_EQ(AnniversaryDistance(c.date, now), c.distance) << DateToStr(c.date);

    // 29 February in a year without it is taken as 28 February.
    EXPECT_EQ(AnniversaryDistance(D(1980, 2, 29), D(2023, 3, 1)), 1);
    EXPECT_EQ(AnniversaryDistance(D(1980, 2, 29), D(2024, 3, 1)), 1);
    EXPECT_EQ(AnniversaryDistance(D(1980, 2, 29), D(2023, 2, 28)), 0);

    // The older date with the nearer anniversary comes first by nearness,
    // last by full date.
    EXPECT_LT(CompareEventDates(D(1950, 6, 16), D(2000, 6, 25), false, now), 0);
    EXPECT_GT(CompareEventDates(D(2000, 6, 16), D(1950, 6, 25), true, now), 0);
    EXPECT_EQ(CompareEventDates(D(2000, 6, 16), D(2000, 6, 16) + 0.7, true, now), 0);
}
