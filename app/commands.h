#pragma once
// The main window's commands: one descriptor per action in one table, and
// the set of actions built from it.  A feature of the window (app/*_commands)
// binds the handlers of the commands it owns and enables them by its rules;
// a command no feature has bound stays disabled.
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kv_strings.h"

class QAction;
class QMenu;
class QStyleOptionMenuItem;

namespace kv {

class IniStore;
class TImageList;

// The parts of the window that own commands.
enum class Feature {
    Session,    // exit, help, the life of the window
    Groups,     // the group tree
    Lists,      // list styles and the view toggles
    Detail,     // the detail pane
    Records,    // record commands
    Tasks,      // task commands and checks
    Search,     // search and the quick filter
    Moves,      // moving records and groups, navigation history
    Exchange,   // export, import, printing of lists
    Backup,     // backup copies and synchronisation
    Dialing,    // dial, mail, web and their histories
    Clipboard,  // clipboard history
    Tray,       // the tray menu
    Options,    // the options dialog
};

// One identifier per command, from the list in app/command_list.inc.
enum class Cmd : int {
#define KV_COMMAND(id, ...) id,
#include "app/command_list.inc"
#undef KV_COMMAND
    Count_
};
inline constexpr int kCommandCount = static_cast<int>(Cmd::Count_);

inline constexpr int kNoPicture = -1;

// How a command is reached.
enum class Reach {
    Menu,      // a menu item (and so a caption of its own)
    KeysOnly,  // no item shows it: reached by its keys or by the program
};

struct CommandDef {
    Cmd id;
    const char* name;        // the action's name: settings keys and tool bar layouts
    int tag;                 // > 0: may stand on the tool bar
    const char* shortcut;    // the default, in the stored text form ("Shift+Ctrl+G"); "" none
    int picture;             // frame of the button strip, or kNoPicture
    std::optional<Str> caption;
    std::optional<Str> hint;  // "tool tip|status text", or one text for both
    Feature owner;
    Reach reach;
    // A second key that always acts as well, whatever the user made of the
    // first; "" none.  It is never stored.
    const char* secondShortcut;
};

const CommandDef& CommandInfo(Cmd id);
std::span<const CommandDef> AllCommands();
// The command of a stored name; none for a name no command has.
std::optional<Cmd> FindCommand(std::string_view name);

// What is wrong with the table (empty when nothing): a command without a
// caption, a tool bar command without a picture, a picture outside the
// strip, a repeated name, a shortcut not in its stored text form, a key
// given to two commands (one would never act).
std::vector<std::string> CheckCommandTable(std::span<const CommandDef> table, int pictureCount);

// The menus of the window.
enum class MenuId {
    FileMenu,
    BackupMenu,
    EditMenu,
    StyleMenu,
    ViewMenu,
    ServiceMenu,
    HistoryMenu,
    HelpMenu,
    TreePopupMenu,
    ListGroupItem,
    PhonesPopupMenu,
    EmailPopUpMenu,
    WebPopUpMenu,
    Count_
};
const char* MenuName(MenuId id);

// A menu that shows each item's shortcut in the stored text form
// ("Ctrl+Enter", "Shift+Ctrl+G") rather than the toolkit's spelling.
class CommandMenu;
QMenu* NewCommandMenu(QWidget* parent);
// The text a menu draws for the action: caption, tab, shortcut.
QString MenuItemText(const QMenu* menu, QAction* action);

// The actions of every command, owned by `owner`.  All start disabled.
class CommandSet {
public:
    explicit CommandSet(QObject* owner);

    // What brings every command's state up to date (the features' enabling
    // rules).  It runs whenever a menu of commands opens, so what such a menu
    // shows enabled can act.
    void SetRefresh(std::function<void()> refresh) { refresh_ = std::move(refresh); }
    // A menu for commands: shortcuts in the stored text form, and the
    // commands refreshed before it opens, ahead of anything its maker does
    // on opening (which may then narrow what the rules allowed).
    QMenu* NewMenu(QWidget* parent);
    // The same refresh for a menu made elsewhere; connect it before any
    // other handler of the menu's opening.
    void RefreshBeforeOpening(QMenu* menu);
    void Refresh() const {
        if (refresh_) refresh_();
    }

    QAction* operator[](Cmd id) const { return actions_[static_cast<size_t>(id)]; }
    // For names read from stored layouts; null for a name no command has.
    QAction* Find(std::string_view name) const;

    // The owner's handler of a command; binding a command of another
    // feature is a fault of the program and stops it.
    void Bind(Feature by, Cmd id, std::function<void()> handler);
    // Drops every handler (before the features that own them go).
    void UnbindAll();

    // Captions and hints from the string table.
    void ApplyCaptions();
    // Shortcuts from "ShortCuts"; only commands with a default may get one.
    void LoadShortcuts(IniStore& ini);
    // The stored text of each command that has or had a shortcut.
    void CollectShortcuts(std::map<std::string, std::string>& out) const;
    void SetPictures(const TImageList& images, bool inMenus);

private:
    std::vector<QAction*> actions_;
    std::function<void()> refresh_;
};

}  // namespace kv
