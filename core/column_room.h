#pragma once
// How columns side by side share the room they have: the report lists on
// screen and the printed list work out their widths here, so both give way
// the same way.  Sizes are in the caller's units (pixels, device units).
#include <vector>

namespace kv {

struct ColumnNeed {
    // The widest value of the column's cells, with the cell's margins.
    int values = 0;
    // The caption shown whole, with the header's margins.
    int caption = 0;
    // The widest part of a value that should not be cut (a word of a value
    // that wraps, or a short value kept on one line): narrower, the column
    // breaks it.  0 for none.
    int word = 0;
    // The narrowest the column may be and still show something of each
    // value (a letter or two): no column is ever narrower, unless its
    // caption and values need less.
    int least = 0;
};

// Where the room left over goes when every column fits whole.
enum class SpareRoom { Left, ToLast, Spread };

// The widths of the columns for `room`.  A column needs its values and its
// caption whole.  When all of them fit, each gets what it needs, and the
// spare room stays, goes to the last column or widens each in proportion.
// When they do not, the columns give way in this order, each step only
// when the one before cannot make them fit:
//  - captions wider than their values are shortened, the widest first, to
//    one common width; every value stays whole;
//  - values are cut: the widest columns give way first, to one common
//    width, and a column whose values need no more than that keeps them
//    whole (one long name never takes the room from the phones beside it);
//    no column goes below its widest word;
//  - words are cut the same way, the widest first, to one common width,
//    none below its least.
// So no column keeps more than another while that other is cut, and the
// widths add up to the room, but for one case: the leasts are a floor (a
// word or value narrower than its least counts as the least), and when
// they do not fit side by side every column gets its least and the widths
// add up to more than the room (a list scrolls sideways).
// Where the units of a common width do not come out even, the columns to
// the left get the one more.
std::vector<int> ShareColumnRoom(const std::vector<ColumnNeed>& columns, int room, SpareRoom spare);

}  // namespace kv
