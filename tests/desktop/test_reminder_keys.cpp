// On a real X desktop with a window manager: a reminder on screen takes the
// keyboard when it first shows and never again by itself.  Its seconds
// leave the main window, and a dialog the user types in, with the keyboard;
// the main window's command keys reach their commands (Ctrl+F, the search)
// from the main window and from the pop-up alike.  A question asked while it
// shows comes above it, with the keyboard.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include "app/group_tree.h"
#include "app/main_data.h"
#include "app/main_window.h"
#include "app/record_lists.h"
#include "core/datafile.h"
#include "core/datetime.h"
#include "core/records.h"
#include "core/reminder.h"
#include "core/settings_pool.h"
#include "desktop/stacking.h"
#include "dialogs/filter_dialog.h"
#include "dialogs/reminder_popup.h"
#include "support/active_window.h"
#include "support/date_at.h"
#include "support/desktop_input.h"
#include "support/temp_dir.h"
#include "ui/msgbox.h"

using namespace kv;
namespace fs = std::filesystem;

namespace {

// Three contacts of the group "Work" and a message task due daily at 9:30;
// the clock stands at 9:29 until the test moves it.
std::unique_ptr<TMainZtForm> Started(const fs::path& folder) {
    SetClockOverride(kvtest::At(2026, 3, 10, 9, 29));
    DataFileContents c;
    for (const char* name : {"Anna", "Boris", "Vera"}) {
        auto r = std::make_unique<TAddressRecord>();
        r->fio = name;
        r->group = "Work";
        c.contacts.Add(std::move(r));
    }
    auto task = std::make_unique<TReminderRecord>();
    task->actiontext = "Call the bank";
    task->recurring = kDaily;
    task->modification = EncodeTime(9, 30, 0, 0);
    task->GetId();
    c.tasks.Add(std::move(task));
    bool backup = false;
    SaveDataFile(folder, kDefaultDataFileKey, c, backup);
    return kvtest::StartedAndActive(folder, {}, QSize(900, 560));
}

TDisplayRemindDialog* Popup() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* popup = qobject_cast<TDisplayRemindDialog*>(w); popup && popup->isVisible()) return popup;
    return nullptr;
}

// 9:30 comes: one tick of the window's task timer, as the timer gives it.
void TaskFallsDue(TMainZtForm& w) {
    SetClockOverride(kvtest::At(2026, 3, 10, 9, 30));
    QTimer* timer = w.findChild<QTimer*>("timerCheckReminderRecord");
    QVERIFY(timer && timer->isActive());
    QTimerEvent event(timer->timerId());
    QCoreApplication::sendEvent(timer, &event);
}

using kvtest::XActiveWindow;
QString XId(QWidget* w) { return QString::number(w->winId()); }

// The user brings a window forward, as a pager or a click on it does.
bool Activate(QWidget* w) { return kvtest::XDoTool({"windowactivate", "--sync", XId(w)}); }

// Seconds of the pop-up's countdown from now.
class PopupSeconds {
public:
    explicit PopupSeconds(TDisplayRemindDialog* popup) {
        QObject::connect(popup->AutoCloseTimer, &QTimer::timeout, &guard_, [this] { ++count; });
    }
    int count = 0;

private:
    QObject guard_;
};

// Every window other than `keep` that took the keyboard while it lives.
class KeyboardTakers {
public:
    explicit KeyboardTakers(QWidget* keep) {
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &guard_, [this, keep](QWindow* now) {
            if (now != keep->windowHandle()) takers << (now ? now->objectName() + "/" + now->title() : "none");
        });
    }
    QStringList takers;

private:
    QObject guard_;
};

// Runs `body` on the search dialog once a key opened it, and closes it.
struct SearchDialogWatch {
    QTimer poll;
    bool seen = false;
    explicit SearchDialogWatch(std::function<void(TFilterDialog*)> body) {
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [this, body] {
            auto* dialog = qobject_cast<TFilterDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            poll.stop();
            seen = true;
            body(dialog);
            dialog->reject();
        });
        poll.start();
    }
};

// How the user comes to a question while the reminder shows.
enum class Asking { DeleteContact, EmptyGroup, Message };

// What a question showed of itself while it was up; it is answered with
// Escape through the X server.
struct QuestionWatch {
    QTimer poll;
    WId box = 0;
    bool above = false, keys = false;
    explicit QuestionWatch(TDisplayRemindDialog* popup) {
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [this, popup] {
            auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!question || !question->isVisible()) return;
            poll.stop();
            box = question->winId();
            above = kvtest::Settled([&] { return kvtest::Above(box, popup->winId()); });
            keys = kvtest::Settled(
                [&] { return XActiveWindow() == box && QApplication::activeWindow() == question; });
            kvtest::SaveShot("reminder-question-" + QString::number(box));
            kvtest::XDoTool({"key", "Escape"});
            QTRY_VERIFY_WITH_TIMEOUT(!question->isVisible(), 20000);
        });
        poll.start();
    }
};

}  // namespace

class ReminderKeysTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        SetClockOverride(kNoDate);
        IniPool().Clear();
    }

    // The user went back to the main window: the pop-up's seconds leave it
    // the keyboard, and Ctrl+F opens the search there.  In the search
    // dialog the typing goes on while the seconds pass.
    void secondsLeaveTheKeyboardWhereTheUserIs() {
        kvtest::TempDir dir;
        auto w = Started(dir.path());
        QVERIFY(w);
        TaskFallsDue(*w);
        QTRY_VERIFY(Popup());
        TDisplayRemindDialog* popup = Popup();
        // Shown over the main window, it took the keyboard once.
        QTRY_COMPARE(QApplication::activeWindow(), popup);
        kvtest::SaveShot("reminder-first-shown");

        QVERIFY(Activate(w.get()));
        QTRY_COMPARE(QApplication::activeWindow(), w.get());
        {
            KeyboardTakers takers(w.get());
            PopupSeconds seconds(popup);
            QTRY_VERIFY_WITH_TIMEOUT(seconds.count >= 4, 60000);
            // A focus change the last second asked for has arrived by now.
            QTest::qWait(500);
            QCOMPARE(takers.takers, QStringList());
            QCOMPARE(QApplication::activeWindow(), w.get());
            QCOMPARE(XActiveWindow(), w->winId());
            QVERIFY(popup->isVisible());
        }
        kvtest::SaveShot("reminder-main-window-keeps-keys");

        struct {
            bool keptKeys = false;
            QString typed;
            int seconds = 0;
        } inDialog;
        SearchDialogWatch watch([&](TFilterDialog* dialog) {
            QTRY_COMPARE(QApplication::activeWindow(), dialog);
            dialog->SearchText->setFocus();
            QTRY_VERIFY(dialog->SearchText->hasFocus());
            KeyboardTakers takers(dialog);
            PopupSeconds seconds(popup);
            QVERIFY(kvtest::XDoTool({"type", "--delay", "50", "ab"}));
            QTRY_VERIFY_WITH_TIMEOUT(seconds.count >= 3, 60000);
            QVERIFY(kvtest::XDoTool({"type", "--delay", "50", "cd"}));
            QTest::qWait(500);
            kvtest::SaveShot("reminder-search-dialog-keeps-keys");
            inDialog = {takers.takers.isEmpty() && QApplication::activeWindow() == dialog &&
                            XActiveWindow() == dialog->winId(),
                        dialog->SearchText->currentText(), seconds.count};
        });
        QVERIFY(kvtest::XDoTool({"key", "--clearmodifiers", "ctrl+f"}));
        QTRY_VERIFY_WITH_TIMEOUT(watch.seen, 20000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(inDialog.seconds >= 3);
        QVERIFY(inDialog.keptKeys);
        QCOMPARE(inDialog.typed, QString("abcd"));
        w->FormDestroy();
    }

    // A question asked while the reminder shows comes above the pop-up
    // (which stays on top of every window) and takes the keyboard, so what
    // Enter or Escape answers is in sight.
    void questionsComeAboveThePopUpWithTheKeyboard_data() {
        QTest::addColumn<Asking>("asking");
        QTest::newRow("Ctrl+Del on a contact") << Asking::DeleteContact;
        QTest::newRow("emptying the group") << Asking::EmptyGroup;
        QTest::newRow("a message") << Asking::Message;
    }
    void questionsComeAboveThePopUpWithTheKeyboard() {
        QFETCH(Asking, asking);
        kvtest::TempDir dir;
        auto w = Started(dir.path());
        QVERIFY(w);
        w->Tree().SelectNode(w->Tree().FindGroupNode(TGroupKind::Contacts, "Work"));
        RecordListView* contacts = w->Lists().ContactsView();
        QTRY_COMPARE(contacts->model()->rowCount(), 3);
        TaskFallsDue(*w);
        QTRY_VERIFY(Popup());
        TDisplayRemindDialog* popup = Popup();
        QTRY_COMPARE(QApplication::activeWindow(), popup);
        // The user goes back to the list; the pop-up stays on top.
        QVERIFY(Activate(w.get()));
        QTRY_COMPARE(QApplication::activeWindow(), w.get());
        w->Lists().SelectRecord(lpContacts, w->Data().Contents()->contacts[0]);
        contacts->setFocus();
        QVERIFY(kvtest::Settled([&] { return kvtest::Above(popup->winId(), w->winId()); }));

        QuestionWatch watch(popup);
        switch (asking) {
        case Asking::DeleteContact: QVERIFY(kvtest::XDoTool({"key", "--clearmodifiers", "ctrl+Delete"})); break;
        case Asking::EmptyGroup: {
            // The item shows with Ctrl held over the group's node.
            GroupTree& tree = w->Tree();
            const QModelIndex work = tree.FindGroupNode(TGroupKind::Contacts, "Work");
            const QPoint at = tree.viewport()->mapToGlobal(tree.visualRect(work).center());
            QVERIFY(kvtest::MovePointer(at));
            QVERIFY(kvtest::XDoTool({"keydown", "ctrl", "click", "3"}));
            QMenu* menu = w->Menu(MenuId::TreePopupMenu);
            const bool shown = kvtest::WaitShown(menu);
            QVERIFY(kvtest::XDoTool({"keyup", "ctrl"}));
            QVERIFY(shown);
            QAction* item = w->Command(Cmd::EmptyGroupItem);
            QVERIFY(item->isVisible() && item->isEnabled());
            QVERIFY(kvtest::ClickAt(menu->mapToGlobal(menu->actionGeometry(item).center())));
            break;
        }
        case Asking::Message:
            QTimer::singleShot(0, w.get(), [&w] { ShowInfo(w.get(), QString("Готово.")); });
            break;
        }
        QTRY_VERIFY_WITH_TIMEOUT(watch.box != 0, 20000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY2(watch.above, "the question is under the reminder");
        QVERIFY2(watch.keys, "the question does not have the keyboard");
        // Escape reached the question: nothing was deleted.
        QCOMPARE(w->Data().Contents()->contacts.Count(), size_t(3));
        QVERIFY(popup->isVisible());
        w->FormDestroy();
    }

    // With the pop-up holding the keyboard, the window's command keys still
    // act: Ctrl+F opens the search.
    void commandKeysActFromThePopUp() {
        kvtest::TempDir dir;
        auto w = Started(dir.path());
        QVERIFY(w);
        TaskFallsDue(*w);
        QTRY_VERIFY(Popup());
        TDisplayRemindDialog* popup = Popup();
        QVERIFY(Activate(popup));
        QTRY_COMPARE(QApplication::activeWindow(), popup);
        QCOMPARE(XActiveWindow(), popup->winId());
        SearchDialogWatch watch([](TFilterDialog*) { kvtest::SaveShot("reminder-search-from-popup"); });
        QVERIFY(kvtest::XDoTool({"key", "--clearmodifiers", "ctrl+f"}));
        QTRY_VERIFY_WITH_TIMEOUT(watch.seen, 20000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // The reminder is still there to be answered.
        QVERIFY(popup->isVisible());
        w->FormDestroy();
    }

    // A reminder falling due while the user types in a dialog shows over it
    // and leaves it the keyboard.
    void firstShowLeavesTheKeyboardWithADialog() {
        kvtest::TempDir dir;
        auto w = Started(dir.path());
        QVERIFY(w);
        struct {
            bool popupShown = false, keptKeys = false;
            QString typed;
        } inDialog;
        SearchDialogWatch watch([&](TFilterDialog* dialog) {
            QTRY_COMPARE(QApplication::activeWindow(), dialog);
            dialog->SearchText->setFocus();
            QTRY_VERIFY(dialog->SearchText->hasFocus());
            KeyboardTakers takers(dialog);
            QVERIFY(kvtest::XDoTool({"type", "--delay", "50", "ab"}));
            TaskFallsDue(*w);
            QTRY_VERIFY(Popup());
            PopupSeconds seconds(Popup());
            QTRY_VERIFY_WITH_TIMEOUT(seconds.count >= 3, 60000);
            QVERIFY(kvtest::XDoTool({"type", "--delay", "50", "cd"}));
            QTest::qWait(500);
            kvtest::SaveShot("reminder-over-search-dialog");
            inDialog = {Popup() != nullptr,
                        takers.takers.isEmpty() && QApplication::activeWindow() == dialog &&
                            XActiveWindow() == dialog->winId(),
                        dialog->SearchText->currentText()};
        });
        QVERIFY(kvtest::XDoTool({"key", "--clearmodifiers", "ctrl+f"}));
        QTRY_VERIFY_WITH_TIMEOUT(watch.seen, 20000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(inDialog.popupShown);
        QVERIFY(inDialog.keptKeys);
        QCOMPARE(inDialog.typed, QString("abcd"));
        w->FormDestroy();
    }
};

QTEST_MAIN(ReminderKeysTest)
#include "test_reminder_keys.moc"
