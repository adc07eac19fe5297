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

class CommandLine;
class DetailPane;
class IContactEditorDialer;
class TMailer;
class TContactFieldsSet;
class GroupTree;
class TrayControl;
class RecordLists;
class RecordViewer;
class TAbstractRecord;
class TImageList;
struct MainSettings;
struct DataFileContents;
struct ActionHistories;
struct SaveResult;
class IniStore;
class TReminderRecord;
class ISoundPlayer;
class ITaskEffects;
struct TrayDesktop;
class IShellOpen;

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
    // The beep of a dial or link that cannot be made; unset: the desktop's
    // alert sound.
    std::function<void()> commBeep;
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

// The window's own services a feature may call.  The main window implements
// them; a test may give a feature a fake of just this.
class WindowShell {
public:
    // The parent of the feature's dialogs.
    virtual QWidget* Window() = 0;
    virtual QMenu* Menu(MenuId id) const = 0;
    // A post runs later, from the event loop; a send runs at once.
    virtual void PostMessage(MainMsg msg, int wParam = 0, const QString& text = {}) = 0;
    virtual void SendMessage(MainMsg msg, int wParam = 0, const QString& text = {}) = 0;
    // Enables every feature's commands anew.
    virtual void UpdateCommands() = 0;
    // Whether the tree was built from the loaded data (most commands need it).
    virtual bool TreeBuilt() const = 0;
    // The pictures of the contact, memo and task lists (by page); null
    // before the window loaded them.
    virtual const TImageList* RecordImages(int page) const = 0;
    // Closes the window; forceExit makes the close a real exit.
    virtual void CloseWindow(bool forceExit) = 0;
    virtual void ShowTodayInStatus() = 0;
    // The mail program every command that writes mail hands its message to.
    virtual TMailer& Mailer() = 0;

protected:
    ~WindowShell() = default;
};

// The loaded data set and its saving, as the window keeps them.
class DataAccess {
public:
    virtual const std::filesystem::path& DataFolder() const = 0;
    // Null before a data set was loaded or begun.
    virtual DataFileContents* Contents() = 0;
    virtual std::vector<std::string>& DataFileSettings() = 0;
    virtual IniStore& Ini() = 0;
    // The call, mail and link histories kept with the data file.
    virtual ActionHistories& Histories() = 0;
    virtual bool DataModified() const = 0;
    virtual void SetDataModified(bool modified) = 0;
    // Throws what the data file throws; does nothing while saving is off.
    virtual void SaveDataFile() = 0;
    // Starts saving on a worker while the window goes on; `finished` runs on
    // the window's thread once the file is written or the save failed.
    // False, starting nothing, while saving is off.
    virtual bool SaveDataFileInBackground(std::function<void(const SaveResult&)> finished) = 0;
    // The run is ending: nothing new should start.
    virtual bool Terminating() const = 0;

protected:
    ~DataAccess() = default;
};

// The areas of the window some features show, hide or write into.
struct WindowAreas {
    QToolBar& toolBar;
    QStatusBar& statusBar;
    // The first panel of the status bar.
    QLabel& statusHint;
    QWidget& detailPanel;
    // The tree, the lists and the detail pane (hidden while lists are replaced).
    QWidget& mainPanel;
    // The pages of the three lists (hidden with the tree and the detail pane
    // while the program is locked).
    QWidget& listsPanel;
    // The quick filter's bar (with its label) above or below the lists.
    QWidget& quickFilterPanel;
};

// What every feature shares: the window's services, the data, the commands,
// the tree, the lists, the detail pane, the options, the hooks and the
// command line of the run and the desktop's opener of links, documents and
// programs.  The window makes one before its features and keeps it for as
// long as they live.
class FeatureContext {
public:
    FeatureContext(WindowShell& shell, DataAccess& data, CommandSet& commands, GroupTree& tree, RecordLists& lists,
                   DetailPane& detail, MainSettings& options, WindowHooks& hooks, IShellOpen& desktop,
                   const WindowAreas& areas, const CommandLine& commandLine)
        : shell_(shell), data_(data), commands_(commands), tree_(tree), lists_(lists), detail_(detail),
          options_(options), hooks_(hooks), desktop_(desktop), areas_(areas), commandLine_(commandLine) {}
    FeatureContext(const FeatureContext&) = delete;
    FeatureContext& operator=(const FeatureContext&) = delete;

    WindowShell& Shell() { return shell_; }
    DataAccess& Data() { return data_; }
    CommandSet& Commands() { return commands_; }
    GroupTree& Tree() { return tree_; }
    const GroupTree& Tree() const { return tree_; }
    RecordLists& Lists() { return lists_; }
    const RecordLists& Lists() const { return lists_; }
    DetailPane& Detail() { return detail_; }
    MainSettings& Options() { return options_; }
    WindowHooks& Hooks() { return hooks_; }
    // The switches the program was started with.
    const CommandLine& Switches() const { return commandLine_; }
    // The search text of every multi-line editor (memos, contact remarks):
    // one for the whole run.
    std::string& EditorSearchText() { return editorSearchText_; }
    // Every link, document and program a feature opens goes through it.
    IShellOpen& Desktop() { return desktop_; }

