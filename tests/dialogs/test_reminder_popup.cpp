// The reminder pop-up: its queue, countdown, remind-later and what OK does
// to the task and asks of the main window; when it takes the keyboard, and
// the main window's command keys while it has it.
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextBrowser>
#include <QtTest>

#include "core/reminder.h"
#include "dialogs/reminder_popup.h"
#include "support/clock_at.h"
#include "support/cp1251.h"
#include "support/date_at.h"
#include "ui/qstr.h"

using namespace kv;
using namespace kvtest;

namespace {

// Wraps a UTF-8 literal so that the Cyrillic texts the pop-up shows can be compared as QString
// values.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// The main window's side: tasks looked up by key, the pop-up's requests
// recorded in the order they came.
class FakeHost : public IReminderPopupHost {
public:
    // The list that FindTask searches. Add puts records here, so a record removed from it can no
    // longer be found by the pop-up.
    TReminderList tasks;
    // Returned by RemindLaterOption. Only while this is true does a reminder fired by the timer
    // show the remind-later panel.
    bool remind_later = false;
    // Returned by AddingFromTray. When it is true, OK on an associated task emits refresh and
    // state but no goto.
    bool adding_from_tray = false;
    // Each signal the pop-up emits is appended here by the connections made in init, in arrival
    // order. The second string is empty except for goto, which carries the association key.
    std::vector<std::pair<std::string, std::string>> posts;
    // These count StopSound and DefaultBeep calls. The queue test expects one stop per OK, and the
    // timeout test expects one beep per reminder that times out.
    int stops = 0, beeps = 0;

    // Builds a record from UTF-8 text converted with W and calls GetId before the list takes
    // ownership. The pop-up later finds the record by key through FindTask. The returned pointer
    // stays owned by tasks.
    TReminderRecord* Add(const char* text_utf8, const std::string& association = {}, bool autodelete = false) {
        auto task = std::make_unique<TReminderRecord>();
        task->actiontext = W(text_utf8);
        task->association = association;
        task->autodelete = autodelete;
        task->GetId();
        return tasks.Add(std::move(task));
    }
    // Drops the goto argument so that the order of signals can be compared on its own, for example
    // {"refresh", "state"}.
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const auto& p : posts) out.push_back(p.first);
        return out;
    }

    // Only the records still in tasks are found. After tasks.Delete, the queued reminder for a
    // removed record has no task behind it.
    TReminderRecord* FindTask(const std::string& key) override { return FindRecordById(key, tasks); }
    // Only "C1" has a name. Every other key, "C9" included, gets the unknown marker that the
    // pop-up shows for a record that is gone.
    std::string AssociationName(const std::string& key) override {
        return key == "C1" ? W("Иванов") : W("(неизвестно)");
    }
    bool RemindLaterOption() override { return remind_later; }
    bool AddingFromTray() override { return adding_from_tray; }
    void StopSound() override { ++stops; }
    void DefaultBeep() override { ++beeps; }
};

}  // namespace

class ReminderPopupTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function, so no queue, window or counter carries over between tests.
    // The lambdas capture the host by reference, and cleanup destroys the pop-up first, so none of
    // them can run against a freed host.
    void init() {
        hostObject_ = std::make_unique<FakeHost>();
        owner_ = std::make_unique<kv::ReminderPopup>(*hostObject_);
        FakeHost& h = *hostObject_;
        connect(owner_.get(), &kv::ReminderPopup::goToAssociation, this,
                [&h](const QString& key) { h.posts.emplace_back("goto", key.toStdString()); });
        connect(owner_.get(), &kv::ReminderPopup::refreshTasks, this, [&h] { h.posts.emplace_back("refresh", ""); });
        connect(owner_.get(), &kv::ReminderPopup::stateChanged, this, [&h] { h.posts.emplace_back("state", ""); });
    }
    // The order matters: the pop-up was built with a reference to the host and its signal handlers
    // write into the host, so it must go first.
    void cleanup() {
        owner_.reset();
        hostObject_.reset();
    }
    void queueShowsOneAfterAnotherInTheSameWindow();
    void okIsGuardedForEachNewHead();
    void timeoutClosesWithABeep();
    void remindLaterSetsOnlyTheSnooze();
    void okGoesToTheAssociationAndMarksSelfDeletingTasks();
    void aTaskDeletedWhileQueuedIsSkipped();
    void textsArePlainAndKeysOnlyScroll();
    void shakeEndsWhereItStarted();
    void firstShowTakesTheKeyboardOnlyFromTheMainWindow_data();
    void firstShowTakesTheKeyboardOnlyFromTheMainWindow();
    void ticksAndQueuedRemindersLeaveTheKeyboardAlone();
    void commandKeysActWhileThePopUpHasTheKeyboard_data();
    void commandKeysActWhileThePopUpHasTheKeyboard();

