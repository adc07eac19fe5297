#pragma once
// Holds the program's clock at one moment for the life of the object, so a
// failing assertion cannot leave the override behind for the next test.
#include "core/datetime.h"

namespace kvtest {

struct ClockAt {
    explicit ClockAt(kv::TDateTime at) { kv::SetClockOverride(at); }
    ~ClockAt() { kv::SetClockOverride(kv::kNoDate); }
    ClockAt(const ClockAt&) = delete;
    ClockAt& operator=(const ClockAt&) = delete;
};

}  // namespace kvtest