    // The window's services.
    QWidget* Window() { return shell_.Window(); }
    QMenu* Menu(MenuId id) const { return shell_.Menu(id); }
    void PostMessage(MainMsg msg, int wParam = 0, const QString& text = {}) { shell_.PostMessage(msg, wParam, text); }
    void SendMessage(MainMsg msg, int wParam = 0, const QString& text = {}) { shell_.SendMessage(msg, wParam, text); }
    void UpdateCommands() { shell_.UpdateCommands(); }
    bool TreeBuilt() const { return shell_.TreeBuilt(); }
    const TImageList* RecordImages(int page) const { return shell_.RecordImages(page); }
    void CloseWindow(bool forceExit) { shell_.CloseWindow(forceExit); }
    void ShowTodayInStatus() { shell_.ShowTodayInStatus(); }
    TMailer& Mailer() { return shell_.Mailer(); }
    // The pictures of contacts and memos (loaded before any feature runs a command).
    const TImageList& ContactImages() const { return *shell_.RecordImages(0); }
    const TImageList& MemoImages() const { return *shell_.RecordImages(1); }

    // The data.
    const std::filesystem::path& DataFolder() const { return data_.DataFolder(); }
    DataFileContents* Contents() { return data_.Contents(); }
    std::vector<std::string>& DataFileSettings() { return data_.DataFileSettings(); }
    IniStore& Ini() { return data_.Ini(); }
    ActionHistories& Histories() { return data_.Histories(); }
    bool DataModified() const { return data_.DataModified(); }
    void SetDataModified(bool modified) { data_.SetDataModified(modified); }
    void SaveDataFile() { data_.SaveDataFile(); }
    bool SaveDataFileInBackground(std::function<void(const SaveResult&)> finished) {
        return data_.SaveDataFileInBackground(std::move(finished));
    }
    bool Terminating() const { return data_.Terminating(); }

    // The areas.
    QToolBar& ToolBar() { return areas_.toolBar; }
    QStatusBar& StatusBar() { return areas_.statusBar; }
    QLabel& StatusHintPanel() { return areas_.statusHint; }
    QWidget& DetailPanel() { return areas_.detailPanel; }
    QWidget& MainPanel() { return areas_.mainPanel; }
    QWidget& ListsPanel() { return areas_.listsPanel; }
    QWidget& QuickFilterPanel() { return areas_.quickFilterPanel; }

    // The lists are being replaced (a restore or synchronisation): commands
    // that read them wait.
    bool ListsBusy() const { return listsBusy_; }
    void SetListsBusy(bool busy) { listsBusy_ = busy; }

private:
    WindowShell& shell_;
    DataAccess& data_;
    CommandSet& commands_;
    GroupTree& tree_;
    RecordLists& lists_;
    DetailPane& detail_;
    MainSettings& options_;
    WindowHooks& hooks_;
    IShellOpen& desktop_;
    WindowAreas areas_;
    const CommandLine& commandLine_;
    std::string editorSearchText_;
    bool listsBusy_ = false;
};

class WindowFeature {
public:
    explicit WindowFeature(FeatureContext& context) : w_(context) {}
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
    FeatureContext& w_;
};

// A feature together with what it offers the others: the window keeps the
// feature and hands the interfaces on to the features made after it.
template <class... Offers>
class FeatureWith : public WindowFeature, public Offers... {
public:
    using WindowFeature::WindowFeature;
};

// The window's side of the options window: the settings saved now, the list
// column set, the features' state taken into the options and the options
// acting on every feature and on the tool bar's pictures, the font of the
// lists, the tree and the detail pane, the tool bar laid out from its
// stored text, the lists' column widths and the detail pane's settings
// taken from the options again.
class WindowSettingsHost {
public:
    virtual void SaveOptions() = 0;
    virtual TContactFieldsSet& ColumnSet() = 0;
    virtual void CollectFeatureOptions() = 0;
    virtual void ApplyFeatureOptions() = 0;
    virtual void SetListFont(const QFont& font) = 0;
    virtual void ReloadToolbar(const std::string& layout) = 0;
    virtual void SaveListColumns() = 0;
    virtual void ApplyDetailSettings() = 0;

protected:
    ~WindowSettingsHost() = default;
};

// Whether the idle lock is on.  The tray feature locks and unlocks; the
// search and the dates check, made before it, only ask.
class AppLock {
public:
    bool Locked() const { return locked_; }
    void Set(bool locked) { locked_ = locked; }

private:
    bool locked_ = false;
};