private:
    FakeHost& host() { return *hostObject_; }
    // With the defaults there is no timeout and the reminder counts as fired by the timer. The
    // time given becomes the header of the text, so the default gives "03-06-2024 (понедельник),
    // 09:30".
    void Show(const TReminderRecord& task, int timeout = 0, bool by_timer = true,
              TDateTime when = At(2024, 6, 3, 9, 30)) {
        owner_->Show(task.actiontext, timeout, task, by_timer, when);
    }
    // This becomes null once the last reminder has been closed and the window has been freed.
    TDisplayRemindDialog* ReminderPopup() { return owner_->Window(); }
    bool IsReminderPopupShowing() { return owner_->Showing(); }
    std::unique_ptr<FakeHost> hostObject_;
    std::unique_ptr<kv::ReminderPopup> owner_;
};

void ReminderPopupTest::queueShowsOneAfterAnotherInTheSameWindow() {
    TReminderRecord* first = host().Add("Первое");
    TReminderRecord* second = host().Add("Второе");
    QVERIFY(!IsReminderPopupShowing());
    Show(*first);
    TDisplayRemindDialog* popup = ReminderPopup();
    QVERIFY(popup && popup->isVisible());
    QVERIFY(IsReminderPopupShowing());
    QVERIFY(popup->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!popup->parentWidget());
    QCOMPARE(popup->RemindLabel->toPlainText(), Q("03-06-2024 (понедельник), 09:30\n\nПервое"));

    // A second reminder arriving while one is showing joins the queue of the same window, so no
    // second window is created.
    Show(*second, 0, true, At(2024, 6, 3, 9, 31));
    QCOMPARE(ReminderPopup(), popup);
    // The queue count "(2)" appears in the title only after a tick. The same tick is what enables
    // OK, so every test ticks before clicking.
    popup->AutoCloseTimerTick();
    QCOMPARE(popup->windowTitle(), Q("Напоминание (2)"));
    QVERIFY(popup->RemindLabel->toPlainText().endsWith(Q("Первое")));

    // OK on the head marks it handled and moves the next queued reminder, with its own 09:31
    // header, into the same window. The host receives refresh and then state.
    popup->OKBtn->click();
    QVERIFY(first->handled);
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->RemindLabel->toPlainText(), Q("03-06-2024 (понедельник), 09:31\n\nВторое"));
    QCOMPARE(host().Messages(), (std::vector<std::string>{"refresh", "state"}));
    popup->AutoCloseTimerTick();
    QCOMPARE(popup->windowTitle(), Q("Напоминание"));

    host().posts.clear();
    popup->OKBtn->click();
    QVERIFY(second->handled);
    QVERIFY(!popup->isVisible());
    QVERIFY(!IsReminderPopupShowing());
    QVERIFY(!popup->AutoCloseTimer->isActive());
    QCOMPARE(host().Messages(), (std::vector<std::string>{"refresh", "state"}));
    // One StopSound for each of the two OK clicks.
    QCOMPARE(host().stops, 2);
    // The last close frees the window from the event loop, not inside its
    // own handler.
    QVERIFY(ReminderPopup());
    // QTRY_VERIFY keeps the event loop running until the deferred deletion has happened.
    QTRY_VERIFY(!ReminderPopup());
}

void ReminderPopupTest::okIsGuardedForEachNewHead() {
    TReminderRecord* first = host().Add("a");
    TReminderRecord* second = host().Add("b");
    Show(*first);
    Show(*second);
    TDisplayRemindDialog* popup = ReminderPopup();
    // Right after a new head is shown, OK is disabled until the first tick.
    QVERIFY(!popup->OKBtn->isEnabled());
    // Calling the handler directly goes around the disabled button, and still nothing is handled,
    // so the guard also lives inside the handler.
    popup->OKBtnClick();  // before the first second: nothing
    QVERIFY(!first->handled);
    popup->AutoCloseTimerTick();
    // This click handles "a". The next click comes before any tick on the new head "b", so it is
    // ignored.
    popup->OKBtn->click();
    // The second click of a double click lands on the next reminder.
    popup->OKBtn->click();
    QVERIFY(first->handled);
    QVERIFY(!second->handled);
    // Only "b" is left in the queue after "a" was handled.
    QCOMPARE(popup->Queue().Size(), size_t(1));
    popup->AutoCloseTimerTick();
    popup->OKBtn->click();
    QVERIFY(second->handled);
}

