// The main window with a recording tray host and hot key: minimising into
// the tray and back, the idle lock with a fake clock, the hot key, the start
// balloon and flashing, snapping, and the clipboard history in the tray menu.
#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QScreen>
#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>

#include "app/data_password.h"
#include "app/group_tree.h"
#include "app/main_data.h"
#include "app/main_window.h"
#include "app/tray_commands.h"
#include "comm/history_form.h"
#include "dialogs/contact_editor.h"
#include "dialogs/memo_editor.h"
#include "core/records.h"
#include "core/settings_pool.h"
#include "main_fixture.h"
#include "tray_fixture.h"
#include "support/history_look.h"
#include "support/temp_dir.h"
#include "support/when_modal.h"

using namespace kv;
using namespace kvtest;
namespace fs = std::filesystem;

namespace {

// Started writes the given settings under a [MainWindow] header only when the string is non-empty,
// so an empty string leaves the folder without an ini. It builds the window on the fake desktop's
// environment and installs a password asker that always answers with `password` and passes on the
// check's verdict. It returns nullptr when FormCreate fails.
std::unique_ptr<TMainZtForm> Started(FakeDesktop& desk, const fs::path& folder, const std::string& ini,
                                     const std::string& password = {}) {
    if (!ini.empty()) WriteBytes(folder / "kvarnel.ini", "[MainWindow]\r\n" + ini);
    auto w = std::make_unique<TMainZtForm>(folder, CreateMainData(), desk.Environment());
    // The asker captures the password by value, so it does not depend on the caller's string after
    // Started returns.
    w->SetPasswordAsker([password](const PasswordCheck& check, QString& entered) {
        entered = QString::fromStdString(password);
        return check(entered);
    });
    if (!w->FormCreate()) return nullptr;
    return w;
}

// A window hidden in the tray fails the first test, and one minimised to the taskbar fails the
// second; only a window really back on screen passes both.
bool Shown(QWidget* w) { return w->isVisible() && !w->isMinimized(); }

// QVERIFY in a void helper returns only from the helper on failure, so the caller goes on after a
// failed wait with the test already marked failed.
void ShowActive(QWidget* w) {
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// A window on two contacts that hides in the fake tray, shown and active.
struct ShownOverTheTray {
    // The desk is declared before the window, so it is destroyed after it. The desktop's lambdas
    // capture the fixture through `this`, and the fixture keeps raw pointers to backends the
    // window owns, so the desk must outlive the window.
    FakeDesktop desk;
    TempDir dir;
    std::unique_ptr<TMainZtForm> w;
    ShownOverTheTray() {
        WriteDataFile(dir.path(), {});
        // The window may be null when FormCreate fails; the constructor does not stop on that, so
        // each test checks run.w first.
        w = Started(desk, dir.path(), "MinimizeToTray=1\r\n");
        if (w) ShowActive(w.get());
    }
};

// The icon is drawn at 16 by 16 and only its centre pixel is tested; a null image counts as not
// transparent. This tells the blank frame of a flashing icon from the normal one.
bool Transparent(const QIcon& icon) {
    const QImage image = icon.pixmap(16, 16).toImage();
    return !image.isNull() && image.pixelColor(8, 8).alpha() == 0;
}

}  // namespace

class TrayWindowTest : public QObject {
    Q_OBJECT
private slots:
    // The pool holds settings between tests, and each test writes its own ini, so it is cleared to
    // keep one test's options out of the next.
    void cleanup() { IniPool().Clear(); }

    void minimisingHidesInTheTrayAndADoubleClickBringsItBack() {
        FakeDesktop desk;
        TempDir dir;
        auto w = Started(desk, dir.path(), "MinimizeToTray=1\r\n");
        QVERIFY(w);
        // The icon and its tip are set up by FormCreate itself, before the window has ever been
        // shown.
        QVERIFY(desk.tray->calls.contains("show"));
        QVERIFY(desk.tray->calls.contains(QString::fromUtf8("tip Кварнель")));
        ShowActive(w.get());
        w->showMinimized();
        // Hiding into the tray follows the minimise through events, so the check polls rather than
        // testing at once.
        QTRY_VERIFY(!w->isVisible());
        // One click does nothing unless the option says so.
        desk.tray->onClick();
        // Events are run once so that a restore queued by the click would already have happened
        // before the check.
        QCoreApplication::processEvents();
        QVERIFY(!w->isVisible());
        desk.tray->onDoubleClick();
        QTRY_VERIFY(Shown(w.get()));
        w->FormDestroy();
    }

