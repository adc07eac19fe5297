#pragma once
// A press of a mouse button on a window of the program, seen as the X
// server delivers it: Qt drops presses on a window a modal dialog blocks
// before any widget hears of them.
#include <QWindow>
#include <functional>
#include <memory>

namespace kv {

class WindowPressWatch {
public:
    virtual ~WindowPressWatch() = default;
};

// `pressed` gets the top-level window the press fell on.  Off X11 nothing
// is watched.
std::unique_ptr<WindowPressWatch> WatchWindowPresses(std::function<void(QWindow*)> pressed);

}  // namespace kv
