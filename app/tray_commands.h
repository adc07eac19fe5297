#pragma once
// What stands for the desktop when the main window makes its tray feature:
// the tray host, the hot key's grab and a millisecond clock.  Tests hand
// fakes to the window they make.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/hot_key.h"
#include "platform/tray_icon.h"

namespace kv {

struct TrayDesktop {
    std::function<std::unique_ptr<ITrayBackend>()> trayBackend = CreateSystemTrayBackend;
    std::function<std::unique_ptr<IHotKeyBackend>()> hotKeyBackend = CreateSystemHotKeyBackend;
    // Monotonic milliseconds.
    std::function<int64_t()> clockMs;
};

}  // namespace kv
