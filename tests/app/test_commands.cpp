// The command table and the action set built from it: the table's own check
// (on the real table and on broken ones), menus showing stored shortcuts, and
// disabled commands doing nothing.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include "app/commands.h"
#include "ui/image_strips.h"
#include "ui/program_resources.h"

using namespace kv;

// Everything is driven through CommandSet, CheckCommandTable and the table functions, without a
// main window.
class CommandsTest : public QObject {
    Q_OBJECT
private slots:
    void tableIsSound();
    void checkFindsBrokenTables_data();
    void checkFindsBrokenTables();
    void namesFindTheirCommands();
    void menusShowStoredShortcuts_data();
    void menusShowStoredShortcuts();
    void disabledCommandDoesNothing();
};

void CommandsTest::tableIsSound() {
    InitProgramResources();
    // The picture strip is loaded first because CheckCommandTable checks each picture index
    // against its count.
    TImageList strip(16, 16, "ACTIONIMAGELIST");
    LoadImageStripFromFileOrResource(strip, strip.Name(), {});
    QVERIFY(strip.Count() > 0);
    const auto faults = CheckCommandTable(AllCommands(), strip.Count());
    // Only the first fault is printed when the check fails.
    QVERIFY2(faults.empty(), faults.empty() ? "" : faults.front().c_str());
    // kCommandCount must match the number of entries in the table.
    QCOMPARE(static_cast<int>(AllCommands().size()), kCommandCount);
}

void CommandsTest::checkFindsBrokenTables_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("expected");
    // Each row pairs a fault number with the start of the single fault text expected; shortcuts
    // must use the stored spelling and modifier order, not the toolkit's.
    QTest::newRow("toolkit spelling of a shortcut") << 0 << "EditRecAction: shortcut \"Ctrl+Return\"";
    QTest::newRow("modifiers out of the stored order") << 1 << "AddGroupAction: shortcut \"Ctrl+Shift+G\"";
    QTest::newRow("menu item without a caption") << 2 << "ExitAction: no caption";
    QTest::newRow("tool bar command without a picture") << 3 << "PrintAction: on the tool bar without a picture";
    QTest::newRow("picture beyond the strip") << 4 << "HelpAction: picture 40 outside the strip";
    QTest::newRow("name used twice") << 5 << "ExitAction: named twice";
    QTest::newRow("key of another command") << 6 << "AboutAction: key Ctrl+N also given to AddNewRecAction";
    QTest::newRow("second key of another command") << 7 << "AboutAction: key Ctrl+N also given to AddNewRecAction";
    QTest::newRow("second key out of the stored form") << 8 << "AboutAction: shortcut \"Alt+Return\"";
    QTest::newRow("the same key twice") << 9 << "AboutAction: key Alt+Left given twice";
}

void CommandsTest::checkFindsBrokenTables() {
    QFETCH(int, fault);
    QFETCH(QString, expected);
    // Without a change, "broken" is a second copy of Exit, which yields the "named twice" fault of
    // case 5.
    const CommandDef exit = CommandInfo(Cmd::ExitAction);
    // AddNewRecAction holds Ctrl+N, which cases 6 and 7 give to About again.
    std::vector<CommandDef> table{CommandInfo(Cmd::AddNewRecAction), exit};
    CommandDef broken = exit;
    switch (fault) {
    // The comma operator replaces the entry and then breaks one field of it, in a single
    // statement.
    case 0: broken = CommandInfo(Cmd::EditRecAction), broken.shortcut = "Ctrl+Return"; break;
    case 1: broken = CommandInfo(Cmd::AddGroupAction), broken.shortcut = "Ctrl+Shift+G"; break;
    case 2: broken.caption.reset(); break;
    case 3: broken = CommandInfo(Cmd::PrintAction), broken.picture = kNoPicture; break;
    case 4: broken = CommandInfo(Cmd::HelpAction), broken.picture = 40; break;
    case 5: break;
    case 6: broken = CommandInfo(Cmd::AboutAction), broken.shortcut = "Ctrl+N"; break;
    case 7: broken = CommandInfo(Cmd::AboutAction), broken.secondShortcut = "Ctrl+N"; break;
    case 8: broken = CommandInfo(Cmd::AboutAction), broken.secondShortcut = "Alt+Return"; break;
    case 9: broken = CommandInfo(Cmd::AboutAction), broken.shortcut = broken.secondShortcut = "Alt+Left"; break;
    }
    // Identifiers in table order, as the real table keeps them.
    table[0].id = Cmd(0), table[1].id = Cmd(1), broken.id = Cmd(2);
    // For the missing caption, the broken Exit replaces the original instead of joining it, so no
    // "named twice" fault appears; its id becomes 1 to keep the order.
    if (fault == 2) table.pop_back(), broken.id = Cmd(1);
    table.push_back(broken);
    // A strip of 40 pictures allows indexes 0 to 39, so picture 40 in case 4 falls outside it.
    const auto faults = CheckCommandTable(table, 40);
    // Exactly one fault shows that the rest of the small table passes the check.
    QCOMPARE(faults.size(), size_t(1));
    QVERIFY2(QString::fromStdString(faults[0]).startsWith(expected), faults[0].c_str());
}