void ReminderPopupTest::timeoutClosesWithABeep() {
    TReminderRecord* first = host().Add("a");
    TReminderRecord* second = host().Add("b");
    // A timeout of 1 here means 60 ticks: after 59 ticks the head is still open, and the 60th tick
    // handles it and beeps once.
    Show(*first, 1);
    Show(*second, 1);
    TDisplayRemindDialog* popup = ReminderPopup();
    // The panel is hidden because the host's RemindLaterOption is false in this test.
    QVERIFY(!popup->RemindLaterPanel->isVisibleTo(popup));
    for (int i = 0; i < 59; ++i) popup->AutoCloseTimerTick();
    QVERIFY(!first->handled);
    QCOMPARE(host().beeps, 0);
    popup->AutoCloseTimerTick();
    QVERIFY(first->handled);
    QCOMPARE(host().beeps, 1);
    // The next one counts its own minute.
    for (int i = 0; i < 59; ++i) popup->AutoCloseTimerTick();
    QVERIFY(!second->handled);
    popup->AutoCloseTimerTick();
    QVERIFY(second->handled);
    // Once the last reminder times out, the window hides itself, and the beep count reaches 2.
    QVERIFY(!popup->isVisible());
    QCOMPARE(host().beeps, 2);
}

void ReminderPopupTest::remindLaterSetsOnlyTheSnooze() {
    host().remind_later = true;
    TReminderRecord* task = host().Add("a", "C1", true);
    TReminderRecord* by_hand = host().Add("b");
    Show(*task);
    // by_timer is false, so this reminder counts as fired by hand.
    Show(*by_hand, 0, false);
    TDisplayRemindDialog* popup = ReminderPopup();
    // The panel shows because the option is on and the head, "a", was fired by the timer.
    QVERIFY(popup->RemindLaterPanel->isVisibleTo(popup));
    // The minutes box stays disabled until the checkbox is ticked, and ticking it also relabels
    // OK.
    QVERIFY(!popup->RemindValueUpDown->isEnabled());
    QCOMPARE(popup->RemindLaterCB->text(), Q("Повторить через 05 минут."));
    popup->RemindLaterCB->click();
    QVERIFY(popup->RemindValueUpDown->isEnabled());
    QCOMPARE(popup->OKBtn->text(), Q("Повторить"));
    // Each step adds 5 minutes, so two steps take 05 to 15.
    popup->RemindValueUpDown->stepUp();
    popup->RemindValueUpDown->stepUp();
    QCOMPARE(popup->RemindLaterCB->text(), Q("Повторить через 15 минут."));
    popup->AutoCloseTimerTick();
    {
        // Fixes the current time at 23:50. Remind-later stores the time of day to fire again,
        // 23:50 + 15 min, which wraps past midnight to 00:05.
        ClockAt clock(At(2024, 6, 3, 23, 50));
        popup->OKBtn->click();
    }
    QVERIFY(std::abs(task->snooze_time - EncodeTime(0, 5, 0, 0)) < 1e-9);
    // Although the task self-deletes and has association C1, remind-later neither marks it for
    // deletion nor emits goto.
    QVERIFY(!task->pending_delete);
    QCOMPARE(host().Messages(), (std::vector<std::string>{"refresh", "state"}));
    // The next head was fired by hand: no remind-later, and the panel resets.
    QVERIFY(!popup->RemindLaterPanel->isVisibleTo(popup));
    QCOMPARE(popup->OKBtn->text(), QString("OK"));
}

