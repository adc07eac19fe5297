#pragma once
// The beep of the dialing and link commands when there is nothing they can
// do.  Each object that beeps holds its own, so a test can count them.
#include <functional>

namespace kv {

using Beeper = std::function<void()>;

// The desktop's alert sound.
void DesktopBeep();

}  // namespace kv
