#pragma once
// The desktop of the next main window's tray feature as fakes: a recording
// tray host (of the given kind), a recording hot-key grab and a clock the
// test sets.  The window owns the fakes; the defaults come back at the end.
#include <cstdint>
#include <memory>

#include "app/tray_commands.h"

namespace kvtest {

template <typename TrayBackend = kv::FakeTrayBackend>
struct FakeDesktopOf {
    TrayBackend* tray = nullptr;
    kv::FakeHotKeyBackend* hotKey = nullptr;
    int64_t now = 0;
    bool trayHost = true;
    bool doubleClicks = true;

    FakeDesktopOf() {
        kv::TrayDesktop& d = kv::TrayDesktopForNewWindows();
        d.trayBackend = [this] {
            auto b = std::make_unique<TrayBackend>();
            b->available = trayHost;
            b->doubleClicks = doubleClicks;
            tray = b.get();
            return b;
        };
        d.hotKeyBackend = [this] {
            auto b = std::make_unique<kv::FakeHotKeyBackend>();
            hotKey = b.get();
            return b;
        };
        d.clockMs = [this] { return now; };
    }
    ~FakeDesktopOf() { kv::TrayDesktopForNewWindows() = kv::TrayDesktop{}; }
    FakeDesktopOf(const FakeDesktopOf&) = delete;
    FakeDesktopOf& operator=(const FakeDesktopOf&) = delete;
};

using FakeDesktop = FakeDesktopOf<>;

}  // namespace kvtest