    // While a memo editor opened from the tray is up, the tray offers no
    // second one and no main window, and a double click leaves the window
    // away; afterwards all is as before.
    void anEditorFromTheTrayHoldsTheTray() {
        ShownOverTheTray run;
        QVERIFY(run.w);
        // The names bind to run's members: w is the fixture's unique_ptr, and desk is the one the
        // window's backends point back into.
        auto& [desk, dir, w] = run;
        auto* menu = w->findChild<QMenu*>("TrayMenu");
        const Cmd adds[] = {Cmd::AddContactRecFromTrayItem, Cmd::AddMemoFromTrayItem, Cmd::AddRemindFromTrayItem};
        // Emitting aboutToShow makes the menu update its commands as if it were opened. The list
        // gets each add command that is both visible and enabled, in the order of adds, then the
        // show command if enabled, which is the order `all` is written in.
        auto offered = [&] {
            emit menu->aboutToShow();
            QStringList on;
            for (Cmd c : adds)
                if (w->Command(c)->isVisible() && w->Command(c)->isEnabled()) on << CommandInfo(c).name;
            if (w->Command(Cmd::ShowMainWndFromTray)->isEnabled()) on << "ShowMainWndFromTray";
            return on;
        };
        const QStringList all{"AddContactRecFromTrayItem", "AddMemoFromTrayItem", "AddRemindFromTrayItem",
                              "ShowMainWndFromTray"};
        // Before any editor is open, all three add commands and the show command are offered.
        QCOMPARE(offered(), all);

        QStringList whileOpen;
        bool stayedAway = false;
        // The callback runs once the memo editor is up as a modal dialog. The trigger below blocks
        // until the editor is rejected, so whileOpen and stayedAway are set by the time the checks
        // after it run.
        WhenModal<TStickWindowEditDlg>([&](TStickWindowEditDlg* editor) {
            whileOpen = offered();
            w->showMinimized();
            QTRY_VERIFY(!w->isVisible());
            desk.tray->onDoubleClick();
            // A fixed wait is used because the test is for something not happening, which a
            // polling check cannot show.
            QTest::qWait(50);
            // Both must hold: the window stayed hidden despite the double click and the editor is
            // still open.
            stayedAway = !w->isVisible() && editor->isVisible();
            editor->reject();
        });
        w->Command(Cmd::AddMemoFromTrayItem)->trigger();
        // An empty list means the tray offered neither a second editor nor the main window while
        // the first editor was up.
        QCOMPARE(whileOpen, QStringList{});
        QVERIFY(stayedAway);
        // With the editor gone, the same double click restores the window again.
        desk.tray->onDoubleClick();
        QTRY_VERIFY(Shown(w.get()));
        QCOMPARE(offered(), all);
        w->FormDestroy();
    }

