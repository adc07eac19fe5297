// Every command of the table can act in the running window: a feature bound
// its handler, and the user has a way to it (a menu of the window, a list's
// or the tray's pop-up menu, a key, the tool bar).  The few commands no
// trigger is meant to reach are named below with the reason.
#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QTreeView>
#include <QtTest>
#include <map>

#include "app/group_tree.h"
#include "app/main_data.h"
#include "app/main_window.h"
#include "core/settings_pool.h"
#include "main_fixture.h"
#include "support/temp_dir.h"
#include "tray_fixture.h"

using namespace kv;
using namespace kvtest;

namespace {

// Commands that stand in the table for their stored name and caption only.
const std::map<QString, const char*> kNoTrigger = {
    {"ShowHideTicker", "moves the tree round its roots; nothing in the program offers it"},
    {"FontGroupItem", "a caption and a hint without an action: the list font is chosen in the options"},
};

// The ways to a command: "menu NAME", "key", "tool bar".
QStringList WaysTo(QAction* action, TMainZtForm& w) {
    QStringList ways;
    for (QMenu* menu : w.findChildren<QMenu*>())
        if (menu->actions().contains(action)) ways << "menu " + menu->objectName();
    for (const QKeySequence& key : action->shortcuts())
        if (!key.isEmpty() && w.actions().contains(action)) ways << "key";
    for (QToolBar* bar : w.findChildren<QToolBar*>())
        if (bar->actions().contains(action)) ways << "tool bar";
    return ways;
}

}  // namespace

class CommandReachTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { IniPool().Clear(); }

    void everyCommandHasAHandlerAndAWayToIt() {
        FakeDesktop desk;  // the tray menu is built with a tray host present
        TempDir dir;
        WriteDataFile(dir.path(), {});
        TMainZtForm w(dir.path(), CreateMainData(), desk.Environment());
        QVERIFY(w.FormCreate());
        QStringList faults;
        for (const CommandDef& def : AllCommands()) {
            const QString name = def.name;
            QAction* action = w.Command(def.id);
            const bool bound = action->property("bound").toBool();
            const QStringList ways = WaysTo(action, w);
            if (kNoTrigger.count(name)) {
                // Listed as unreachable, it must stay so: no dead item.
                if (!ways.isEmpty()) faults << name + ": listed without a trigger but reached by " + ways.join(", ");
                continue;
            }
            if (!bound) faults << name + ": no handler";
            if (ways.isEmpty()) faults << name + ": no menu, key or tool bar reaches it";
        }
        QVERIFY2(faults.isEmpty(), qPrintable("\n" + faults.join("\n")));
        w.FormDestroy();
    }

    // Each key of each command, pressed in the window with the focus in a
    // list, acts as that command and no other: no control of the window
    // takes it first, and no two commands share it.
    void everyKeyReachesItsCommand() {
        FakeDesktop desk;
        TempDir dir;
        WriteDataFile(dir.path(), {});
        TMainZtForm w(dir.path(), CreateMainData(), desk.Environment());
        QVERIFY(w.FormCreate());
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // A record selected, as the styles' menu needs one to open.
        w.Tree().SelectNode(w.Tree().ContactsRoot());
        w.ContactsView()->setCurrentIndex(w.ContactsView()->model()->index(0, 0));
        QVERIFY(w.Menu(MenuId::StyleMenu)->isEnabled());
        w.ContactsView()->setFocus();
        QTRY_VERIFY(w.ContactsView()->hasFocus());
        // Only the way to the command is looked at, not what it does.
        w.Commands().UnbindAll();
        std::map<QAction*, int> fired;
        for (const CommandDef& def : AllCommands()) {
            QAction* a = w.Command(def.id);
            a->setEnabled(true);
            a->setVisible(true);
            connect(a, &QAction::triggered, this, [&fired, a] { ++fired[a]; });
        }
        QStringList faults;
        for (const CommandDef& def : AllCommands()) {
            QAction* a = w.Command(def.id);
            for (const QKeySequence& key : a->shortcuts()) {
                if (key.isEmpty()) continue;
                fired.clear();
                QTest::keySequence(w.ContactsView(), key);
                const QString name = QString(def.name) + " " + key.toString();
                if (fired[a] != 1) faults << name + ": not reached";
                for (const auto& [other, count] : fired)
                    if (other != a && count) faults << name + ": reached " + other->objectName() + " as well";
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable("\n" + faults.join("\n")));
        // The desktop's own back and forward keys are among them.
        for (Cmd cmd : {Cmd::NavigationHistoryGotoPriorAction, Cmd::NavigationHistoryGotoNextAction})
            QCOMPARE(w.Command(cmd)->shortcuts().size(), 2);
        QCOMPARE(w.Command(Cmd::NavigationHistoryGotoPriorAction)->shortcuts().at(1), QKeySequence("Alt+Left"));
        QCOMPARE(w.Command(Cmd::NavigationHistoryGotoNextAction)->shortcuts().at(1), QKeySequence("Alt+Right"));
        w.FormDestroy();
    }

    // The check itself: a command with no way to it is found.
    void aCommandTakenOutOfEveryMenuIsFound() {
        FakeDesktop desk;
        TempDir dir;
        TMainZtForm w(dir.path(), CreateMainData(), desk.Environment());
        QVERIFY(w.FormCreate());
        QAction* about = w.Command(Cmd::AboutAction);
        QVERIFY(!WaysTo(about, w).isEmpty());
        for (QMenu* menu : w.findChildren<QMenu*>()) menu->removeAction(about);
        QVERIFY(WaysTo(about, w).isEmpty());
        w.FormDestroy();
    }
};

QTEST_MAIN(CommandReachTest)
#include "test_command_reach.moc"
