#pragma once
// What a feature of the main window may reach, and the shape of a feature.
// A feature binds the commands it owns when it is made, enables them by its
// own rules in Update, and handles the private messages it owns.
#include <QString>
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
struct MainSettings;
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
    // Shows a record in the root list of its kind and selects it; false when
    // that list does not show it (the quick filter hides it).
    virtual bool GoToRecord(const TAbstractRecord& record) = 0;
    // A record made or opened for editing joins the navigation history.
    virtual void AddToNavigationHistory(TAbstractRecord& record) = 0;
    // The feature behind the two above; null while there is none.
    virtual void SetNavigation(NavigationActions* navigation) = 0;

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

// The features, each in its own file.
std::unique_ptr<WindowFeature> NewSessionCommands(MainWindowParts& window);
std::unique_ptr<WindowFeature> NewGroupCommands(MainWindowParts& window);
std::unique_ptr<WindowFeature> NewListCommands(MainWindowParts& window);
std::unique_ptr<WindowFeature> NewDetailCommands(MainWindowParts& window);
std::unique_ptr<WindowFeature> NewMovesCommands(MainWindowParts& window);

}  // namespace kv
