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
    // value (a letter or two).
    int least = 0;
};

// Where the room left over goes when every column fits whole.
enum class SpareRoom { Left, ToLast, Spread };

// The widths of the columns for `room`.  A column needs its values and its
// caption whole.  When all of them fit, each gets what it needs, and the
// spare room stays, goes to the last column or widens each in proportion.
// When they do not, the room is shared by need, in this order:
//  - captions wider than their values are shortened first: every value
//    stays whole while the values alone fit;
//  - then values are cut, each column keeping the same part of what its
//    values need, but never less than its widest word;
//  - only when the words do not fit side by side are they cut, the widest
//    first, to one common width, each column keeping its least;
//  - and when not even that fits, each keeps the same part of its least.
// So no column keeps more than its contents need while another falls below
// its share, and the widths always add up to the room.
std::vector<int> ShareColumnRoom(const std::vector<ColumnNeed>& columns, int room, SpareRoom spare);

}  // namespace kv
