// On a real X desktop with a window manager: the desktop's own back and
// forward keys (Alt+Left, Alt+Right) step through the records opened, and
// menus opened with the mouse show their commands as they stand at that
// moment (the detail pane's Copy over a link at the first right click, the
// task log in the History menu once it appeared).
#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include "app/detail_pane.h"
#include "app/group_tree.h"
#include "app/main_data.h"
#include "app/main_window.h"
#include "app/record_lists.h"
#include "core/datafile.h"
#include "core/records.h"
#include "core/settings_pool.h"
#include "core/task_log.h"
#include "support/active_window.h"
#include "support/desktop_input.h"
#include "support/link_spans.h"
#include "support/temp_dir.h"

using namespace kv;
namespace fs = std::filesystem;

namespace {

// Each of the three contacts gets one email address and no defaults. Only the names matter for the
// back and forward test; the address gives the detail pane a mail link to click.
std::unique_ptr<TMainZtForm> Started(const fs::path& folder) {
    DataFileContents c;
    for (const char* name : {"Anna", "Boris", "Vera"}) {
        auto r = std::make_unique<TAddressRecord>();
        r->fio = name;
        r->AddEmail(std::string(name) + "@example.org", "");
        c.contacts.Add(std::move(r));
    }
    bool backup = false;
    SaveDataFile(folder, kDefaultDataFileKey, c, backup);
    return kvtest::StartedAndActive(folder, {}, QSize(1000, 640));
}

// The search is linear on the name and returns nullptr when no contact has it. Callers dereference
// the result at once, so the name must exist.
TAbstractRecord* Contact(TMainZtForm& w, const char* name) {
    for (auto& r : w.Data().Contents()->contacts)
        if (static_cast<TAddressRecord&>(*r).fio == name) return r.get();
    return nullptr;
}

// When no record has focus this returns an empty QString, so QTRY_COMPARE keeps polling instead of
// failing on a null pointer.
QString Focused(TMainZtForm& w) {
    TAbstractRecord* r = w.Lists().FocusedRecord(lpContacts);
    return r ? QString::fromStdString(static_cast<TAddressRecord*>(r)->fio) : QString();
}

}  // namespace