    // A desktop forgets the state of a window it no longer shows: hidden in
    // the tray, the window still comes back maximised by the hot key, and a
    // run ended while it is hidden keeps "Maximized".
    void theMaximisedStateOutlivesHiding() {
        FakeDesktop desk;
        TempDir dir;
        auto w = Started(desk, dir.path(), "MinimizeToTray=1\r\nMaximized=1\r\nHotKey=49217\r\n");
        QVERIFY(w);
        ShowActive(w.get());
        // Maximized=1 from the ini is applied when the window is first shown.
        QVERIFY(w->windowState() & Qt::WindowMaximized);
        // Minimised as a desktop reports a window it withdrew: the maximised
        // state gone with it.
        auto hideAndForget = [&] {
            w->setWindowState(Qt::WindowMinimized);
            QTRY_VERIFY(!w->isVisible());
        };
        hideAndForget();
        // The hot key restores the hidden window, and it must come back maximised although its
        // state no longer says so.
        desk.hotKey->onPressed();
        QTRY_VERIFY(Shown(w.get()));
        QVERIFY(w->windowState() & Qt::WindowMaximized);
        // A second round hides the window again, so FormDestroy runs while it is hidden with the
        // maximised flag cleared.
        ShowActive(w.get());
        hideAndForget();
        w->FormDestroy();
        // FormDestroy writes the ini, and Maximized=1 must survive even though the window was only
        // minimised when the run ended.
        QVERIFY(ReadBytes(dir.path() / "kvarnel.ini").find("Maximized=1") != std::string::npos);
    }

    // A dialog the desktop minimised with the window comes back over it when
    // the tray brings the window back, still open with what was typed.
    void theOpenDialogComesBackWithTheWindow() {
        ShownOverTheTray run;
        QVERIFY(run.w);
        auto& [desk, dir, w] = run;
        QString typed;
        bool backOnTop = false;
        WhenModal<TRecordsPropertiesDialog>([&](TRecordsPropertiesDialog* editor) {
            editor->FIOEdit->setText("typed before minimising");
            // The dialog is minimised first, then the window, as a desktop minimises both
            // together.
            editor->showMinimized();
            w->showMinimized();
            QTRY_VERIFY(!w->isVisible());
            desk.tray->onDoubleClick();
            QTRY_VERIFY(Shown(w.get()));
            // The dialog must be visible and no longer minimised, and the wait also covers its
            // restore coming after the window's.
            QTRY_VERIFY(editor->isVisible() && !editor->isMinimized());
            // Being the active modal widget shows the dialog is on top of the restored window.
            backOnTop = QApplication::activeModalWidget() == editor;
            typed = editor->FIOEdit->text();
            editor->reject();
        });
        // Adding a record opens the properties dialog modally; this call returns only after the
        // callback has rejected it.
        w->Command(Cmd::AddNewRecAction)->trigger();
        QVERIFY(backOnTop);
        QCOMPARE(typed, QString("typed before minimising"));
        w->FormDestroy();
    }

    void oneClickRestoresWhenTheOptionOrTheHostSaysSo() {
        // Two runs: with the option on and a host that has double clicks, and with the option off
        // and a host that lacks them. One click must restore in both.
        for (bool option : {true, false}) {
            FakeDesktop desk;
            desk.doubleClicks = option;  // a host without double clicks leaves one click their work
            TempDir dir;
            auto w = Started(desk, dir.path(), std::string("MinimizeToTray=1\r\nRestoreByOneClick=") + (option ? "1" : "0") +
                                             "\r\n");
            ShowActive(w.get());
            w->showMinimized();
            QTRY_VERIFY(!w->isVisible());
            desk.tray->onClick();
            QTRY_VERIFY(Shown(w.get()));
            w->FormDestroy();
        }
    }

    void withoutATrayHostMinimisingAndClosingActAsWithTheOptionOff() {
        FakeDesktop desk;
        // The tray backend then reports itself unavailable to the window.
        desk.trayHost = false;
        TempDir dir;
        auto w = Started(desk, dir.path(), "MinimizeToTray=1\r\nCloseFromTrayOnly=1\r\n");
        ShowActive(w.get());
        w->showMinimized();
        QCoreApplication::processEvents();
        // With no host the window stays visible and minimised in the taskbar instead of hiding.
        QVERIFY(w->isVisible());
        QVERIFY(w->isMinimized());
        QSignalSpy exits(w.get(), &TMainZtForm::exitRequested);
        // Closing is accepted despite CloseFromTrayOnly=1 and asks for exit exactly once, as it
        // would with the tray option off.
        QVERIFY(w->close());
        QCOMPARE(exits.count(), 1);
        w->FormDestroy();
    }

