// How columns share their room: worked out by hand for small tables, and
// the rules that hold at every width checked over a sweep of widths.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <tuple>

#include "core/column_room.h"

using namespace kv;

namespace {

int Sum(const std::vector<int>& v) { return std::accumulate(v.begin(), v.end(), 0); }

}  // namespace

TEST(ColumnRoom, WidthsForRoom) {
    struct Case {
        const char* what;
        std::vector<ColumnNeed> columns;  // values, caption, word, least
        int room;
        SpareRoom spare;
        std::vector<int> widths;
    };
    // A list's columns as the lists measure them: nothing kept whole below
    // the 30 pixels every list column keeps.
    const auto list = [](int values, int caption = 0) { return ColumnNeed{values, caption, 30, 30}; };
    const Case cases[] = {
        {"no columns", {}, 500, SpareRoom::ToLast, {}},
        {"all fit: the rest stays", {{100, 40}, {50, 80}}, 300, SpareRoom::Left, {100, 80}},
        {"all fit: the last takes the rest", {{100, 40}, {50, 80}}, 300, SpareRoom::ToLast, {100, 200}},
        {"all fit: widened in proportion", {{100, 40}, {50, 80}}, 360, SpareRoom::Spread, {200, 160}},
        {"exactly", {{100, 40}, {50, 80}}, 180, SpareRoom::ToLast, {100, 80}},
        // A date under a wide caption, a column with nothing in it.
        {"captions give way before any value", {{100, 100}, {50, 150}}, 200, SpareRoom::ToLast, {100, 100}},
        // 340 - 100 = 120 + 120: the longer caption is cut to the shorter.
        {"captions give way, the widest first, to one width",
         {{60, 120}, {60, 240}, {100, 0}},
         340,
         SpareRoom::Left,
         {120, 120, 100}},
        // 350 - 100 = 125 + 125.
        {"a value within the common width stays whole", {{300}, {100}, {200}}, 350, SpareRoom::ToLast, {125, 100, 125}},
        {"units that do not come out even go to the left", {{100}, {100}, {100}}, 100, SpareRoom::Left, {34, 33, 33}},
        // A name of 10,000 characters, a phone, an e-mail address and two
        // dates, in a list 1346 pixels wide: 1346 - 140 - 220 - 150 - 150
        // = 686 left for the name.
        {"a long name leaves phones and dates whole",
         {list(10000, 40), list(140, 70), list(220, 60), list(150, 120), list(150, 125)},
         1346,
         SpareRoom::ToLast,
         {686, 140, 220, 150, 150}},
        // And a long remark beside it: 1346 - 660 = 343 + 343.
        {"a long name and a long remark give way alike",
         {list(10000, 40), list(140, 70), list(220, 60), list(150, 120), list(150, 125), list(8000, 90)},
         1346,
         SpareRoom::ToLast,
         {343, 140, 220, 150, 150, 343}},
        // 780 / 5 = 156 holds the phone and the dates: 780 - 140 - 150 -
        // 150 = 340 = 170 + 170 for the name and the address.
        {"an equal share holds the phone and the dates",
         {list(10000, 40), list(140, 70), list(150, 120), list(150, 125), list(400, 50)},
         780,
         SpareRoom::ToLast,
         {170, 140, 150, 150, 170}},
        {"no column below its widest word",
         {{400, 0, 150}, {200, 0, 180}, {400, 0, 50}},
         500,
         SpareRoom::Spread,
         {160, 180, 160}},
        {"words too wide: the widest cut to one width",
         {{300, 0, 300, 40}, {100, 0, 100, 40}, {200, 0, 200, 40}},
         450,
         SpareRoom::Spread,
         {175, 100, 175}},
        {"a word far too wide: it is cut, small ones kept",
         {{40, 0, 40, 40}, {2000, 0, 2000, 40}, {40, 0, 40, 40}},
         600,
         SpareRoom::Spread,
         {40, 520, 40}},
        {"the leasts do not fit: each keeps its least, wider than the room",
         {list(400), list(140), list(150), list(150), list(400)},
         100,
         SpareRoom::ToLast,
         {30, 30, 30, 30, 30}},
        {"the leasts do not fit, words and values narrower than theirs",
         {{400, 0, 300, 300}, {200, 0, 100, 100}, {10, 20, 0, 30}},
         200,
         SpareRoom::ToLast,
         {300, 100, 20}},
        // What a column sized by hand to 900 pixels leaves the others in a
        // list 800 wide.
        {"less than no room: each keeps its least", {list(140, 70), list(220, 60)}, 800 - 900, SpareRoom::ToLast, {30, 30}},
        {"one column, cut", {{500, 100, 50}}, 300, SpareRoom::ToLast, {300}},
        {"one column, the rest", {{500, 100, 50}}, 600, SpareRoom::ToLast, {600}},
        {"no room and no least", {{100}, {50}}, 0, SpareRoom::ToLast, {0, 0}},
        {"less than no room and no least", {{100}, {50}}, -20, SpareRoom::Spread, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShareColumnRoom(c.columns, c.room, c.spare), c.widths);
    }
}

// A contact list of eight columns: long names, phones, addresses, a column
// with nothing in it and two dates under captions wider than their values.
// At every width from none to more than all need, the widths grow with the
// room and add up to it while the leasts fit, and are the leasts when they
// do not; captions are shortened before values are cut, values before
// words; and no column keeps more than another (but for a unit left over)
// while that other is cut, unless it is held at its floor.
TEST(ColumnRoom, RulesHoldAtEveryWidth) {
    const std::vector<ColumnNeed> columns = {
        {330, 60, 140, 30}, {130, 70, 80, 30}, {210, 60, 210, 30}, {240, 50, 240, 30},
        {260, 60, 90, 30},  {20, 90, 0, 0},    {80, 117, 70, 30},  {80, 127, 70, 30},
    };
    const std::size_t n = columns.size();
    std::vector<int> whole, values, words, least;
    for (const ColumnNeed& c : columns) {
        whole.push_back(std::max(c.values, c.caption));
        values.push_back(c.values);
        words.push_back(c.word);
        least.push_back(c.least);
    }
    std::vector<int> before(n, 0);
    for (int room = 0; room <= Sum(whole) + 40; ++room) {
        SCOPED_TRACE(room);
        const std::vector<int> w = ShareColumnRoom(columns, room, SpareRoom::Left);
        ASSERT_EQ(w.size(), n);
        if (room < Sum(least)) {
            EXPECT_EQ(w, least);
            continue;
        }
        EXPECT_EQ(Sum(w), std::min(room, Sum(whole)));
        // Each column's bounds, by how much fits.
        const auto& [low, high] = Sum(values) <= room  ? std::tie(values, whole)
                                  : Sum(words) <= room ? std::tie(words, values)
                                                       : std::tie(least, words);
        for (std::size_t i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            EXPECT_GE(w[i], before[i]);
            if (room >= Sum(whole)) {
                EXPECT_EQ(w[i], whole[i]);
                continue;
            }
            EXPECT_GE(w[i], low[i]);
            EXPECT_LE(w[i], high[i]);
            for (std::size_t j = 0; j < n; ++j) {
                if (w[i] > low[i] && w[j] < high[j]) {
                    EXPECT_LE(w[i], w[j] + 1) << "beside " << j;
                }
            }
        }
        before = w;
    }
}
