#pragma once
// What a feature of the main window may reach, and the shape of a feature.
// A feature binds the commands it owns when it is made, enables them by its
// own rules in Update, and handles the private messages it owns.
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/private_messages.h"

class QFont;
class QLabel;
class QMenu;
class QPrinter;
class QStatusBar;
class QToolBar;
class QWidget;

namespace kv {

class DetailPane;
class TContactFieldsSet;
class GroupTree;
class TrayControl;
class RecordLists;
class TAbstractRecord;
struct FeatureLinks;
class TImageList;
struct MainSettings;
struct DataFileContents;
class IniStore;
class TReminderRecord;
class ISoundPlayer;

// Services of the time-driven parts that other parts of the program (or a
// test) provide.  A check whose window is not installed has nothing to show.
struct WindowHooks {
    // The nearest-dates window (manual: by the menu command).  False when it
    // could not run now because one is still open: the check waits then.
    std::function<bool(bool manual)> checkDates;
    // The missed-tasks window with the tasks found.
    std::function<void(const std::vector<TReminderRecord*>& tasks)> showLostTasks;
    // The file of a backup to write (save) or to read; empty when cancelled.
    // Unset: the file dialog.
    std::function<QString(bool save, const QString& title)> chooseBackupFile;
    // Where the sounds of firing tasks go; unset: the desktop's audio output.
    ISoundPlayer* soundPlayer = nullptr;
    // The file of an export (save) or import; empty when cancelled.  Unset:
    // the file dialog with these name filters and default suffix.
    std::function<QString(bool save, const QString& title, const QStringList& filters, const QString& suffix)>
        chooseExchangeFile;
    // The print dialog of the current list; false when cancelled.
    std::function<bool(QPrinter& printer)> choosePrinter;
    // Asks the password that lifts the idle lock: true with the typed text
    // when `check` accepted it.  Unset: the password prompt.
    std::function<bool(const std::function<bool(const QString&)>& check, QString& entered)> askUnlockPassword;
};

class TAbstractRecord;
class NavigationActions;

class MainWindowParts {
public:
    virtual QWidget* Window() = 0;
    virtual CommandSet& Commands() = 0;
    virtual QMenu* Menu(MenuId id) const = 0;
    virtual GroupTree& Tree() = 0;
    // Whether the tree was built from the loaded data (group commands need it).
    virtual bool TreeBuilt() const = 0;
    virtual RecordLists& Lists() = 0;
    virtual DetailPane& Detail() = 0;
    virtual QWidget& DetailPanel() = 0;
    virtual QToolBar& ToolBar() = 0;
    virtual QStatusBar& StatusBar() = 0;
    virtual MainSettings& Options() = 0;
    virtual void PostMessage(MainMsg msg, int wParam = 0, const QString& text = {}) = 0;
    // Enables every feature's commands anew.
    virtual void UpdateCommands() = 0;
    // The detail pane's settings taken from the options again.
    virtual void ApplyDetailSettings() = 0;
    // Closes the window; forceExit makes the close a real exit.
    virtual void CloseWindow(bool forceExit) = 0;
    // The data set, its saving and the window's state around it.
    virtual const std::filesystem::path& DataFolder() const = 0;
    virtual DataFileContents* Contents() = 0;
    virtual std::vector<std::string>& DataFileSettings() = 0;
    virtual IniStore& Ini() = 0;
    virtual bool DataModified() const = 0;
    virtual void SetDataModified(bool modified) = 0;
    // Throws what the data file throws; does nothing while saving is off.
    virtual void SaveDataFile() = 0;
    virtual bool Terminating() const = 0;
    virtual void ShowTodayInStatus() = 0;
    // The first panel of the status bar.
    virtual QLabel& StatusHintPanel() = 0;
    // The tree, the lists and the detail pane (hidden while lists are replaced).
    virtual QWidget& MainPanel() = 0;
    virtual bool ListsBusy() const = 0;
    virtual void SetListsBusy(bool busy) = 0;
    virtual WindowHooks& Hooks() = 0;
    // Run once the data was accepted and the tree built, at the end of the
    // window's creation; and how the window first shows itself.
    virtual void SetStartHooks(std::function<void()> started, std::function<void()> afterStartCheck) = 0;
    // The pictures of contacts and memos.
    virtual const TImageList& ContactImages() const = 0;
    virtual const TImageList& MemoImages() const = 0;
    // What the features offer one another.
    virtual FeatureLinks& Links() = 0;
    // Hooks for the quick filter and the navigation history: a quick filter
    // is dropped before a record is made or opened for editing, and a record
    // made or opened joins the history.
    virtual void AddToNavigationHistory(TAbstractRecord&) {}
    // Shows a record in the root list of its kind and selects it; false when
    // that list does not show it (the quick filter hides it).
    virtual bool GoToRecord(const TAbstractRecord& record) = 0;
    // The feature behind the two above; null while there is none.
    virtual void SetNavigation(NavigationActions* navigation) = 0;
    // The pages of the three lists (hidden with the tree and the detail
    // pane while the program is locked).
    virtual QWidget& ListsPanel() = 0;
    // The tray icon, the minimising and the lock.
    virtual TrayControl& Tray() = 0;
    // The quick filter's bar (with its label) above or below the lists.
    virtual QWidget& QuickFilterPanel() = 0;
    // Record commands call it first, so they work on the group's whole list;
    // the search feature installs what it does.
    virtual void DropQuickFilter() = 0;
    virtual void SetDropQuickFilter(std::function<void()> drop) = 0;
    // Shows the record in the root list of its kind and selects it; false
    // when that list does not show it.
    virtual bool GoToRecord(TAbstractRecord* record) = 0;
    // The pictures of the contact, memo and task lists (by page).
    virtual const TImageList* RecordImages(int page) const = 0;
    // A message handled at once (Unlock asks the password).
    virtual void SendMessage(MainMsg msg, int wParam = 0, const QString& text = {}) = 0;
    // The options window's driver: the settings saved now, the list column
    // set, the features' state taken into the options and the options acting
    // on every feature and on the tool bar's pictures, the font of the lists,
    // the tree and the detail pane, the tool bar laid out from its stored
    // text.
    virtual void SaveOptions() = 0;
    virtual TContactFieldsSet& ColumnSet() = 0;
    virtual void CollectFeatureOptions() = 0;
    virtual void ApplyFeatureOptions() = 0;
    virtual void SetListFont(const QFont& font) = 0;
    virtual void ReloadToolbar(const std::string& layout) = 0;
    // The lists' column widths taken into the options.
    virtual void SaveListColumns() = 0;

protected:
    ~MainWindowParts() = default;
};

// Going to records and the navigation history (the moves feature).
class NavigationActions {
public:
    virtual bool GoToRecord(const TAbstractRecord& record) = 0;
    virtual void AddToNavigationHistory(TAbstractRecord& record) = 0;

protected:
    ~NavigationActions() = default;
};

class WindowFeature {
public:
    explicit WindowFeature(MainWindowParts& window) : w_(window) {}
    virtual ~WindowFeature() = default;
    WindowFeature(const WindowFeature&) = delete;
    WindowFeature& operator=(const WindowFeature&) = delete;

