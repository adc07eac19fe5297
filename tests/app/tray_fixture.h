#pragma once
// A desktop of fakes for the main window's tray feature: a recording tray
// host (of the given kind), a recording hot-key grab and a clock the test
// sets.  The window it is handed to owns the fakes; the fixture notes them.
#include <cstdint>
#include <memory>

#include "app/main_window.h"
#include "app/tray_commands.h"

namespace kvtest {

template <typename TrayBackend = kv::FakeTrayBackend>
struct FakeDesktopOf {
    TrayBackend* tray = nullptr;
    kv::FakeHotKeyBackend* hotKey = nullptr;
    int64_t now = 0;
    bool trayHost = true;
    bool doubleClicks = true;

    FakeDesktopOf() = default;
    FakeDesktopOf(const FakeDesktopOf&) = delete;
    FakeDesktopOf& operator=(const FakeDesktopOf&) = delete;

    // For a window made after the fixture and gone before it.
    kv::TrayDesktop Desktop() {
        kv::TrayDesktop d;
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
        return d;
    }
    kv::WindowEnvironment Environment(kv::CommandLine commandLine = {}) {
        return {std::move(commandLine), Desktop()};
    }
};

using FakeDesktop = FakeDesktopOf<>;

}  // namespace kvtest