void CommandsTest::namesFindTheirCommands() {
    QCOMPARE(FindCommand("AddGroupAction"), std::optional<Cmd>(Cmd::AddGroupAction));
    QCOMPARE(FindCommand("WebPopupAction"), std::optional<Cmd>(Cmd::WebPopupAction));
    // Names must match in full: a prefix or an empty name finds nothing.
    QVERIFY(!FindCommand("AddGroupActio"));
    QVERIFY(!FindCommand(""));
    QObject owner;
    CommandSet set(&owner);
    // Find by name returns the same action as indexing by Cmd, and that action is named after its
    // command.
    QCOMPARE(set.Find("ExitAction"), set[Cmd::ExitAction]);
    QCOMPARE(set[Cmd::ExitAction]->objectName(), QString("ExitAction"));
    QVERIFY(!set.Find("NoSuchAction"));
}

void CommandsTest::menusShowStoredShortcuts_data() {
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QString>("shown");
    // The shown suffix is a tab plus the stored shortcut, such as "Ctrl+Enter" and "Shift+Ctrl+G",
    // rather than the toolkit's wording.
    QTest::newRow("Enter") << int(Cmd::EditRecAction) << "\tCtrl+Enter";
    QTest::newRow("Shift before Ctrl") << int(Cmd::AddGroupAction) << "\tShift+Ctrl+G";
    QTest::newRow("Del") << int(Cmd::DeleteRecAction) << "\tCtrl+Del";
    QTest::newRow("no shortcut") << int(Cmd::ExitAction) << "";
}

void CommandsTest::menusShowStoredShortcuts() {
    QFETCH(int, cmd);
    QFETCH(QString, shown);
    QWidget owner;
    CommandSet set(&owner);
    // ApplyCaptions gives the actions their text, which the check below requires to be non-empty.
    set.ApplyCaptions();
    QMenu* menu = NewCommandMenu(&owner);
    QAction* a = set[Cmd(cmd)];
    menu->addAction(a);
    const QString text = MenuItemText(menu, a);
    QVERIFY(!a->text().isEmpty());
    // A command without a shortcut shows its caption alone.
    QCOMPARE(text, a->text() + shown);
}

void CommandsTest::disabledCommandDoesNothing() {
    QObject owner;
    CommandSet set(&owner);
    int runs = 0;
    // Binding a handler leaves the action disabled.
    set.Bind(Feature::Session, Cmd::AboutAction, [&] { ++runs; });
    QAction* about = set[Cmd::AboutAction];
    QVERIFY(!about->isEnabled());
    // A disabled QAction does nothing when triggered, so the handler must not run until the action
    // is enabled.
    about->trigger();
    QCOMPARE(runs, 0);
    about->setEnabled(true);
    about->trigger();
    QCOMPARE(runs, 1);
}

int main(int argc, char** argv) {
    // A full QApplication is used because the test creates a QWidget and a QMenu.
    QApplication app(argc, argv);
    CommandsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_commands.moc"
