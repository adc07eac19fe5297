#pragma once
// The rules of the tray icon and the idle lock, apart from any window: what
// a click, the tray menu or a restore does in each state of the program.
#include <cstdint>

namespace kv {

// The window as the tray logic sees it.
struct TrayWindowState {
    bool iconic = false;          // minimised or hidden in the tray
    bool active = false;          // the main window is the active window
    bool reminderShowing = false;  // a reminder pop-up waits for the user
    bool addingFromTray = false;  // an editor opened from the tray menu is open
    bool locked = false;
    bool modalOpen = false;       // a dialog of the program holds the input
};

// What showing the window from the tray (its menu item, the hot key, a click)
// comes to.
enum class ShowFromTray {
    Minimise,     // it was the active window: away with it
    BringToFront, // something of the program's own needs the user first
    Unlock,       // ask the password, then restore
    Restore,
};
ShowFromTray DecideShowFromTray(const TrayWindowState& s);

// What a restore (from the taskbar, a second start, the tray) does first.
enum class RestoreStep {
    StayMinimised,  // an editor from the tray is open: beep, stay away
    Unlock,         // ask the password; only the right one shows the window
    Show,
};
RestoreStep DecideRestore(const TrayWindowState& s);

// A click on the icon: which clicks toggle the window.
enum class TrayClick { Single, Double };
bool ClickToggles(TrayClick click, bool restoreByOneClick, bool hostReportsDoubleClicks);

// What a toggle does: nothing, show from the tray, to the front, or minimise.
enum class ToggleAction { ShowFromTray, BringToFront, Minimise };
ToggleAction DecideToggle(const TrayWindowState& s);

struct TrayMenuState {
    bool addItemsVisible = false;   // the three adding items and their separator
    bool showEnabled = false;
    bool addItemsEnabled = false;
    bool historyVisible = false;
};
TrayMenuState TrayMenuRules(const TrayWindowState& s, bool showHistoryInTray, bool monitorClipboard);

// The idle lock: minimised for the lock's time-out with the lock option set,
// the program locks.  Times in milliseconds of any monotonic clock.
class IdleLock {
public:
    // Minimising starts the count when the lock option is set.
    void Minimised(int64_t now, bool autoLock, int timeoutMs);
    // Restoring stops the count; the lock itself stays until unlocked.
    void Restored() { countingSince_ = -1; }
    // True once, when the time-out has run out: the program locks now.
    bool Tick(int64_t now);
    bool Counting() const { return countingSince_ >= 0; }
    // Ms until the lock, for the timer; 0 when it is due or not counting.
    int RemainingMs(int64_t now) const;

private:
    int64_t countingSince_ = -1;
    int timeoutMs_ = 0;
};

}  // namespace kv
