#include "core/column_room.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kv {

namespace {

long long Sum(const std::vector<int>& v) { return std::accumulate(v.begin(), v.end(), 0LL); }

// Widths between `low` and `high` that add up to `room` (which lies between
// their sums): every column as near to one common width as its bounds
// allow.  A column whose upper bound lies below that width keeps it whole;
// the widest give way first.
//
// The common width is the largest whole one whose widths do not exceed the
// room; the units still left go one each to the columns at that width, from
// the left, so a wider room never narrows a column.
std::vector<int> Level(const std::vector<int>& low, const std::vector<int>& high, long long room) {
    const std::size_t n = low.size();
    const auto sumAt = [&](int level) {
        long long sum = 0;
        for (std::size_t i = 0; i < n; ++i) sum += std::clamp(level, low[i], high[i]);
        return sum;
    };
    int level = 0;
    for (int top = *std::max_element(high.begin(), high.end()); level < top;) {
        const int mid = level + (top - level + 1) / 2;
        if (sumAt(mid) <= room) level = mid;
        else top = mid - 1;
    }
    std::vector<int> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = std::clamp(level, low[i], high[i]);
    long long left = room - Sum(out);
    for (std::size_t i = 0; i < n && left > 0; ++i)
        if (low[i] <= level && level < high[i]) {
            ++out[i];
            --left;
        }
    return out;
}

// Widths between `low` and `high` that add up to `room`, each as near to
// one common multiple of its `weight` as those bounds allow: the columns
// grow together, in proportion to their weights.
//
// In whole units, a column's (k+1)-th unit comes when the multiple reaches
// (k+1) / weight; the units go out in that order, so a wider room never
// narrows a column.
std::vector<int> FillInProportion(const std::vector<int>& weight, const std::vector<int>& low,
                                  const std::vector<int>& high, long long room) {
    const std::size_t n = weight.size();
    const auto at = [&](double part) {
        std::vector<int> out(n);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = std::clamp(static_cast<int>(std::min(std::floor(part * weight[i]), 2e9)), low[i], high[i]);
        return out;
    };
    // The largest multiple whose whole units do not exceed the room.
    double lo = 0, hi = 1;
    while (Sum(at(hi)) < room && hi < 1e12) hi *= 2;
    for (int step = 0; step < 100; ++step) {
        const double mid = (lo + hi) / 2;
        (Sum(at(mid)) <= room ? lo : hi) = mid;
    }
    // A little below it, so no unit of a tie is judged by rounding.
    std::vector<int> out = at(lo * (1 - 1e-9));
    // The units left, each to the column whose next unit comes first (the
    // first such column on a tie), compared in whole numbers.
    for (long long left = room - Sum(out); left > 0; --left) {
        std::size_t next = n;
        for (std::size_t i = 0; i < n; ++i) {
            if (out[i] >= high[i] || weight[i] <= 0) continue;
            if (next == n || static_cast<long long>(out[i] + 1) * weight[next] <
                                 static_cast<long long>(out[next] + 1) * weight[i])
                next = i;
        }
        if (next == n) break;
        ++out[next];
    }
    return out;
}

}  // namespace

std::vector<int> ShareColumnRoom(const std::vector<ColumnNeed>& columns, int room, SpareRoom spare) {
    const std::size_t n = columns.size();
    if (n == 0) return {};
    room = std::max(room, 0);
    std::vector<int> whole(n), values(n), words(n), least(n);
    for (std::size_t i = 0; i < n; ++i) {
        const ColumnNeed& c = columns[i];
        whole[i] = std::max({c.values, c.caption, 0});
        least[i] = std::clamp(c.least, 0, whole[i]);
        values[i] = std::max(c.values, least[i]);
        words[i] = std::clamp(c.word, least[i], values[i]);
    }
    const long long needed = Sum(whole);
    if (needed <= room) {
        if (spare == SpareRoom::ToLast) whole.back() += static_cast<int>(room - needed);
        if (spare == SpareRoom::Spread && needed > 0) {
            // Each widened in proportion to what it needs, none beyond the room.
            std::vector<int> most(n);
            for (std::size_t i = 0; i < n; ++i) most[i] = whole[i] > 0 ? room : 0;
            return FillInProportion(whole, whole, most, room);
        }
        return whole;
    }
    if (Sum(values) <= room) return Level(values, whole, room);
    if (Sum(words) <= room) return Level(words, values, room);
    if (Sum(least) <= room) return Level(least, words, room);
    return least;
}

}  // namespace kv