    void trayOptionOffShowsNoIcon() {
        FakeDesktop desk;
        TempDir dir;
        auto w = Started(desk, dir.path(), "MinimizeToTray=0\r\n");
        ShowActive(w.get());
        w->showMinimized();
        QCoreApplication::processEvents();
        // The icon is never shown, not at start and not on minimising.
        QVERIFY(!desk.tray->calls.contains("show"));
        QVERIFY(w->isVisible());
        w->FormDestroy();
    }

    // Put away, to the tray or to the taskbar, the window writes what was
    // changed; with nothing changed the data file is left alone.
    void minimisingSavesTheChangedData() {
        // Four runs: tray or taskbar, each with and without a change to the data.
        for (bool tray : {true, false}) {
            for (bool changed : {true, false}) {
                FakeDesktop desk;
                TempDir dir;
                WriteDataFile(dir.path(), {});
                // The bytes as first written are kept to prove an unchanged file is never
                // rewritten.
                const std::string before = ReadBytes(dir.path() / kDataFileName);
                auto w = Started(desk, dir.path(), tray ? "MinimizeToTray=1\r\n" : "MinimizeToTray=0\r\n");
                QVERIFY(w);
                ShowActive(w.get());
                if (changed) {
                    // One contact is added to the file's two, and the window is marked modified.
                    auto added = std::make_unique<TAddressRecord>();
                    added->fio = W("Сидоров Пётр");
                    w->Data().Contents()->contacts.Add(std::move(added));
                    w->SetDataModified(true);
                }
                w->showMinimized();
                // To the tray the window becomes hidden; to the taskbar it only becomes minimised.
                QTRY_VERIFY(tray ? !w->isVisible() : w->isMinimized());
                if (changed) {
                    // The save may come after the minimise, so the count is polled: two contacts
                    // written plus one added gives 3.
                    QTRY_COMPARE(ContactCount(dir.path()), size_t(3));
                    // A finished save clears the modified flag.
                    QTRY_VERIFY(!w->DataModified());
                } else {
                    QCOMPARE(ReadBytes(dir.path() / kDataFileName), before);
                    QVERIFY(!fs::exists(dir.path() / kBackupFileName));  // not even the first save's copy
                }
                w->FormDestroy();
            }
        }
    }

    void idleLockAsksOncePerRestoreWrongThenRight() {
        FakeDesktop desk;
        TempDir dir;
        // The data file is guarded by the hash of "right", with the other guard lines passed as
        // given.
        WriteDataFile(dir.path(), {"onGuard=FLPSPV", "AutoLock=FLPSPV", "PWD=" + HashDataPassword("right")});
        // The lock time-out is 2000, and "right" answers the password asked when the data opens.
        auto w = Started(desk, dir.path(), "MinimizeToTray=1\r\nMinimizationLockTimeOut=2000\r\n", "right");
        QVERIFY(w);
        // The first unlock ask gets "wrong" and the second "right".
        QStringList answers{"wrong", "right"};
        int asked = 0;
        bool iconAndKeyOffWhileAsked = true;
        w->SetUnlockPasswordAsker([&](const PasswordCheck& check, QString& entered) {
            ++asked;
            // At every ask the tray's latest call must be a hide and the hot key's an ungrab; the
            // &= keeps a single miss from being overwritten by a later pass.
            iconAndKeyOffWhileAsked &= desk.tray->calls.last() == "hide" && desk.hotKey->calls.back() == "ungrab";
            entered = answers.takeFirst();
            return check(entered);
        });
        ShowActive(w.get());
        // The fake clock stands at 1000 when the window is put away.
        desk.now = 1000;
        w->showMinimized();
        QTRY_VERIFY(!w->isVisible());
        // At 2999 only 1999 have passed, one short of the 2000 time-out, so after a wait no lock
        // may have happened.
        desk.now = 2999;
        QTest::qWait(300);
        QVERIFY(!w->Tray().AppLocked());
        // At 3000 exactly 2000 have passed, and the lock must come, so the time-out is reached at
        // equality.
        desk.now = 3000;
        QTRY_VERIFY(w->Tray().AppLocked());
        // Locked, the group tree is hidden.
        QVERIFY(w->Tree().isHidden());

        // The first restore asks once, gets "wrong", and leaves the window locked and hidden.
        desk.tray->onDoubleClick();
        QCoreApplication::processEvents();
        QCOMPARE(asked, 1);
        QVERIFY(w->Tray().AppLocked());
        QVERIFY(!w->isVisible());

        // The second restore asks again, gets "right", unlocks and shows the tree and the window.
        desk.tray->onDoubleClick();
        QTRY_VERIFY(Shown(w.get()));
        QCOMPARE(asked, 2);
        QVERIFY(!w->Tray().AppLocked());
        QVERIFY(!w->Tree().isHidden());
        QVERIFY(iconAndKeyOffWhileAsked);
        // Icon and hot key are back.
        QVERIFY(desk.tray->calls.lastIndexOf("show") > desk.tray->calls.lastIndexOf("hide"));
        // rfind with position 0 tests that the last hot-key call starts with "grab"; the call text
        // carries more after that word.
        QVERIFY(desk.hotKey->calls.back().rfind("grab", 0) == 0);
        w->FormDestroy();
    }

