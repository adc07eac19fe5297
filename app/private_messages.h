#pragma once
// The main window's private messages.  The numbers are those other windows
// and older notes refer to; a post is a queued call on the GUI thread, a
// send a direct one.
namespace kv {

enum class MainMsg : int {
    FocusContacts = 0x900,       // make the contact list the active control
    StartupChecks = 0x901,       // first activation: missed tasks, event dates
    ListEntered = 0x902,         // wParam: list tag 1..3; select its first item
    RestartDetailTimer = 0x903,  // rebuild the detail pane 100 ms after the last change
    Unlock = 0x904,              // restoring from the tray while locked
    DayChanged = 0x905,          // the date changed under the task timer
    RefreshTasks = 0x906,        // refresh the task list
    ResetHeaders = 0x907,        // clear the list headers' sort images
    FreeReminderPopup = 0x908,   // the reminder pop-up showed its last reminder
    SyncTrayState = 0x909,       // bring window and tray icon in line
    ExitRequest = 0x90A,         // save and quit (a second start with "exit")
    Unused90B = 0x90B,           // never handled
    FindRequest = 0x90C,         // open the search (a second start with "find")
    GotoAssociation = 0x90D,     // text: the identifier of the record to show
    StopIconFlash = 0x90E,       // stop the tray icon flashing
};

inline constexpr int kFirstMainMsg = 0x900;
inline constexpr int kLastMainMsg = 0x90E;

}  // namespace kv
