#pragma once
// A moment of the program's calendar, written the way tests think of it.
#include "core/datetime.h"

namespace kvtest {

inline kv::TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return kv::EncodeDate(y, mo, d) + kv::EncodeTime(h, mi, s, 0);
}

}  // namespace kvtest
