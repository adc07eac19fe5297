#pragma once
// The main window started on a data folder and shown, once the desktop has
// made it the active window.
#include <QAbstractEventDispatcher>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "app/main_data.h"
#include "app/main_window.h"

namespace kvtest {

// Null when the data was not accepted or the window never became active.
// `size`, when given, is the window's size before it shows.
inline std::unique_ptr<kv::TMainZtForm> StartedAndActive(const std::filesystem::path& folder,
                                                         kv::WindowEnvironment environment = {}, QSize size = {}) {
    auto w = std::make_unique<kv::TMainZtForm>(folder, kv::CreateMainData(), std::move(environment));
    if (!w->FormCreate()) return nullptr;
    if (size.isValid()) w->resize(size);
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get())) return nullptr;
    // The first activation queues the start-up checks, and they queue the
    // tray's sync that brings the window to the front.  They run before the
    // test acts: a window manager asked to minimise the window first would
    // have it restored by them.
    for (int round = 0; round < 1000; ++round)
        if (!QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents)) break;
    return w;
}

}  // namespace kvtest
