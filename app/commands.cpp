/*
 * Builds one QAction per entry of the command table and keeps the table's rules checked at compile
 * time and, for a given picture count, at run time. The table comes from command_list.inc and is
 * indexed by Cmd, so CommandInfo finds a descriptor by the identifier's position. A CommandSet
 * creates the actions disabled; features then Bind handlers to them, captions come from the string
 * table, and shortcuts are loaded from and collected for the settings. Command menus show a key in
 * ShortCutToText's form instead of Qt's own.
 */
#include "app/commands.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QStyleOptionMenuItem>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/captions.h"
#include "app/settings_io.h"
#include "ui/image_strips.h"
#include "ui/qstr.h"

namespace kv {

namespace {

constexpr std::nullopt_t kNoStr = std::nullopt;

constexpr CommandDef kCommands[] = {
// The second key is optional: "" followed by nothing, or by its text.
#define KV_COMMAND(id, tag, shortcut, picture, caption, hint, owner, reach, ...) \
    {Cmd::id, #id, tag, shortcut, picture, caption, hint, Feature::owner, Reach::reach, "" __VA_ARGS__},
#include "app/command_list.inc"
#undef KV_COMMAND
};
static_assert(std::size(kCommands) == static_cast<size_t>(kCommandCount), "one descriptor per command");

// The compiler runs the first rules of CheckCommandTable, so a misplaced, uncaptioned, unpictured
// or twice-named entry fails the build; the picture range and shortcut checks are left to
// CheckCommandTable.
constexpr bool InOrderAndNamed() {
    for (size_t i = 0; i < std::size(kCommands); ++i) {
        if (static_cast<size_t>(kCommands[i].id) != i) return false;
        if (kCommands[i].reach == Reach::Menu && !kCommands[i].caption) return false;
        if (kCommands[i].tag > 0 && kCommands[i].picture == kNoPicture) return false;
        for (size_t j = 0; j < i; ++j)
            if (std::string_view(kCommands[i].name) == kCommands[j].name) return false;
    }
    return true;
}
static_assert(InOrderAndNamed(), "each descriptor at its identifier's place, named once, captioned, pictured");

// Indexed by MenuId, so this order must follow the enum's; the static_assert below checks only the
// count.
const char* const kMenuNames[] = {"FileMenu",      "BackupMenu",    "EditMenu",      "StyleMenu",
                                  "ViewMenu",      "ServiceMenu",   "HistoryMenu",   "HelpMenu",
                                  "TreePopupMenu", "ListGroupItem", "PhonesPopupMenu", "EmailPopUpMenu",
                                  "WebPopUpMenu"};
static_assert(std::size(kMenuNames) == static_cast<size_t>(MenuId::Count_));

}  // namespace

// No range check: id must be a real command, below kCommandCount.
const CommandDef& CommandInfo(Cmd id) { return kCommands[static_cast<size_t>(id)]; }

std::span<const CommandDef> AllCommands() { return kCommands; }

std::optional<Cmd> FindCommand(std::string_view name) {
    for (const auto& c : kCommands)
        if (name == c.name) return c.id;
    return std::nullopt;
}

// Collects every fault rather than stopping at the first, each as "name: what is wrong"; a key
// shared by entries 2 and 5 is reported at entry 5, naming entry 2.
std::vector<std::string> CheckCommandTable(std::span<const CommandDef> table, int pictureCount) {
    std::vector<std::string> faults;
    for (size_t i = 0; i < table.size(); ++i) {
        const CommandDef& c = table[i];
        const std::string name = c.name;
        if (static_cast<size_t>(c.id) != i) faults.push_back(name + ": out of place");
        if (c.reach == Reach::Menu && !c.caption) faults.push_back(name + ": no caption");
        if (c.tag > 0 && c.picture == kNoPicture) faults.push_back(name + ": on the tool bar without a picture");
        if (c.picture != kNoPicture && (c.picture < 0 || c.picture >= pictureCount))
            faults.push_back(name + ": picture " + std::to_string(c.picture) + " outside the strip");
        for (size_t j = 0; j < i; ++j)
            if (name == table[j].name) faults.push_back(name + ": named twice");
        // A key is in stored form when turning its text into a key sequence and back gives the
        // same text; an empty key is skipped.
        for (const char* key : {c.shortcut, c.secondShortcut})
            if (*key && ShortCutToText(TextToShortCut(key)) != key)
                faults.push_back(name + ": shortcut \"" + key + "\" is not in the stored form");
        if (*c.shortcut && std::string_view(c.shortcut) == c.secondShortcut)
            faults.push_back(name + ": key " + c.shortcut + " given twice");
        for (size_t j = 0; j < i; ++j)
            for (const char* key : {c.shortcut, c.secondShortcut})
                for (const char* other : {table[j].shortcut, table[j].secondShortcut})
                    if (*key && std::string_view(key) == other)
                        faults.push_back(name + ": key " + key + " also given to " + table[j].name);
    }
    return faults;
}

const char* MenuName(MenuId id) { return kMenuNames[static_cast<size_t>(id)]; }

// --- menus ---------------------------------------------------------------------------

class CommandMenu : public QMenu {
public:
    using QMenu::QMenu;
    QString ItemText(QAction* action) const {
        QStyleOptionMenuItem option;
        initStyleOption(&option, action);
        return option.text;
    }

protected:
    // Qt puts the key after a tab in the item's text; that part is replaced, while an action whose
    // own text already holds a tab keeps it.
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override {
        QMenu::initStyleOption(option, action);
        if (action->shortcut().isEmpty() || action->text().contains('\t')) return;
        const qsizetype tab = option->text.indexOf('\t');
        if (tab >= 0) option->text = option->text.left(tab + 1) + QString::fromStdString(ShortCutToText(action->shortcut()));
    }
};

QMenu* NewCommandMenu(QWidget* parent) { return new CommandMenu(parent); }

namespace {
// The keys of a command: the first (maybe none), then the second when it
// has one.  The first stays first, so shortcut() is always the stored one.
QList<QKeySequence> Keys(const CommandDef& def, const QKeySequence& first) {
    QList<QKeySequence> keys{first};
    if (*def.secondShortcut) keys << TextToShortCut(def.secondShortcut);
    return keys;
}
}  // namespace

QString MenuItemText(const QMenu* menu, QAction* action) {
    // Menus not made by NewCommandMenu give the action's bare text, without its key.
    if (auto* m = dynamic_cast<const CommandMenu*>(menu)) return m->ItemText(action);
    return action->text();
}

// --- the set of actions ----------------------------------------------------------------

CommandSet::CommandSet(QObject* owner) {
    // Each action is parented to owner, which frees it, and starts disabled until a feature
    // enables it.
    actions_.reserve(std::size(kCommands));
    for (const auto& def : kCommands) {
        auto* a = new QAction(owner);
        a->setObjectName(def.name);
        a->setProperty("tag", def.tag);
        a->setShortcuts(Keys(def, TextToShortCut(def.shortcut)));
        a->setEnabled(false);
        actions_.push_back(a);
    }
}

QMenu* CommandSet::NewMenu(QWidget* parent) {
    QMenu* menu = NewCommandMenu(parent);
    RefreshBeforeOpening(menu);
    return menu;
}

void CommandSet::RefreshBeforeOpening(QMenu* menu) {
    // The connection is tied to the menu and ends with it; each opening calls Refresh first.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this] { Refresh(); });
}

QAction* CommandSet::Find(std::string_view name) const {
    const auto id = FindCommand(name);
    return id ? (*this)[*id] : nullptr;
}

void CommandSet::Bind(Feature by, Cmd id, std::function<void()> handler) {
    const CommandDef& def = CommandInfo(id);
    // Binding another feature's command stops the run at once, naming the command on stderr.
    if (def.owner != by) {
        std::fprintf(stderr, "command %s bound by a feature that does not own it\n", def.name);
        std::abort();
    }
    QAction* a = (*this)[id];
    // Marked for the check that every command of the table can act.
    a->setProperty("bound", true);
    // A second Bind adds another handler; UnbindAll drops every one.
    QObject::connect(a, &QAction::triggered, a, [a, handler = std::move(handler)] {
        // A disabled command does nothing, whichever way it was reached.
        if (a->isEnabled()) handler();
    });
}

void CommandSet::UnbindAll() {
    for (QAction* a : actions_) {
        // A null receiver and slot disconnect every receiver of triggered, also connections made
        // outside Bind.
        QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
        a->setProperty("bound", false);
    }
}

void CommandSet::ApplyCaptions() {
    for (const auto& def : kCommands) {
        QAction* a = (*this)[def.id];
        if (def.caption) a->setText(ToQ(LoadStr(*def.caption)));
        if (def.hint) {
            const auto [tip, status] = SplitHint(ToQ(LoadStr(*def.hint)));
            a->setToolTip(tip);
            a->setStatusTip(status);
        }
    }
}

void CommandSet::LoadShortcuts(IniStore& ini) {
    for (const auto& def : kCommands) {
        if (!*def.shortcut) continue;  // only commands that have one may get one
        QAction* a = (*this)[def.id];
        // A text that names no key gives the command no shortcut of its own;
        // the second key stays.
        a->setShortcuts(Keys(def, TextToShortCut(LoadActionShortcut(ini, def.name, ShortCutToText(a->shortcut())))));
    }
}

void CommandSet::CollectShortcuts(std::map<std::string, std::string>& out) const {
    for (const auto& def : kCommands) {
        QAction* a = (*this)[def.id];
        // A command whose table key was cleared saves an empty text rather than being left out.
        if (*def.shortcut || !a->shortcut().isEmpty()) out[def.name] = ShortCutToText(a->shortcut());
    }
}

void CommandSet::SetPictures(const TImageList& images, bool inMenus) {
    for (const auto& def : kCommands) {
        // The icon shows in menus only when inMenus is set; on tool bars it shows either way.
        if (def.picture == kNoPicture) continue;
        QAction* a = (*this)[def.id];
        a->setIcon(images.Icon(def.picture));
        a->setIconVisibleInMenu(inMenus);
    }
}

}  // namespace kv