// Editors opened from the tray menu (contact, memo or task).  While one is
// open a reminder must not pull the window to its association.  The record
// and task commands mark them; the reminder pop-up asks.
class TrayAdditions {
public:
    bool Any() const { return open_ > 0; }
    // Marks one such editor for the length of a scope.
    class Scope {
    public:
        explicit Scope(TrayAdditions& a) : a_(a) { ++a_.open_; }
        ~Scope() { --a_.open_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        TrayAdditions& a_;
    };

private:
    int open_ = 0;
};

// Going to records and the navigation history (the moves feature).
class NavigationActions {
public:
    // Shows a record in the root list of its kind and selects it; false when
    // that list does not show it (the quick filter hides it).
    virtual bool GoToRecord(const TAbstractRecord& record) = 0;
    // A record made or opened for editing joins the history.
    virtual void AddToNavigationHistory(TAbstractRecord& record) = 0;

protected:
    ~NavigationActions() = default;
};

// The quick filter (the search feature): record commands drop it first, so
// they work on the group's whole list.
class QuickFilterControl {
public:
    virtual void DropQuickFilter() = 0;

protected:
    ~QuickFilterControl() = default;
};

// The record commands the tray calls to add records.
class RecordActions {
public:
    virtual void NewContactFromTray() = 0;
    virtual void NewMemoFromTray() = 0;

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
    // Whether the reminder pop-up is on screen.
    virtual bool ReminderShowing() const = 0;
    // What a task carried out now does: nothing before the data file was
    // accepted, then the desktop's log, sounds, pop-up and programs.
    virtual ITaskEffects& TaskEffects() = 0;

protected:
    ~TimerActions() = default;
};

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

// The window's steps at the start that the timer feature takes: the data
// file was accepted (firing tasks reach the desktop from now on), and the
// window's first appearance (start switches, missed tasks, event dates).
class StartSteps {
public:
    virtual void Started() = 0;
    virtual void AfterStartCheck(TrayControl& tray) = 0;

protected:
    ~StartSteps() = default;
};

// The features, each in its own file.  Each takes the shared context and the
// interfaces of the features it calls, so a feature can only be made after
// those: the compiler holds the window to that order.
std::unique_ptr<WindowFeature> NewSessionCommands(FeatureContext& context);
std::unique_ptr<WindowFeature> NewGroupCommands(FeatureContext& context);
std::unique_ptr<WindowFeature> NewListCommands(FeatureContext& context);
std::unique_ptr<WindowFeature> NewDetailCommands(FeatureContext& context, WindowSettingsHost& settings);
std::unique_ptr<FeatureWith<NavigationActions>> NewMovesCommands(FeatureContext& context);
std::unique_ptr<FeatureWith<QuickFilterControl>> NewSearchCommands(FeatureContext& context,
                                                                   NavigationActions& navigation, const AppLock& lock,
                                                                   RecordViewer& viewer);
std::unique_ptr<FeatureWith<TimerActions, StartSteps>> NewTimerCommands(FeatureContext& context,
                                                                        NavigationActions& navigation,
                                                                        const TrayAdditions& trayAdditions);
std::unique_ptr<WindowFeature> NewBackupCommands(FeatureContext& context, TimerActions& timers);
// The automatic backup: at most once per day of the year (app/backup_commands.cpp).
void MakeDailyBackup(FeatureContext& context);
std::unique_ptr<FeatureWith<TaskActions>> NewTaskCommands(FeatureContext& context, NavigationActions& navigation,
                                                          TimerActions& timers, RecordViewer& viewer,
                                                          TrayAdditions& trayAdditions, const AppLock& lock);
std::unique_ptr<FeatureWith<RecordActions>> NewRecordCommands(FeatureContext& context, NavigationActions& navigation,
                                                              QuickFilterControl& quickFilter, TaskActions& tasks,
                                                              RecordViewer& viewer, TrayAdditions& trayAdditions);
std::unique_ptr<FeatureWith<TrayControl>> NewTrayCommands(FeatureContext& context, WindowSettingsHost& settings,
                                                          RecordActions& records, TaskActions& tasks,
                                                          TimerActions& timers, AppLock& lock,
                                                          const TrayAdditions& trayAdditions, TrayDesktop desktop);
std::unique_ptr<WindowFeature> NewClipboardCommands(FeatureContext& context);
std::unique_ptr<WindowFeature> NewExchangeCommands(FeatureContext& context);
std::unique_ptr<WindowFeature> NewOptionsCommands(FeatureContext& context, WindowSettingsHost& settings,
                                                  TrayControl& tray);
// The dialing feature also dials for every contact editor the others open.
std::unique_ptr<FeatureWith<IContactEditorDialer>> NewDialingCommands(FeatureContext& context);
// The dialing options of the main window's settings (app/dialing_commands.cpp).
struct DialOptions DialingOptions(const MainSettings& settings);

}  // namespace kv