    // Enables the owned commands by the feature's rules.
    virtual void Update() {}
    // True when the feature took the message.
    virtual bool Handle(MainMsg, int /*wParam*/, const QString& /*text*/) { return false; }
    // The loaded options act on the feature; the feature's state goes back
    // into the options before they are saved.
    virtual void ApplySettings(const MainSettings&) {}
    virtual void CollectSettings(MainSettings&) {}

protected:
    CommandSet& Commands() { return w_.Commands(); }
    QAction* operator[](Cmd id) { return w_.Commands()[id]; }
    MainWindowParts& w_;
};

// The record commands other features call: the search dialog and the task
// editor show records read-only, the task detail and the reminder names a
// task's record, the tray adds records.
class RecordActions {
public:
    virtual void ViewRecordReadOnly(const TAbstractRecord& record) = 0;
    // The name of the contact, else the memo, of that key; "(неизвестно)"
    // when neither list holds it.
    virtual std::string GetAssociationName(const std::string& key) const = 0;
    virtual void NewContactFromTray() = 0;
    virtual void NewMemoFromTray() = 0;
    // True while an editor started from the tray is open (contact, memo or
    // task).
    virtual bool AddingFromTray() const = 0;

protected:
    ~RecordActions() = default;
};

// The task commands other features call: the record commands hand the tasks
// page to them, the tray adds a task.
class TaskActions {
public:
    // A new task associated with `associate` (a contact or memo) or copied
    // from `source`.
    virtual void NewTask(const TAbstractRecord* associate, const TReminderRecord* source) = 0;
    // A new task with no group preselected.
    virtual void NewTaskFromTray() = 0;
    virtual void EditTask() = 0;
    virtual void DeleteTasks() = 0;
    virtual bool AddingTaskFromTray() const = 0;

protected:
    ~TaskActions() = default;
};

// The timer feature's routines other features call: the tray saves when
// the window is minimised, the task commands repaint the task list, restore
// and synchronise hold the task timer while the lists are replaced.
class TimerActions {
public:
    // The changed data written (and the daily backup made when it is due);
    // nothing before the data file was accepted.
    virtual void AutoSave() = 0;
    // Removes the tasks marked for removal and repaints the task list.
    virtual void RefreshTaskList() = 0;
    virtual void SetTaskTimerRunning(bool on) = 0;

protected:
    ~TimerActions() = default;
};

// Set by the feature that offers them when it is made.
struct FeatureLinks {
    RecordActions* records = nullptr;
    TaskActions* tasks = nullptr;
    TimerActions* timers = nullptr;
};

// The features, each in its own file.
std::unique_ptr<WindowFeature> NewSessionCommands(MainWindowParts& window);
std::unique_ptr<WindowFeature> NewGroupCommands(MainWindowParts& window);
std::unique_ptr<WindowFeature> NewListCommands(MainWindowParts& window);
std::unique_ptr<WindowFeature> NewDetailCommands(MainWindowParts& window);
std::unique_ptr<WindowFeature> NewTimerCommands(MainWindowParts& window);
std::unique_ptr<WindowFeature> NewBackupCommands(MainWindowParts& window);
std::unique_ptr<WindowFeature> NewExchangeCommands(MainWindowParts& window);
std::unique_ptr<WindowFeature> NewOptionsCommands(MainWindowParts& window);
// The automatic backup: at most once per day of the year (app/backup_commands.cpp).
void MakeDailyBackup(MainWindowParts& window);
std::unique_ptr<WindowFeature> NewRecordCommands(MainWindowParts& window);
std::unique_ptr<WindowFeature> NewTaskCommands(MainWindowParts& window);
std::unique_ptr<WindowFeature> NewMovesCommands(MainWindowParts& window);
// The tray feature also answers for the tray to the other features.
std::unique_ptr<WindowFeature> NewTrayCommands(MainWindowParts& window, TrayControl*& control);
std::unique_ptr<WindowFeature> NewClipboardCommands(MainWindowParts& window);

// What other features ask of the tray.
class TrayControl {
public:
    // Whether minimising hides the window in the tray (the option is on and
    // the desktop has a tray host).
    virtual bool HidesInTray() const = 0;
    virtual bool HostAvailable() const = 0;
    // Minimised to the tray or to the taskbar, as the options say.
    virtual void MinimiseApplication() = 0;
    // The start with "min": minimised; hidden in the tray with the option on,
    // and then, with lost tasks or dates to report, the balloon saying so and
    // the icon flashing when flash is set.  Without the tray option the
    // window only goes to the taskbar.
    virtual void StartMinimised(int lostTasks, int dueDates, bool flash) = 0;
    virtual void SetIconFlashing(bool on) = 0;
    // The idle lock: while locked the tree, the lists and the detail pane
    // are hidden.
    virtual bool AppLocked() const = 0;
    virtual void SetAppLocked(bool locked) = 0;
    // The activation hot key off (while the options window is open) and on
    // again, when it has a key.
    virtual void SetHotKeyEnabled(bool on) = 0;

protected:
    ~TrayControl() = default;
};
std::unique_ptr<WindowFeature> NewSearchCommands(MainWindowParts& window);
std::unique_ptr<WindowFeature> NewDialingCommands(MainWindowParts& window);
// The dialing options of the main window's settings (app/dialing_commands.cpp).
struct DialOptions DialingOptions(const MainSettings& settings);

}  // namespace kv
