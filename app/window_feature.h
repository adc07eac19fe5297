#pragma once
// What a feature of the main window may reach, and the shape of a feature.
// A feature binds the commands it owns when it is made, enables them by its
// own rules in Update, and handles the private messages it owns.
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "app/commands.h"
#include "app/private_messages.h"
#include "core/datetime.h"

class QMenu;
class QStatusBar;
class QToolBar;
class QWidget;

namespace kv {

class DetailPane;
class GroupTree;
class RecordLists;
class TAbstractRecord;
class TReminderRecord;
struct FeatureLinks;
struct MainSettings;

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
    // Every command that changes a record, a list or a group marks the data
    // for the next save.
    virtual void SetDataModified() = 0;
    // How message 0x90D finds and shows the record of a key; false when no
    // list holds it.
    virtual void SetGoToRecordById(std::function<bool(const std::string& id)> f) = 0;
    // The pictures of contacts and memos.
    virtual const TImageList& ContactImages() const = 0;
    virtual const TImageList& MemoImages() const = 0;
    // What the features offer one another.
    virtual FeatureLinks& Links() = 0;
    // Hooks for the quick filter and the navigation history: a quick filter
    // is dropped before a record is made or opened for editing, and a record
    // made or opened joins the history.
    virtual void DropQuickFilter() {}
    virtual void AddToNavigationHistory(TAbstractRecord&) {}

protected:
    ~MainWindowParts() = default;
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
// page to them, the timer refreshes the list, the tray adds a task.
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
    // Removes the tasks marked for removal and shows every listed task anew.
    virtual void RefreshTaskList() = 0;
    virtual TDateTime TaskRefreshTime() const = 0;

protected:
    ~TaskActions() = default;
};

// Set by the feature that offers them when it is made.
struct FeatureLinks {
    RecordActions* records = nullptr;
    TaskActions* tasks = nullptr;
};

// The features, each in its own file.
std::unique_ptr<WindowFeature> NewSessionCommands(MainWindowParts& window);
std::unique_ptr<WindowFeature> NewGroupCommands(MainWindowParts& window);
std::unique_ptr<WindowFeature> NewListCommands(MainWindowParts& window);
std::unique_ptr<WindowFeature> NewDetailCommands(MainWindowParts& window);
std::unique_ptr<WindowFeature> NewRecordCommands(MainWindowParts& window);
std::unique_ptr<WindowFeature> NewTaskCommands(MainWindowParts& window);

}  // namespace kv