void ReminderPopupTest::okGoesToTheAssociationAndMarksSelfDeletingTasks() {
    TReminderRecord* task = host().Add("a", "C1", true);
    TReminderRecord* gone = host().Add("b", "C9");
    TReminderRecord* third = host().Add("c", "C1");
    Show(*task);
    Show(*gone);
    Show(*third);
    TDisplayRemindDialog* popup = ReminderPopup();
    // The head has association C1, so the label shows the name the host gives for that key.
    QVERIFY(popup->AssotiatedLabel->isVisibleTo(popup));
    QCOMPARE(popup->AssotiatedLabel->text(), Q("Иванов"));
    popup->AutoCloseTimerTick();
    popup->OKBtn->click();
    // autodelete was set, so OK marks the task pending deletion, and goto C1 comes before refresh
    // and state.
    QVERIFY(task->pending_delete);
    QCOMPARE(host().posts.front(), (std::pair<std::string, std::string>{"goto", "C1"}));
    // A record that is gone is still asked for; the main window reports it.
    QCOMPARE(popup->AssotiatedLabel->text(), Q("(неизвестно)"));
    host().posts.clear();
    popup->AutoCloseTimerTick();
    popup->OKBtn->click();
    // goto is emitted for C9 even though the host knows no name for it.
    QCOMPARE(host().posts.front(), (std::pair<std::string, std::string>{"goto", "C9"}));
    // This task was added without autodelete, so it is not marked.
    QVERIFY(!gone->pending_delete);
    // While something is being added from the tray the window stays put.
    host().posts.clear();
    // From here on, AddingFromTray is true, so OK on "c" must not emit goto.
    host().adding_from_tray = true;
    popup->AutoCloseTimerTick();
    popup->OKBtn->click();
    QVERIFY(third->handled);
    QCOMPARE(host().Messages(), (std::vector<std::string>{"refresh", "state"}));
}

void ReminderPopupTest::aTaskDeletedWhileQueuedIsSkipped() {
    TReminderRecord* first = host().Add("a");
    TReminderRecord* doomed = host().Add("b", "C1", true);
    Show(*first);
    Show(*doomed);
    // Removes the second record, the self-deleting one with C1, while it is still queued behind
    // "a".
    host().tasks.Delete(1);
    TDisplayRemindDialog* popup = ReminderPopup();
    popup->AutoCloseTimerTick();
    popup->OKBtn->click();
    QVERIFY(first->handled);
    // The record can no longer be found, so no association is shown for it.
    QVERIFY(!popup->AssotiatedLabel->isVisibleTo(popup));
    popup->AutoCloseTimerTick();
    host().posts.clear();
    popup->OKBtn->click();
    // Handling the missing task still emits refresh and state, but no goto. The list keeps its
    // single record.
    QCOMPARE(host().Messages(), (std::vector<std::string>{"refresh", "state"}));
    QCOMPARE(host().tasks.Count(), size_t(1));
}

void ReminderPopupTest::textsArePlainAndKeysOnlyScroll() {
    std::string many = "<b>bold?</b>";
    // The text starts with markup and has 60 CRLF-separated lines, enough to overflow the box.
    for (int i = 0; i < 60; ++i) many += "\r\nline " + std::to_string(i);
    TReminderRecord* task = host().Add("");
    task->actiontext = many;
    Show(*task);
    TDisplayRemindDialog* popup = ReminderPopup();
    // The markup is shown literally, and each CRLF becomes one line break.
    QVERIFY(popup->RemindLabel->toPlainText().contains("<b>bold?</b>\nline 0\n"));
    QTextBrowser* label = popup->RemindLabel;
    QScrollBar* bar = label->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // Clicked into, the text stays at its top.
    label->setFocus();
    QTRY_VERIFY(label->hasFocus());
    QCOMPARE(bar->value(), 0);
    QTest::keyClick(label, Qt::Key_End);
    QCOMPARE(bar->value(), bar->maximum());
    QTest::keyClick(label, Qt::Key_Home);
    QCOMPARE(bar->value(), 0);
    // Space scrolls down one page and Backspace scrolls back up, while the text itself stays
    // read-only.
    QTest::keyClick(label, Qt::Key_Space);
    QCOMPARE(bar->value(), bar->pageStep());
    QTest::keyClick(label, Qt::Key_Backspace);
    QCOMPARE(bar->value(), 0);
    // Typed letters go nowhere: the header is still first and "abc" never appears.
    QTest::keyClicks(label, "abc");
    QVERIFY(popup->RemindLabel->toPlainText().startsWith("03-06-2024"));
    QVERIFY(!popup->RemindLabel->toPlainText().contains("abc"));
}

