// Help: the page is found where the program is installed and opened by the
// desktop; "Что это такое?" shows the focused control's hint; the about box
// names the data folder in its hint.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QtTest>
#include <fstream>

#include "app/detail_pane.h"
#include "app/help_tip.h"
#include "app/main_data.h"
#include "app/main_window.h"
#include "app/record_lists.h"
#include "app/group_tree.h"
#include "core/settings_pool.h"
#include "dialogs/about_box.h"
#include "platform/shell_open.h"
#include "support/temp_dir.h"
#include "support/when_modal.h"
#include "ui/ask.h"
#include "tray_fixture.h"

using namespace kv;
using namespace kvtest;
namespace fs = std::filesystem;

namespace {

// Scans every top-level widget for a visible one whose class is QWhatsThat, the class of the
// What's This pop-up, and returns null when none is up; the tests call it before triggering to
// prove the pop-up comes from the trigger and not from an earlier one.
QWidget* ShownWhatsThis() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qstrcmp(w->metaObject()->className(), "QWhatsThat") == 0) return w;
    return nullptr;
}

// The environment is taken by value and only its opener is pointed at the given object, so every
// shell-open the window makes is recorded there; that object must outlive the window built with
// the result.
WindowEnvironment WithOpener(WindowEnvironment environment, IShellOpen& opener) {
    environment.opener = &opener;
    return environment;
}

}  // namespace

