#pragma once
// The default beep of the dialing and history windows.  Tests count beeps by
// installing a hook in place of the sound.
#include <functional>

namespace kv {

void CommBeep();
// Replaces the sound with `hook`; an empty hook puts the sound back.
void SetCommBeepHook(std::function<void()> hook);

}  // namespace kv
