/*
 * Turns the stored 16-bit shortcut into an X11 key symbol and modifier mask, and grabs that key on
 * the root window. A native event filter then calls onPressed for each matching press. TfisHotKey
 * sits above a backend: SetKey and SetEnabled go through Register and Unregister, which keep
 * registered_ in step so Ungrab runs only after a successful grab. Without an X11 connection, a
 * backend that refuses every grab is used. FakeHotKeyBackend records the calls for tests.
 */
#include "platform/hot_key.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace kv {

namespace {

// Shift, Ctrl and Alt are matched on a press; the lock bits are only added to the grabs.
constexpr int kShift = 0x2000, kCtrl = 0x4000, kAlt = 0x8000;
constexpr uint16_t kXShift = 1, kXLock = 2, kXControl = 4, kXAlt = 8, kXNumLock = 16;

// Key codes of the stored shortcuts and the X11 key symbols they name.
uint32_t KeySymOf(int code) {
    // Letters map to the lower-case symbol, e.g. 'K' (0x4B) gives 'k' (0x6B).
    if (code >= 'A' && code <= 'Z') return static_cast<uint32_t>(code - 'A' + 'a');
    if (code >= '0' && code <= '9') return static_cast<uint32_t>(code);
    // Contiguous ranges are mapped by offset, e.g. code 0x72 gives 0xffbe + 2, the third F key.
    if (code >= 0x70 && code <= 0x87) return 0xffbeu + static_cast<uint32_t>(code - 0x70);  // F1..F24
    if (code >= 0x60 && code <= 0x69) return 0xffb0u + static_cast<uint32_t>(code - 0x60);  // keypad digits
    static const std::pair<int, uint32_t> named[] = {
        {0x08, 0xff08}, {0x09, 0xff09}, {0x0D, 0xff0d}, {0x1B, 0xff1b}, {0x20, 0x0020}, {0x21, 0xff55},
        {0x22, 0xff56}, {0x23, 0xff57}, {0x24, 0xff50}, {0x25, 0xff51}, {0x26, 0xff52}, {0x27, 0xff53},
        {0x28, 0xff54}, {0x2D, 0xff63}, {0x2E, 0xffff}, {0x13, 0xff13}, {0x2C, 0xff61}, {0x91, 0xff14},
    };
    for (const auto& [vk, sym] : named)
        if (vk == code) return sym;
    // 0 means no symbol, which ShortCutToKeyGrab turns into none.
    return 0;
}

class XcbHotKeyBackend : public IHotKeyBackend, public QAbstractNativeEventFilter {
public:
    explicit XcbHotKeyBackend(xcb_connection_t* c) : c_(c) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        // The filter is installed at once, but presses are ignored until a grab succeeds.
        qApp->installNativeEventFilter(this);
    }
    ~XcbHotKeyBackend() override {
        Ungrab();
        if (qApp) qApp->removeNativeEventFilter(this);
    }