// Each test builds its own window on a temporary folder; the shell opener is the one member shared
// by all of them, so cleanup resets it.
class HelpTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test: the opener loses its recorded calls and any failing result,
    // XDG_DATA_DIRS stops pointing into a removed temporary folder, and cached settings stores for
    // that folder are dropped, so no test sees another's state.
    void cleanup() {
        shell_ = FakeShellOpen{};
        qunsetenv("XDG_DATA_DIRS");
        IniPool().Clear();
    }

    // XDG_DATA_DIRS names a share folder that does not yet hold kvarnel/kvarnel.html, so the
    // command starts disabled; the page is looked for each time the Help menu is about to show,
    // which is why the signal is emitted again once the file exists.
    void helpOpensTheInstalledPageAndIsOffWithoutOne() {
        FakeDesktop desk;
        TempDir dir;
        const fs::path share = dir.path() / "share";
        qputenv("XDG_DATA_DIRS", QByteArray::fromStdString(share.string()));
        TMainZtForm w(dir.path(), CreateMainData(), WithOpener(desk.Environment(), shell_));
        QVERIFY(w.FormCreate());
        QAction* help = w.Command(Cmd::HelpAction);
        // Emitting aboutToShow makes the window update the command's enabled state as a real
        // opening of the menu would.
        emit w.Menu(MenuId::HelpMenu)->aboutToShow();
        QVERIFY(!help->isEnabled());

        fs::create_directories(share / "kvarnel");
        std::ofstream(share / "kvarnel" / "kvarnel.html") << "<html></html>";
        emit w.Menu(MenuId::HelpMenu)->aboutToShow();
        QVERIFY(help->isEnabled());
        help->trigger();
        // One open request, of the file kind, whose target is the full path of the page found
        // under the share folder.
        QCOMPARE(shell_.calls.size(), size_t(1));
        QCOMPARE(shell_.calls[0].kind, FakeShellOpen::Call::File);
        QCOMPARE(shell_.calls[0].target, QString::fromStdString((share / "kvarnel" / "kvarnel.html").string()));
        w.FormDestroy();
    }

    // With no program for HTML pages the user learns so, and where the page
    // is to open it some other way.
    void helpWithoutAProgramSaysWhereThePageIs() {
        // The page exists, but the opener reports failure, so the window must tell the user and
        // give the path to open it some other way.
        FakeDesktop desk;
        TempDir dir;
        const fs::path share = dir.path() / "share";
        fs::create_directories(share / "kvarnel");
        std::ofstream(share / "kvarnel" / "kvarnel.html") << "<html></html>";
        qputenv("XDG_DATA_DIRS", QByteArray::fromStdString(share.string()));
        TMainZtForm w(dir.path(), CreateMainData(), WithOpener(desk.Environment(), shell_));
        QVERIFY(w.FormCreate());
        // Prompts are recorded here instead of being shown as modal boxes, so the error can be
        // read back and nothing blocks.
        ScriptedPrompts prompts(w);
        // Set after FormCreate and before the trigger, so only the help request meets the failure.
        shell_.result = false;
        emit w.Menu(MenuId::HelpMenu)->aboutToShow();
        w.Command(Cmd::HelpAction)->trigger();
        QCOMPARE(shell_.calls.size(), size_t(1));
        // One error and nothing else: the message, a CRLF, then the full path of the page.
        QCOMPARE(prompts.asked().size(), size_t(1));
        QCOMPARE(prompts.asked()[0].kind, PromptKind::Error);
        QCOMPARE(prompts.asked()[0].text,
                 QString::fromUtf8("Не найдена программа, которая открыла бы справку (страницу HTML). Файл справки:\r\n") +
                     QString::fromStdString((share / "kvarnel" / "kvarnel.html").string()));
        w.FormDestroy();
    }

    // The tree and the lists have no hint of their own: what their commands
    // do describes them, as their pop-up menus offer them.
    void whatIsThisOnTheTreeAndTheListsNamesTheirCommands() {
        FakeDesktop desk;
        TempDir dir;
        TMainZtForm w(dir.path(), CreateMainData(), WithOpener(desk.Environment(), shell_));
        QVERIFY(w.FormCreate());
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Passing the help-tip action gives the hint as the commands of the control's pop-up menu,
        // one "name — status tip" line each, with that action itself left out; without it, as on
        // the next lines, "Что это такое" is part of the hint.
        QAction* tip = w.Command(Cmd::HelpTipAction);
        const QString tree = ControlHint(&w.Tree(), tip);
        QVERIFY2(tree.startsWith(QString::fromUtf8("Добавить группу — Добавить новую группу в дерево групп\n")),
                 qPrintable(tree));
        QVERIFY(tree.contains(QString::fromUtf8("\nОтправить в Excel — Отправить список записей из текущей группы")));
        QVERIFY(!tree.contains(QString::fromUtf8("Что это такое")));
        QVERIFY(ControlHint(&w.Tree()).contains(QString::fromUtf8("Что это такое")));
        const QString contacts = ControlHint(w.ContactsView(), tip);
        QVERIFY2(contacts.contains(QString::fromUtf8("Изменить — Редактировать выделенную запись")), qPrintable(contacts));
        QVERIFY(ControlHint(w.Lists().TasksView(), tip).contains(QString::fromUtf8("Выполнить сейчас — ")));

        // Asked with the focus in the tree, it shows beside the tree.
        w.Tree().setFocus();
        // Focus changes reach the widget through the event loop, so the check retries until they
        // have.
        QTRY_VERIFY(w.Tree().hasFocus());
        QVERIFY(!ShownWhatsThis());
        tip->trigger();
        QTRY_VERIFY(ShownWhatsThis());
        // Closed so the pop-up does not stay among the top-level widgets into the next test.
        ShownWhatsThis()->close();
        w.FormDestroy();
    }

    // The hint is the first non-empty of the control's tool tip, its trimmed status tip and its
    // What's This text; when all are empty, the status tip of the nearest widget around it is
    // used, and an empty string when there is none or no control at all.
    void theHintOfTheControlOrOfTheNearestAroundIt() {
        QWidget window;
        auto* panel = new QWidget(&window);
        auto* inner = new QLabel(panel);
        auto* bare = new QLabel(&window);
        struct Case {
            QString tip, status, whatsThis, panelStatus, expected;
        };
        const Case cases[] = {
            {"tool tip", "status", "what", "", "tool tip"},
            {"", " status ", "what", "", "status"},
            {"", "", "what", "", "what"},
            {"", "", "", "the panel's", "the panel's"},
        };
        // Every field is set on each pass, so a value from an earlier case cannot decide a later
        // one.
        for (const Case& c : cases) {
            inner->setToolTip(c.tip);
            inner->setStatusTip(c.status);
            inner->setWhatsThis(c.whatsThis);
            panel->setStatusTip(c.panelStatus);
            QCOMPARE(ControlHint(inner), c.expected);
        }
        // The label sits straight on the window, which has no hint either, so nothing is found.
        QCOMPARE(ControlHint(bare), QString());
        QCOMPARE(ControlHint(nullptr), QString());
    }

    void whatIsThisShowsTheFocusedControlsHint() {
        FakeDesktop desk;
        TempDir dir;
        TMainZtForm w(dir.path(), CreateMainData(), WithOpener(desk.Environment(), shell_));
        QVERIFY(w.FormCreate());
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QAction* tip = w.Command(Cmd::HelpTipAction);
        QVERIFY(tip->isEnabled());
        w.Detail().setFocus();
        QTRY_VERIFY(w.Detail().hasFocus());
        // The detail pane has a hint of its own, so the pop-up has text to show.
        QVERIFY(!ControlHint(&w.Detail()).isEmpty());
        QVERIFY(!ShownWhatsThis());
        tip->trigger();
        QTRY_VERIFY(ShownWhatsThis());
        QWidget* popup = ShownWhatsThis();
        // Beside the control it describes.
        QVERIFY(QRect(w.Detail().mapToGlobal(QPoint(0, 0)), w.Detail().size()).contains(popup->pos()));
        popup->close();
        w.FormDestroy();
    }

    void aboutBoxNamesTheDataFolder() {
        FakeDesktop desk;
        TempDir dir;
        TMainZtForm w(dir.path(), CreateMainData(), WithOpener(desk.Environment(), shell_));
        QVERIFY(w.FormCreate());
        QString hint;
        // Registered before the trigger: the callback runs once the about box is modal, reads the
        // version label's tool tip and accepts the box, which ends its loop so the trigger
        // returns.
        WhenModal<TAboutBox>([&hint](TAboutBox* box) {
            hint = box->VersionLabel->toolTip();
            box->accept();
        });
        w.Command(Cmd::AboutAction)->trigger();
        // The tool tip is exactly the data folder the window was built on.
        QCOMPARE(hint, QString::fromStdString(dir.path().string()));
        w.FormDestroy();
    }

private:
    // Reset to a default-constructed value after each test, so calls and a failing result never
    // carry over.
    FakeShellOpen shell_;
};

// QTEST_MAIN creates the application object that the widgets and windows in these tests need.
QTEST_MAIN(HelpTest)
#include "test_help.moc"