// Three desktop tests, each with its own window and folder. cleanup clears the task log folder and
// the settings pool after each one, so the log and the ini values do not carry over.
class MenusAndKeysTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        SetTaskLogFolder({});
        IniPool().Clear();
    }

    void altArrowsGoBackAndForward() {
        kvtest::TempDir dir;
        auto w = Started(dir.path());
        QVERIFY(w);
        // The history is filled in the order Anna, Boris, Vera, and going to Vera makes the last
        // entry current. Two steps back lead to Boris and then Anna, and two steps forward return
        // to Vera.
        for (const char* name : {"Anna", "Boris", "Vera"}) w->Navigation().AddToNavigationHistory(*Contact(*w, name));
        QVERIFY(w->GoToRecord(*Contact(*w, "Vera")));
        // From the list, and from the detail pane, whose text would take
        // Alt+Left for its own.
        for (QWidget* focus : {static_cast<QWidget*>(w->ContactsView()), static_cast<QWidget*>(&w->Detail())}) {
            // Because each pass ends back at Vera, the second pass, from the detail pane, expects
            // the same names as the first.
            focus->setFocus();
            QTRY_VERIFY(focus->hasFocus());
            // --clearmodifiers keeps any modifier already held on the desktop from mixing into the
            // Alt chord.
            QVERIFY(kvtest::XDoTool({"key", "--clearmodifiers", "alt+Left"}));
            QTRY_COMPARE(Focused(*w), QString("Boris"));
            QVERIFY(kvtest::XDoTool({"key", "--clearmodifiers", "alt+Left"}));
            QTRY_COMPARE(Focused(*w), QString("Anna"));
            // Focus is set again before stepping forward, so both directions are sent from the
            // same widget.
            focus->setFocus();
            QTRY_VERIFY(focus->hasFocus());
            QVERIFY(kvtest::XDoTool({"key", "--clearmodifiers", "alt+Right"}));
            QTRY_COMPARE(Focused(*w), QString("Boris"));
            QVERIFY(kvtest::XDoTool({"key", "--clearmodifiers", "alt+Right"}));
            QTRY_COMPARE(Focused(*w), QString("Vera"));
        }
        w->FormDestroy();
    }

    void copyIsOnAtTheFirstRightClickOverALink() {
        kvtest::TempDir dir;
        auto w = Started(dir.path());
        QVERIFY(w);
        QVERIFY(w->GoToRecord(*Contact(*w, "Anna")));
        DetailPane& pane = w->Detail();
        QTRY_VERIFY(pane.toPlainText().contains("Anna@example.org"));
        QTRY_COMPARE(kvtest::Spans(pane.Links(dlMail)).size(), 1);
        const kvtest::Span mail = kvtest::Spans(pane.Links(dlMail)).at(0);
        QVERIFY(!pane.textCursor().hasSelection());
        QTextCursor at(pane.document());
        // A position two characters into the span puts the pointer inside the link rather than on
        // its edge.
        at.setPosition(mail.start + 2);
        const QPoint global = pane.viewport()->mapToGlobal(pane.cursorRect(at).center());
        // The pane's menu runs modal: what it shows is read while it is open.
        QMenu* menu = pane.PopupMenu();
        QAction* copy = w->Command(Cmd::CopyDetailItem);
        QAction* mailTo = w->Command(Cmd::MailDetailAction);
        // What the menu shows is copied into this struct while the menu is open, because its state
        // may change once the menu closes.
        struct Seen {
            bool shown = false, copyShown = false, copyOn = false, mailShown = false;
            QString selected;
        } seen;
        QTimer poll;
        poll.setInterval(50);
        // The timer runs inside the menu's own loop. It does nothing until the menu is visible,
        // waits 200 ms for the paint and then records what it sees. Closing the menu ends the
        // loop, so the test can go on.
        connect(&poll, &QTimer::timeout, this, [&] {
            if (!menu->isVisible()) return;
            poll.stop();
            QTest::qWait(200);  // painted
            kvtest::SaveShot("detail-popup-over-link");
            seen = {true, menu->actions().contains(copy) && copy->isVisible(), copy->isEnabled(),
                    mailTo->isVisible(), pane.textCursor().selectedText()};
            menu->close();
        });
        poll.start();
        QVERIFY(kvtest::XDoTool(
            {"mousemove", "--sync", QString::number(global.x()), QString::number(global.y()), "click", "3"}));
        // This allows up to ten seconds for the right click to reach the pane and for its menu to
        // appear.
        QTRY_VERIFY_WITH_TIMEOUT(seen.shown, 10000);
        QTRY_VERIFY(!menu->isVisible());
        // The selected text equals the link's text, so the first right click already selected the
        // link under the pointer.
        QCOMPARE(seen.selected, mail.text);
        QVERIFY(seen.copyShown);
        QVERIFY(seen.copyOn);
        QVERIFY(seen.mailShown);
        w->FormDestroy();
    }

    void historyMenuOffersTheTaskLogOnceItAppeared() {
        kvtest::TempDir dir;
        auto w = Started(dir.path());
        QVERIFY(w);
        // The log folder is set only after the window has started, so the menu has to notice a log
        // that appeared later.
        SetTaskLogFolder(dir.path());
        QMenu* history = w->Menu(MenuId::HistoryMenu);
        QAction* log = w->Command(Cmd::TasksHistoryAction);
        const QRect item = w->menuBar()->actionGeometry(history->menuAction());
        QVERIFY(item.isValid());
        const QPoint at = w->menuBar()->mapToGlobal(item.center());
        QVERIFY(kvtest::ClickAt(at));
        QVERIFY(kvtest::WaitShown(history));
        // No task has been logged yet, so the log command starts out disabled.
        QVERIFY(!log->isEnabled());
        kvtest::CloseMenu(history);

        // The first task written to the log, as the task timer writes it.
        SetLogTasksExecution(true);
        // Logging has to be on for the write to take place, and WriteTaskLog reports whether it
        // did.
        QVERIFY(WriteTaskLog("SMSG (TMR):\tAnna"));
        // The menu is reopened at the same point, so a change in the enabled state shows that the
        // command is updated when the menu opens.
        QVERIFY(kvtest::ClickAt(at));
        QVERIFY(kvtest::WaitShown(history));
        kvtest::SaveShot("history-menu-task-log");
        QVERIFY(log->isEnabled());
        kvtest::CloseMenu(history);
        // Logging is turned off before the end, because cleanup clears only the folder and the
        // settings pool.
        SetLogTasksExecution(false);
        w->FormDestroy();
    }
};

QTEST_MAIN(MenusAndKeysTest)
#include "test_menus_and_keys.moc"
