#include "core/tray_rules.h"

#include <algorithm>

namespace kv {

ShowFromTray DecideShowFromTray(const TrayWindowState& s) {
    if (!s.iconic && s.active) return ShowFromTray::Minimise;
    if (s.reminderShowing || s.addingFromTray) return ShowFromTray::BringToFront;
    if (s.locked) return ShowFromTray::Unlock;
    return ShowFromTray::Restore;
}

RestoreStep DecideRestore(const TrayWindowState& s) {
    if (s.addingFromTray) return RestoreStep::StayMinimised;
    if (s.locked) return RestoreStep::Unlock;
    return RestoreStep::Show;
}

bool ClickToggles(TrayClick click, bool restoreByOneClick, bool hostReportsDoubleClicks) {
    if (click == TrayClick::Double) return true;
    // A host that never reports a double click leaves one click to do its work.
    return restoreByOneClick || !hostReportsDoubleClicks;
}

ToggleAction DecideToggle(const TrayWindowState& s) {
    if (s.iconic) return ToggleAction::ShowFromTray;
    return s.active ? ToggleAction::Minimise : ToggleAction::BringToFront;
}

TrayMenuState TrayMenuRules(const TrayWindowState& s, bool showHistoryInTray, bool monitorClipboard) {
    TrayMenuState m;
    if (s.iconic) {
        m.addItemsVisible = false;
        // Hidden in the tray the window is never the active one; what may
        // stand in the way is a dialog of the program still open.
        m.showEnabled = !s.modalOpen;
    } else {
        m.addItemsVisible = true;
        m.showEnabled = m.addItemsEnabled = !s.addingFromTray;
    }
    // Copied texts are nobody's business while the program is locked.
    m.historyVisible = showHistoryInTray && monitorClipboard && !s.locked;
    return m;
}

void IdleLock::Minimised(int64_t now, bool autoLock, int timeoutMs) {
    countingSince_ = autoLock ? now : -1;
    timeoutMs_ = std::max(0, timeoutMs);
}

bool IdleLock::Tick(int64_t now) {
    if (countingSince_ < 0 || now - countingSince_ < timeoutMs_) return false;
    countingSince_ = -1;
    return true;
}

int IdleLock::RemainingMs(int64_t now) const {
    if (countingSince_ < 0) return 0;
    return static_cast<int>(std::max<int64_t>(0, countingSince_ + timeoutMs_ - now));
}

}  // namespace kv

