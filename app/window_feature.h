#pragma once
// What a feature of the main window may reach, and the shape of a feature.
// A feature binds the commands it owns when it is made, enables them by its
// own rules in Update, and handles the private messages it owns.
#include <QString>
#include <memory>
#include <string>

#include "app/commands.h"
#include "app/private_messages.h"

class QMenu;
class QStatusBar;
class QToolBar;
class QWidget;

namespace kv {

class DetailPane;
class GroupTree;
class TrayControl;
class RecordLists;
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
    // The idle lock: while locked the tree, the lists and the detail pane are hidden.
    virtual bool AppLocked() const = 0;
    virtual void SetAppLocked(bool locked) = 0;
    // A setting of the data file ("AutoLock", "PWD"); empty when it has none.
    virtual std::string DataFileSetting(const std::string& name) const = 0;
    // Asks the data password to unlock the program; true for the right one.
    virtual bool AskUnlockPassword() = 0;
    virtual bool Terminating() const = 0;
    // The tray icon, the minimising and the lock.
    virtual TrayControl& Tray() = 0;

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

protected:
    ~TrayControl() = default;
};

}  // namespace kv