    bool Grab(const KeyGrab& key) override {
        // A new grab first releases the old one, so at most one combination is held.
        Ungrab();
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c_);
        xcb_keycode_t* codes = symbols ? xcb_key_symbols_get_keycode(symbols, key.keysym) : nullptr;
        // Only the first key code for the symbol is grabbed. The returned array is malloc'd and
        // must be freed.
        code_ = codes ? codes[0] : 0;
        std::free(codes);
        if (symbols) xcb_key_symbols_free(symbols);
        if (code_ == 0) return false;
        modifiers_ = key.modifiers;
        // CapsLock and NumLock must not stand in the way of the combination.
        for (uint16_t extra : {uint16_t(0), kXLock, kXNumLock, uint16_t(kXLock | kXNumLock)}) {
            auto cookie = xcb_grab_key_checked(c_, 1, root_, modifiers_ | extra, code_, XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t* error = xcb_request_check(c_, cookie)) {
                std::free(error);
                grabbed_ = true;  // lets Ungrab drop the grabs that did succeed
                Ungrab();
                return false;
            }
        }
        grabbed_ = true;
        return true;
    }

    void Ungrab() override {
        if (!grabbed_) return;
        grabbed_ = false;
        for (uint16_t extra : {uint16_t(0), kXLock, kXNumLock, uint16_t(kXLock | kXNumLock)})
            xcb_ungrab_key(c_, code_, root_, modifiers_ | extra);
        // xcb_ungrab_key is only queued; the flush sends it now.
        xcb_flush(c_);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (!grabbed_ || type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // Masking the high bit also accepts presses that another client sent.
        if ((event->response_type & ~0x80) != XCB_KEY_PRESS) return false;
        auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
        // Lock bits are dropped: Ctrl+Shift with NumLock on (4|1|16 = 21) gives 5, which matches
        // modifiers 5.
        const uint16_t held = press->state & (kXShift | kXControl | kXAlt);
        if (press->detail != code_ || held != modifiers_) return false;
        if (onPressed) onPressed();
        // Returning true keeps Qt from delivering the press as well.
        return true;
    }

private:
    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
    xcb_keycode_t code_ = 0;
    uint16_t modifiers_ = 0;
    bool grabbed_ = false;
};

class NoHotKeyBackend : public IHotKeyBackend {
public:
    bool Grab(const KeyGrab&) override { return false; }
    void Ungrab() override {}
};

}  // namespace

std::optional<KeyGrab> ShortCutToKeyGrab(int shortcut) {
    // Only the low byte names the key: 0x4041 (Ctrl+'A') gives symbol 'a' with modifiers 4.
    const uint32_t sym = KeySymOf(shortcut & 0xFF);
    if (shortcut == 0 || sym == 0) return std::nullopt;
    KeyGrab grab{sym, 0};
    if (shortcut & kShift) grab.modifiers |= kXShift;
    if (shortcut & kCtrl) grab.modifiers |= kXControl;
    if (shortcut & kAlt) grab.modifiers |= kXAlt;
    return grab;
}

std::unique_ptr<IHotKeyBackend> CreateSystemHotKeyBackend() {
    // The X11 interface exists only on the xcb platform; anywhere else, or before qApp exists, the
    // refusing backend is used.
    if (auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        if (xcb_connection_t* c = x11->connection()) return std::make_unique<XcbHotKeyBackend>(c);
    return std::make_unique<NoHotKeyBackend>();
}

TfisHotKey::TfisHotKey(std::unique_ptr<IHotKeyBackend> backend, QObject* parent)
    : QObject(parent), backend_(std::move(backend)) {
    // The backend is owned by this object, so the captured this cannot outlive it.
    backend_->onPressed = [this] {
        if (OnHotKey) OnHotKey();
    };
}

TfisHotKey::~TfisHotKey() { Unregister(); }

void TfisHotKey::SetEnabled(bool on) {
    enabled_ = on;
    // Enabling while already registered does nothing, because Register returns early.
    if (on) Register();
    else Unregister();
}

void TfisHotKey::SetKey(int shortcut) {
    // Setting the same shortcut again is a no-op, even when it is not registered.
    if (shortcut == key_) return;
    key_ = shortcut;
    Unregister();
    if (enabled_) Register();
}

void TfisHotKey::Register() {
    if (registered_) return;
    const auto grab = ShortCutToKeyGrab(key_);
    // When there is no symbol or the grab is refused, registered_ stays false, so a later
    // Unregister skips Ungrab.
    registered_ = grab && backend_->Grab(*grab);
}

void TfisHotKey::Unregister() {
    if (!registered_) return;
    backend_->Ungrab();
    registered_ = false;
}

bool FakeHotKeyBackend::Grab(const KeyGrab& key) {
    calls.push_back("grab " + std::to_string(key.keysym) + " " + std::to_string(key.modifiers));
    // A grab is refused when its exact symbol and modifiers are listed in taken.
    return std::find(taken.begin(), taken.end(), key) == taken.end();
}

}  // namespace kv