    void aWindowShownFromOutsideWhileLockedAsksTooAndGoesBackOnAWrongAnswer() {
        FakeDesktop desk;
        TempDir dir;
        WriteDataFile(dir.path(), {"onGuard=FLPSPV", "AutoLock=FLPSPV", "PWD=" + HashDataPassword("right")});
        // A time-out of 0 makes the window lock as soon as it is minimised.
        auto w = Started(desk, dir.path(), "MinimizeToTray=1\r\nMinimizationLockTimeOut=0\r\n", "right");
        int asked = 0;
        // This asker refuses every time.
        w->SetUnlockPasswordAsker([&](const PasswordCheck&, QString& entered) {
            ++asked;
            entered = "wrong";
            return false;
        });
        ShowActive(w.get());
        w->showMinimized();
        QTRY_VERIFY(w->Tray().AppLocked());
        // As a second start does it.
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->show();
        QTRY_COMPARE(asked, 1);
        QTRY_VERIFY(!w->isVisible());
        QVERIFY(w->Tray().AppLocked());
        w->FormDestroy();
    }

    void withoutTheLockOptionNothingLocks() {
        FakeDesktop desk;
        TempDir dir;
        // The tray option is off, so even with a time-out of 0 no lock comes after the wait.
        auto w = Started(desk, dir.path(), "MinimizeToTray=0\r\nMinimizationLockTimeOut=0\r\n");
        ShowActive(w.get());
        w->showMinimized();
        QTest::qWait(300);
        QVERIFY(!w->Tray().AppLocked());
        w->FormDestroy();
    }

    void hotKeyTogglesTheWindow() {
        FakeDesktop desk;
        TempDir dir;
        auto w = Started(desk, dir.path(), "MinimizeToTray=1\r\n");
        // At start exactly one call is made, a grab with these arguments, though the ini names no
        // hot key.
        QCOMPARE(desk.hotKey->calls, std::vector<std::string>{"grab 97 12"});
        ShowActive(w.get());
        // One press hides a shown window and the next shows it again.
        desk.hotKey->onPressed();
        QTRY_VERIFY(!w->isVisible());
        desk.hotKey->onPressed();
        QTRY_VERIFY(Shown(w.get()));
        w->FormDestroy();
    }

    void startMinimisedShowsTheBalloonAndFlashes() {
        FakeDesktop desk;
        TempDir dir;
        auto w = Started(desk, dir.path(), "MinimizeToTray=1\r\n");
        // The calls made during start are cleared so only those from StartMinimised are compared.
        desk.tray->calls.clear();
        // The balloon text below reports 2 missed tasks and 3 near dates, so the first two
        // arguments give those counts.
        w->Tray().StartMinimised(2, 3, true);
        QVERIFY(!w->isVisible());
        QCOMPARE(desk.tray->calls.filter("message"),
                 QStringList{QString::fromUtf8("message Внимание!|Пропущенных заданий: 2 \r\nБлижайших дат: 3|2|59000")});
        // Flashing swaps the icon with a transparent frame on a timer, so the check polls for it.
        QTRY_VERIFY(Transparent(desk.tray->lastIcon));
        w->SendMessage(MainMsg::StopIconFlash);
        // The stop takes effect at once: the icon is left opaque without waiting.
        QVERIFY(!Transparent(desk.tray->lastIcon));
        w->FormDestroy();
    }