void ReminderPopupTest::shakeEndsWhereItStarted() {
    TReminderRecord* task = host().Add("a");
    Show(*task);
    TDisplayRemindDialog* popup = ReminderPopup();
    std::vector<int> xs;
    // The position is recorded at each shake tick. The connection is made after Show, so QTRY
    // waits for the six ticks that follow.
    connect(popup->ShakeTimer, &QTimer::timeout, this, [&] { xs.push_back(popup->x()); });
    QTRY_VERIFY(xs.size() == 6 && !popup->ShakeTimer->isActive());
    const int x = xs.back();
    // The offsets shrink and alternate around the final position, -5, +4, -3, +2, -1, 0, so the
    // window ends where it started.
    QCOMPARE(xs, (std::vector<int>{x - 5, x + 4, x - 3, x + 2, x - 1, x}));
}

namespace {

// A main window with a command in its menu bar, as the program has them.
struct CommandWindow {
    QMainWindow window;
    // A menu-bar action with the shortcut under test. runs counts how many times it is triggered.
    QAction* command = nullptr;
    int runs = 0;

    // The key string is parsed with QKeySequence, for example "Ctrl+Return" or "F3".
    explicit CommandWindow(const QString& key) {
        command = window.menuBar()->addMenu("File")->addAction("Command");
        command->setShortcut(QKeySequence(key));
        QObject::connect(command, &QAction::triggered, &window, [this] { ++runs; });
        window.resize(500, 400);
    }
    // Returns whether the window really became active, so that later checks on focus mean
    // something.
    bool ShowActive() {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

// Counts a window's raises (each sends it a z-order change).
class RaiseCounter : public QObject {
public:
    int raises = 0;
    // Returns false so that the event still reaches the pop-up; the filter only counts.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ZOrderChange) ++raises;
        return false;
    }
};

}  // namespace

void ReminderPopupTest::firstShowTakesTheKeyboardOnlyFromTheMainWindow_data() {
    QTest::addColumn<QString>("activeBefore");
    QTest::addColumn<bool>("takes");
    // The keyboard moves to the pop-up only when the main window was active before it appeared.
    QTest::newRow("main window") << "main" << true;
    QTest::newRow("another window of ours") << "window" << false;
    QTest::newRow("a modal dialog") << "modal" << false;
}

void ReminderPopupTest::firstShowTakesTheKeyboardOnlyFromTheMainWindow() {
    QFETCH(QString, activeBefore);
    QFETCH(bool, takes);
    CommandWindow main("Ctrl+F");
    QVERIFY(main.ShowActive());
    // Gives the pop-up the main window and its command actions, whose shortcuts must keep working
    // while the pop-up has the keyboard.
    owner_->CarryCommandKeys(&main.window, {main.command});
    QDialog other(&main.window);
    if (activeBefore != "main") {
        // The modal row differs from the plain-window row only in this flag.
        other.setModal(activeBefore == "modal");
        other.show();
        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);
    }
    Show(*host().Add("a"));
    QVERIFY(ReminderPopup()->isVisible());
    // What the window manager is told.  This platform makes every window
    // shown the active one; the desktop test sees where the keyboard goes.
    QCOMPARE(ReminderPopup()->testAttribute(Qt::WA_ShowWithoutActivating), !takes);
    if (takes) QTRY_COMPARE(QApplication::activeWindow(), ReminderPopup());
}

void ReminderPopupTest::ticksAndQueuedRemindersLeaveTheKeyboardAlone() {
    CommandWindow main("Ctrl+F");
    QVERIFY(main.ShowActive());
    owner_->CarryCommandKeys(&main.window, {main.command});
    Show(*host().Add("a"));
    TDisplayRemindDialog* popup = ReminderPopup();
    // The first reminder, shown while the main window is active, takes the keyboard.
    QTRY_COMPARE(QApplication::activeWindow(), popup);
    // The user goes back to the main window.
    main.window.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &main.window);
    RaiseCounter counter;
    // Installed after the first show, so only raises caused by the ticks and by the next reminder
    // are counted.
    popup->installEventFilter(&counter);
    for (int i = 0; i < 3; ++i) popup->AutoCloseTimerTick();
    Show(*host().Add("b"));
    popup->AutoCloseTimerTick();
    // Gives any deferred activation or raise time to happen before the checks.
    QTest::qWait(50);
    QCOMPARE(QApplication::activeWindow(), &main.window);
    QCOMPARE(counter.raises, 0);
    // The second reminder is queued, which shows in the title, without the window being raised.
    QCOMPARE(popup->windowTitle(), Q("Напоминание (2)"));
    // The key the user types there still runs the window's command.
    QTest::keyClick(main.window.focusWidget() ? main.window.focusWidget() : &main.window, Qt::Key_F,
                    Qt::ControlModifier);
    QCOMPARE(main.runs, 1);
    // The next reminder in line takes the place of the first without
    // taking the keyboard either.
    popup->OKBtn->click();
    // Only "b" remains, and it is now the head.
    QCOMPARE(popup->Queue().Size(), size_t(1));
    QTest::qWait(50);
    QCOMPARE(QApplication::activeWindow(), &main.window);
    QCOMPARE(counter.raises, 0);
}

