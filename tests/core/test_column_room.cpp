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
    const Case cases[] = {
        {"no columns", {}, 500, SpareRoom::ToLast, {}},
        {"all fit: the rest stays", {{100, 40}, {50, 80}}, 300, SpareRoom::Left, {100, 80}},
        {"all fit: the last takes the rest", {{100, 40}, {50, 80}}, 300, SpareRoom::ToLast, {100, 200}},
        {"all fit: widened in proportion", {{100, 40}, {50, 80}}, 360, SpareRoom::Spread, {200, 160}},
        {"exactly", {{100, 40}, {50, 80}}, 180, SpareRoom::ToLast, {100, 80}},
        // A date under a wide caption, a column with nothing in it.
        {"captions give way before any value", {{100, 100}, {50, 150}}, 200, SpareRoom::ToLast, {100, 100}},
        {"captions give way in proportion to their need",
         {{60, 120}, {60, 240}, {100, 0}},
         340,
         SpareRoom::Left,
         {80, 160, 100}},
        {"values give way in proportion to their need", {{300}, {100}, {200}}, 300, SpareRoom::ToLast, {150, 50, 100}},
        // A name beside two dates under captions wider than their values:
        // the dates' captions are shortened and all three cut alike.
        {"a name keeps its share beside dates",
         {{300, 40}, {80, 120}, {80, 130}},
         300,
         SpareRoom::ToLast,
         {196, 52, 52}},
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
        {"not even the least fits", {{400, 0, 300, 300}, {200, 0, 100, 100}}, 200, SpareRoom::ToLast, {150, 50}},
        {"one column, cut", {{500, 100, 50}}, 300, SpareRoom::ToLast, {300}},
        {"one column, the rest", {{500, 100, 50}}, 600, SpareRoom::ToLast, {600}},
        {"no room", {{100}, {50}}, 0, SpareRoom::ToLast, {0, 0}},
        {"less than no room", {{100}, {50}}, -20, SpareRoom::Spread, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShareColumnRoom(c.columns, c.room, c.spare), c.widths);
    }
}

// A contact list of eight columns: long names, phones, addresses, a column
// with nothing in it and two dates under captions wider than their values.
// At every width from none to more than all need, the widths add up to the
// room (no sideways scrolling) and grow with it; captions are shortened
// before values are cut, values before words; and no column keeps a larger
// part of what it needs than another that is cut, unless it is held at
// its least (its value, word or letter); words are cut to one width.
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
    std::vector<int> none(n, 0), level(n, *std::max_element(words.begin(), words.end()));
    std::vector<int> before(n, 0);
    for (int room = 0; room <= Sum(whole) + 40; ++room) {
        SCOPED_TRACE(room);
        const std::vector<int> w = ShareColumnRoom(columns, room, SpareRoom::Left);
        ASSERT_EQ(w.size(), n);
        EXPECT_EQ(Sum(w), std::min(room, Sum(whole)));
        // What each column is measured against, and its bounds, by how much fits.
        const auto& [need, low, high] = Sum(values) <= room  ? std::tie(whole, values, whole)
                                        : Sum(words) <= room ? std::tie(values, words, values)
                                        : Sum(least) <= room ? std::tie(level, least, words)
                                                             : std::tie(least, none, least);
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
                    EXPECT_LE(double(w[i] - 1) / need[i], double(w[j] + 1) / need[j]) << "beside " << j;
                }
            }
        }
        before = w;
    }
}