    void startMinimisedWithNothingToReportOrNoTrayShowsNoBalloon() {
        // With the tray, both counts are 0 so there is nothing to report; without it, 4 missed
        // tasks would be reported but there is no tray to report them in.
        for (bool tray : {true, false}) {
            FakeDesktop desk;
            TempDir dir;
            auto w = Started(desk, dir.path(), tray ? "MinimizeToTray=1\r\n" : "MinimizeToTray=0\r\n");
            w->Tray().StartMinimised(tray ? 0 : 4, 0, true);
            QVERIFY(desk.tray->calls.filter("message").isEmpty());
            // In both runs the window is minimised, hidden in the tray case and still visible in
            // the taskbar case.
            QCOMPARE(w->isVisible(), !tray);
            QVERIFY(w->isMinimized());
            w->FormDestroy();
        }
    }

    void snapsToTheEdgesOfItsScreen() {
        FakeDesktop desk;
        TempDir dir;
        auto w = Started(desk, dir.path(), "SnapToScreenEdges=1\r\n");
        ShowActive(w.get());
        w->resize(400, 300);
        const QRect area = w->screen()->availableGeometry();
        // The frame starts 3 from the left edge of the available area, close enough to be pulled
        // onto it.
        w->move(area.left() + 3, area.top() + 100);
        QTRY_COMPARE(w->frameGeometry().left(), area.left());
        // The frame's right is its left plus width minus 1, so this places it at area.right()
        // minus 2, which snaps onto area.right().
        w->move(area.right() - w->frameGeometry().width() - 1, area.top() + 100);
        QTRY_COMPARE(w->frameGeometry().right(), area.right());
        // At 100 from the edge the window is out of snapping range and stays where it was put.
        w->move(area.left() + 100, area.top() + 100);
        QCoreApplication::processEvents();
        QCOMPARE(w->frameGeometry().left(), area.left() + 100);
        w->FormDestroy();
    }

