#pragma once
// One key combination that reaches the program wherever the input focus is.
// The combination is the stored 16-bit shortcut: low byte the key code,
// 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt.  A combination the desktop refuses
// (held by another program, or none given) leaves the key unregistered
// without a word; the next change of the key or of Enabled tries again.
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

// The X11 form of a combination: a key symbol and the modifier mask
// (Shift 1, Control 4, Mod1 = Alt 8).
struct KeyGrab {
    uint32_t keysym = 0;
    uint16_t modifiers = 0;
    bool operator==(const KeyGrab&) const = default;
};
// None for 0 or a key code with no symbol.
std::optional<KeyGrab> ShortCutToKeyGrab(int shortcut);

class IHotKeyBackend {
public:
    virtual ~IHotKeyBackend() = default;
    // False when the desktop refused the combination.
    virtual bool Grab(const KeyGrab& key) = 0;
    virtual void Ungrab() = 0;
    std::function<void()> onPressed;
};

// A key grab on the root window of X11; elsewhere a backend that never
// registers anything.
std::unique_ptr<IHotKeyBackend> CreateSystemHotKeyBackend();

class TfisHotKey : public QObject {
    Q_OBJECT
public:
    explicit TfisHotKey(std::unique_ptr<IHotKeyBackend> backend, QObject* parent = nullptr);
    ~TfisHotKey() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    int Key() const { return key_; }
    void SetKey(int shortcut);
    bool Registered() const { return registered_; }

    std::function<void()> OnHotKey;

private:
    void Register();
    void Unregister();

    std::unique_ptr<IHotKeyBackend> backend_;
    bool enabled_ = true;
    int key_ = 0;
    bool registered_ = false;
};

// Records the grabs ("grab SYM MODS", "ungrab") and refuses those listed in
// `taken`; for tests.
class FakeHotKeyBackend : public IHotKeyBackend {
public:
    bool Grab(const KeyGrab& key) override;
    void Ungrab() override { calls.push_back("ungrab"); }
    std::vector<std::string> calls;
    std::vector<KeyGrab> taken;
};

}  // namespace kv