void ReminderPopupTest::commandKeysActWhileThePopUpHasTheKeyboard_data() {
    QTest::addColumn<QString>("commandKey");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("mainWindow");
    QTest::addColumn<bool>("runs");
    // The key and modifier columns are ints, so the rows pass plain ints and the test casts them
    // back.
    const int ctrl = Qt::ControlModifier, none = Qt::NoModifier;
    QTest::newRow("Ctrl+F, text") << "Ctrl+F" << int(Qt::Key_F) << ctrl << "text" << "shown" << true;
    QTest::newRow("Ctrl+F, minutes") << "Ctrl+F" << int(Qt::Key_F) << ctrl << "minutes" << "shown" << true;
    QTest::newRow("Ctrl+Enter, text") << "Ctrl+Return" << int(Qt::Key_Return) << ctrl << "text" << "shown" << true;
    QTest::newRow("F3, text") << "F3" << int(Qt::Key_F3) << none << "text" << "shown" << true;
    // Keys the pop-up's controls use stay theirs.
    QTest::newRow("End scrolls the text") << "End" << int(Qt::Key_End) << none << "text" << "shown" << false;
    // Ctrl+A belongs to the minutes box.
    QTest::newRow("Ctrl+A, minutes") << "Ctrl+A" << int(Qt::Key_A) << ctrl << "minutes" << "shown" << false;
    // Nothing acts on a window the user cannot see.
    QTest::newRow("main window hidden") << "Ctrl+F" << int(Qt::Key_F) << ctrl << "text" << "hidden" << false;
    QTest::newRow("main window minimised") << "Ctrl+F" << int(Qt::Key_F) << ctrl << "text" << "minimised" << false;
}

void ReminderPopupTest::commandKeysActWhileThePopUpHasTheKeyboard() {
    QFETCH(QString, commandKey);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, focus);
    QFETCH(QString, mainWindow);
    QFETCH(bool, runs);
    CommandWindow main(commandKey);
    QVERIFY(main.ShowActive());
    owner_->CarryCommandKeys(&main.window, {main.command});
    // Sixty lines give End something to scroll to.
    std::string many = "long";
    for (int i = 0; i < 60; ++i) many += "\r\nline";
    TReminderRecord* task = host().Add("");
    task->actiontext = many;
    host().remind_later = true;
    Show(*task);
    TDisplayRemindDialog* popup = ReminderPopup();
    // Ticking the checkbox enables the minutes box, so it can take focus in the "minutes" rows.
    popup->RemindLaterCB->click();  // the minutes box takes keys
    QTRY_COMPARE(QApplication::activeWindow(), popup);
    if (mainWindow == "hidden") main.window.hide();
    if (mainWindow == "minimised") main.window.showMinimized();
    // Hiding or minimising the main window must leave the pop-up active.
    QTRY_COMPARE(QApplication::activeWindow(), popup);
    QWidget* target = focus == "text" ? static_cast<QWidget*>(popup->RemindLabel) : popup->RemindValueUpDown;
    target->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), target);
    QScrollBar* bar = popup->RemindLabel->verticalScrollBar();
    // The text starts at the top, so the End row can see the scroll reach the bottom.
    QCOMPARE(bar->value(), 0);
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(main.runs, runs ? 1 : 0);
    // In the End row the key has to reach the text box instead of the main window.
    if (commandKey == "End") QCOMPARE(bar->value(), bar->maximum());
}

QTEST_MAIN(ReminderPopupTest)
#include "test_reminder_popup.moc"