    void trayMenuOffersTheClipboardHistory() {
        FakeDesktop desk;
        TempDir dir;
        auto w = Started(desk, dir.path(), "MonitorClipboardChanges=1\r\nShowHistoryInTray=1\r\nMinimizeToTray=1\r\n");
        auto* menu = w->findChild<QMenu*>("TrayMenu");
        auto* history = w->findChild<QMenu*>("HistoryClpMenu");
        QVERIFY(menu && history);
        // What a double click on the icon does stands out as the default.
        QCOMPARE(menu->defaultAction(), w->Command(Cmd::ShowMainWndFromTray));
        auto itemTexts = [history] {
            QStringList texts;
            for (QAction* a : history->actions()) texts << a->text();
            return texts;
        };
        // An empty history shows one disabled "(нет)" entry, and the history window command stays
        // disabled.
        emit history->aboutToShow();
        QCOMPARE(itemTexts(), QStringList{QString::fromUtf8("(нет)")});
        QVERIFY(!history->actions().front()->isEnabled());
        QAction* historyWindow = w->Command(Cmd::ClipboardHistoryAction);
        QVERIFY(!historyWindow->isEnabled());

        QClipboard* clipboard = QGuiApplication::clipboard();
        // Events run after each copy so the watcher records it before the next one replaces it.
        for (const char* text : {"abc", "first\ttext", "Tom & Jerry", "third text"}) {
            clipboard->setText(text);
            QCoreApplication::processEvents();
        }
        emit menu->aboutToShow();
        QVERIFY(w->Command(Cmd::HistoryClpItem)->isVisible());
        emit history->aboutToShow();
        // Of four copies only the last three appear, newest first; the tab shows as a space and
        // the ampersand is doubled so the menu shows it literally instead of as a shortcut.
        QCOMPARE(itemTexts(), (QStringList{"third text", "Tom && Jerry", "first text"}));
        // The third item stands for "first\ttext"; triggering it puts the original text, tab
        // included, back on the clipboard.
        history->actions().at(2)->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(clipboard->text(), QString("first\ttext"));
        emit history->aboutToShow();
        // The reused entry moves to the front and the others keep their order.
        QCOMPARE(itemTexts(), (QStringList{"first text", "third text", "Tom && Jerry"}));

        // The history window lists the same entries; its clear answer
        // empties the history, and the command waits for the next copy.
        QVERIFY(historyWindow->isEnabled());
        int listed = -1;
        WhenModal<THistoryForm>([&listed](THistoryForm* form) {
            listed = form->HistoryListView->topLevelItemCount();
            // Closing with the clear result empties the history, which leaves the window command
            // disabled until the next copy.
            form->done(kHistoryClearResult);
        });
        historyWindow->trigger();
        QCOMPARE(listed, 3);
        QVERIFY(!historyWindow->isEnabled());
        emit history->aboutToShow();
        QCOMPARE(itemTexts(), QStringList{QString::fromUtf8("(нет)")});
        clipboard->setText("copied after clearing");
        QCoreApplication::processEvents();
        QVERIFY(historyWindow->isEnabled());

        // Locked, the menu keeps the history to itself.
        w->Tray().SetAppLocked(true);
        emit menu->aboutToShow();
        QVERIFY(!w->Command(Cmd::HistoryClpItem)->isVisible());
        w->FormDestroy();
    }

    // The clipboard history opens in the record lists' colours, with the
    // main window's pictures in its pop-up menu.
    void clipboardHistoryWindowTakesTheListLook() {
        FakeDesktop desk;
        TempDir dir;
        // The list colour set here is expected to come out as the QColor(255, 255, 200) checked in
        // the form below.
        auto w = Started(desk, dir.path(), "MonitorClipboardChanges=1\r\nListColor=13172735\r\n");
        QVERIFY(w);
        QGuiApplication::clipboard()->setText("copied");
        QCoreApplication::processEvents();
        QAction* historyWindow = w->Command(Cmd::ClipboardHistoryAction);
        QVERIFY(historyWindow->isEnabled());
        // The text colour is taken from the contacts view, so the history window must match the
        // list as it is drawn.
        const QColor text = w->ContactsView()->palette().color(QPalette::Text);
        bool checked = false;
        WhenModal<THistoryForm>([&](THistoryForm* form) {
            CheckHistoryLook(form, QColor(255, 255, 200), text, w->Command(Cmd::CopyToClipboardAction), true);
            // A failed check inside CheckHistoryLook returns only from that helper, so its outcome
            // is read here and checked once the dialog is closed.
            checked = !QTest::currentTestFailed();
            form->reject();
        });
        historyWindow->trigger();
        QVERIFY(checked);
        w->FormDestroy();
    }

    void noWatchWithTheOptionOff() {
        FakeDesktop desk;
        TempDir dir;
        auto w = Started(desk, dir.path(), "MonitorClipboardChanges=0\r\nShowHistoryInTray=1\r\n");
        QGuiApplication::clipboard()->setText("not to be kept");
        QCoreApplication::processEvents();
        auto* menu = w->findChild<QMenu*>("TrayMenu");
        emit menu->aboutToShow();
        QVERIFY(!w->Command(Cmd::HistoryClpItem)->isVisible());
        auto* history = w->findChild<QMenu*>("HistoryClpMenu");
        emit history->aboutToShow();
        // A single item is the empty placeholder: nothing was recorded.
        QCOMPARE(history->actions().size(), 1);
        w->FormDestroy();
    }
};

QTEST_MAIN(TrayWindowTest)
#include "test_tray_window.moc"
