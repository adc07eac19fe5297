/*
 * Sets menu titles and their tool and status tips from the string table, and marks the window
 * caption of a read-only session. Hints are split at their first bar by SplitHint, which the
 * command captions use as well.
 */
#include "app/captions.h"

#include <QAction>
#include <QMenu>
#include <optional>

#include "app/commands.h"
#include "core/data_session.h"
#include "kv_strings.h"
#include "ui/qstr.h"

namespace kv {

namespace {
// One menu's strings; an empty caption or hint leaves that part of the menu as it is.
struct MenuCaption {
    MenuId id;
    std::optional<Str> caption;
    std::optional<Str> hint;
};
const MenuCaption kMenuCaptions[] = {
    {MenuId::FileMenu, Str::MenuFileMenuCap, Str::MenuFileMenuHint},
    {MenuId::BackupMenu, Str::MenuBackupMenuCap, Str::MenuBackupMenuHint},
    {MenuId::EditMenu, Str::MenuEditMenuCap, Str::MenuEditMenuHint},
    {MenuId::StyleMenu, Str::MenuStyleMenuCap, Str::MenuStyleMenuHint},
    {MenuId::ViewMenu, Str::MenuViewMenuCap, Str::MenuViewMenuHint},
    {MenuId::ServiceMenu, Str::MenuServiceMenuCap, Str::MenuServiceMenuHint},
    {MenuId::HistoryMenu, Str::MenuHistoryMenuCap, Str::MenuHistoryMenuHint},
    {MenuId::HelpMenu, Str::MenuHelpMenuCap, Str::MenuHelpMenuHint},
    {MenuId::ListGroupItem, Str::MenuListGroupItemCap, std::nullopt},
};
}  // namespace

std::pair<QString, QString> SplitHint(const QString& hint) {
    // "Save|Saves the data" gives ("Save", "Saves the data"); only the first bar splits, so any
    // later bar stays in the status text.
    const int bar = hint.indexOf('|');
    if (bar < 0) return {hint, hint};
    return {hint.left(bar), hint.mid(bar + 1)};
}

QString MainWindowCaption(const QString& nodeCaption, const DataSession& session) {
    if (session.State() != SessionState::ReadOnly) return nodeCaption;
    return nodeCaption + ToQ(LoadStr(Str::CaptionReadOnlyMark));
}

void ApplyMenuCaption(QMenu* menu, MenuId id) {
    // Every entry with this id is applied, not just the first.
    for (const auto& e : kMenuCaptions) {
        if (e.id != id) continue;
        if (e.caption) menu->setTitle(ToQ(LoadStr(*e.caption)));
        if (e.hint) {
            const auto [tip, status] = SplitHint(ToQ(LoadStr(*e.hint)));
            menu->menuAction()->setToolTip(tip);
            menu->menuAction()->setStatusTip(status);
        }
    }
}

}  // namespace kv
