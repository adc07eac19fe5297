#pragma once
// What a feature of the main window may reach, and the shape of a feature.
// A feature binds the commands it owns when it is made, enables them by its
// own rules in Update, and handles the private messages it owns.
#include <QString>
#include <functional>
#include <memory>

#include "app/commands.h"
#include "app/private_messages.h"

class QMenu;
class QStatusBar;
class QToolBar;
class QWidget;

namespace kv {

class DetailPane;
class GroupTree;
class RecordLists;
class TAbstractRecord;
class TImageList;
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
    // The idle lock; a message handled at once (Unlock asks the password).
    virtual bool AppLocked() const = 0;
    virtual void SendMessage(MainMsg msg, int wParam = 0, const QString& text = {}) = 0;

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

// The features, each in its own file.
std::unique_ptr<WindowFeature> NewSessionCommands(MainWindowParts& window);
std::unique_ptr<WindowFeature> NewGroupCommands(MainWindowParts& window);
std::unique_ptr<WindowFeature> NewListCommands(MainWindowParts& window);
std::unique_ptr<WindowFeature> NewDetailCommands(MainWindowParts& window);
std::unique_ptr<WindowFeature> NewSearchCommands(MainWindowParts& window);

}  // namespace kv
