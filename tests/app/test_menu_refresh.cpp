// What a menu shows enabled can act, and what cannot act is shown disabled:
// every menu of the window (menu bar, sub-menus, tool-button drop-downs,
// pop-up menus, the tray's) brings the commands up to date as it opens,
// whatever changed since without a change of selection.
#include <QAction>
#include <QMenu>
#include <QtTest>
#include <map>

#include "command_fixture.h"
#include "core/settings_pool.h"
#include "support/temp_dir.h"
#include "tray_fixture.h"

using namespace kv;
using namespace kvtest;

namespace {

// A menu of the window's own list, or one that shows commands; the rest
// (the clipboard texts of the tray) list no commands.
bool CommandsMenu(TMainZtForm& w, const QMenu& menu) {
    for (int id = 0; id < int(MenuId::Count_); ++id)
        if (w.Menu(MenuId(id)) == &menu) return true;
    for (QAction* a : menu.actions())
        for (const CommandDef& def : AllCommands())
            if (w.Command(def.id) == a) return true;
    return false;
}

// Each command's enabled state turned round.
void TurnRound(const std::vector<QAction*>& commands) {
    for (QAction* a : commands) a->setEnabled(!a->isEnabled());
}

}  // namespace

class MenuRefreshTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { IniPool().Clear(); }

    void everyMenuRefreshesTheCommandsAsItOpens() {
        FakeDesktop desk;  // the tray menu is built with a tray host present
        TempDir dir;
        DataFileContents c;
        AddContact(c, "Иванов Иван", "Друзья");
        SaveRecords(dir.path(), c);
        TMainZtForm w(dir.path(), CreateMainData(), desk.Environment());
        QVERIFY(w.FormCreate());
        w.Tree().SelectNode(w.Tree().ContactsRoot());
        QCOMPARE(SelectRows(w, lpContacts), 1);

        // The commands whose state the enabling rules decide, as they stand.
        std::vector<QAction*> ruled;
        std::map<QAction*, bool> truth;
        w.Commands().Refresh();
        for (const CommandDef& def : AllCommands()) truth[w.Command(def.id)] = w.Command(def.id)->isEnabled();
        std::vector<QAction*> all;
        for (const auto& [a, on] : truth) all.push_back(a);
        TurnRound(all);
        w.Commands().Refresh();
        for (const auto& [a, on] : truth)
            if (a->isEnabled() == on) ruled.push_back(a);
            else a->setEnabled(on);
        QVERIFY(ruled.size() > all.size() / 2);

        QStringList stale, opened;
        for (QMenu* menu : WindowMenus(w)) {
            if (!CommandsMenu(w, *menu)) continue;
            opened << menu->objectName();
            // What the menu shows when nothing is stale: the rules, and
            // whatever the menu's own opening narrows further (the tray's).
            menu->popup(QPoint(10, 10));
            std::map<QAction*, bool> shown;
            for (QAction* a : ruled) shown[a] = a->isEnabled();
            menu->hide();
            TurnRound(ruled);
            menu->popup(QPoint(10, 10));
            for (QAction* a : ruled)
                if (a->isEnabled() != shown[a]) {
                    stale << menu->objectName() + " (" + a->objectName() + ")";
                    break;
                }
            menu->hide();
            // Whatever the menu left stale does not spill into the next.
            w.Commands().Refresh();
        }
        for (const char* name : {"FileMenu", "BackupMenu", "EditMenu", "StyleMenu", "ViewMenu", "ServiceMenu",
                                 "HistoryMenu", "HelpMenu", "TreePopupMenu", "ListGroupItem", "PhonesPopupMenu", "EmailPopUpMenu", "WebPopUpMenu",
                                 "RecordsPopupMenu", "MemosPopupMenu", "RemindersPopUpMenu", "DetailPopUpMenu",
                                 "TrayMenu"})
            QVERIFY2(opened.contains(name), name);
        QVERIFY2(stale.isEmpty(), qPrintable("stale after opening: " + stale.join(", ")));
        w.FormDestroy();
    }
};

QTEST_MAIN(MenuRefreshTest)
#include "test_menu_refresh.moc"
