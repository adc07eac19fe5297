#pragma once
// A contact's event date as its list stores it: the date, how it repeats,
// the days of warning before it and a description in Windows-1251.
#include <cstdint>
#include <string>

#include "core/datetime.h"
#include "core/event_date.h"

namespace kvtest {

inline std::string StoredEventDate(int y, int m, int d, int mode, int daysBefore, const std::string& description) {
    kv::TEventDate e;
    e.date = kv::EncodeDate(y, m, d);
    e.SetRemindMode(static_cast<std::uint8_t>(mode));
    e.SetDaysBefore(static_cast<std::uint8_t>(daysBefore));
    e.description = description;
    return e.SaveToString();
}

}  // namespace kvtest
