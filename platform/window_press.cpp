/*
 * Reports mouse-button presses on the program's windows as the X connection delivers them.
 * WatchWindowPresses builds an XcbPressWatch only on X11 with an xcb connection, and otherwise a
 * bare WindowPressWatch that watches nothing. The watch looks up the input extension's opcode once
 * and installs itself as an application-wide native event filter. For each core or extension press
 * it maps the X window to its top-level QWindow and calls the callback. Presses are reported only
 * while the returned object lives.
 */
#include "platform/window_press.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <xcb/xcb.h>

namespace kv {

namespace {

// Qt takes the pointer through the input extension where the server has
// it; its device events come as generic events, the window at offset 24.
constexpr uint16_t kXiButtonPress = 4;
constexpr size_t kXiEventWindowOffset = 24;

class XcbPressWatch : public WindowPressWatch, public QAbstractNativeEventFilter {
public:
    XcbPressWatch(xcb_connection_t* c, std::function<void(QWindow*)> pressed) : pressed_(std::move(pressed)) {
        const char name[] = "XInputExtension";
        auto cookie = xcb_query_extension(c, sizeof name - 1, name);
        if (xcb_query_extension_reply_t* reply = xcb_query_extension_reply(c, cookie, nullptr)) {
            // Left at 0 when the extension is absent or the query fails; 0 turns off the
            // generic-event branch below.
            if (reply->present) xiOpcode_ = reply->major_opcode;
            std::free(reply);
        }
        qApp->installNativeEventFilter(this);
    }
    ~XcbPressWatch() override {
        // The application may already be gone when the watch is destroyed.
        if (qApp) qApp->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // Clearing the high bit lets presses sent through SendEvent match as well.
        const uint8_t kind = event->response_type & ~0x80;
        xcb_window_t window = 0;
        if (kind == XCB_BUTTON_PRESS) {
            window = reinterpret_cast<xcb_button_press_event_t*>(event)->event;
        } else if (kind == XCB_GE_GENERIC && xiOpcode_) {
            auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
            if (generic->extension != xiOpcode_ || generic->event_type != kXiButtonPress) return false;
            std::memcpy(&window, reinterpret_cast<const char*>(event) + kXiEventWindowOffset, sizeof window);
        } else {
            return false;
        }
        if (QWindow* top = TopLevelOf(window)) pressed_(top);
        // Never consumes the event, so Qt handles it as it would without the filter.
        return false;
    }

private:
    // Only windows that already have their X window are looked at: asking
    // another for its id would make one.
    static QWindow* TopLevelOf(xcb_window_t id) {
        for (QWindow* w : QGuiApplication::allWindows()) {
            if (!w->handle() || w->winId() != id) continue;
            while (w->parent()) w = w->parent();
            return w;
        }
        return nullptr;
    }

    std::function<void(QWindow*)> pressed_;
    uint8_t xiOpcode_ = 0;
};

}  // namespace

std::unique_ptr<WindowPressWatch> WatchWindowPresses(std::function<void(QWindow*)> pressed) {
    if (auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        if (xcb_connection_t* c = x11->connection()) return std::make_unique<XcbPressWatch>(c, std::move(pressed));
    return std::make_unique<WindowPressWatch>();
}

}  // namespace kv
