// The search commands of the real main window: the find request of a second
// start, the search window over the current page or all data, going to the
// chosen record, the found records shown as the record commands show them
// (dialing, mail and links working, pictures and groups in place), and the
// quick filter command's enabling.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <functional>

#include "app/group_tree.h"
#include "app/main_data.h"
#include "app/main_window.h"
#include "app/record_lists.h"
#include "core/action_history.h"
#include "core/record_id.h"
#include "core/search_matcher.h"
#include "core/settings_pool.h"
#include "dialogs/contact_editor.h"
#include "dialogs/filter_dialog.h"
#include "dialogs/memo_editor.h"
#include "dialogs/task_editor.h"
#include "main_fixture.h"
#include "platform/shell_open.h"
#include "support/temp_dir.h"
#include "support/when_modal.h"
#include "ui/ask.h"
#include "ui/image_strips.h"
#include "ui/qstr.h"

using namespace kv;
using namespace kvtest;
namespace fs = std::filesystem;

namespace {

// Builds the window over `folder` with the real data and runs its start. A failed start gives
// null, so each caller's QVERIFY(w) stops the test before the window is used.
std::unique_ptr<TMainZtForm> StartedWindow(const fs::path& folder) {
    auto w = std::make_unique<TMainZtForm>(folder, CreateMainData());
    if (!w->FormCreate()) return nullptr;
    return w;
}

// Runs `body` on the search window once it is up (it closes it itself).
void WhenSearchShows(std::function<void(TFilterDialog&)> body) {
    // Queued with zero delay so the lambda runs from inside the modal loop that the caller's
    // trigger is about to enter. `body` is captured by copy because the parameter is destroyed
    // when this function returns, before the lambda runs.
    QTimer::singleShot(0, [body] {
        auto* dlg = qobject_cast<TFilterDialog*>(QApplication::activeModalWidget());
        // QFAIL records the failure and returns from this lambda only, not from the test that
        // queued it.
        if (!dlg) QFAIL("no search window on screen");
        // QTRY polls and processes events until WaitSilentTimer is no longer active, and only then
        // hands the dialog to `body`.
        QTRY_VERIFY(!dlg->WaitSilentTimer->isActive());
        body(*dlg);
        // Rejects only when `body` has not already closed the window, so the caller's trigger
        // returns either way and the test goes on.
        if (dlg->isVisible()) dlg->reject();
    });
}

// One contact, one memo and one task, each holding "needle".
void WriteOneOfEachKind(const fs::path& folder) {
    // Each record goes into its own list in this order. viewOpensEachKindsEditorReadOnly relies on
    // that order: it expects the global search rows 0, 1 and 2 to be the contact, the memo and the
    // task.
    DataFileContents c;
    auto contact = std::make_unique<TAddressRecord>();
    contact->fio = "needle contact";
    c.contacts.Add(std::move(contact));
    auto memo = std::make_unique<TMemosRecord>();
    memo->name = "needle memo";
    c.memos.Add(std::move(memo));
    auto task = std::make_unique<TReminderRecord>();
    task->actiontext = "needle task";
    c.tasks.Add(std::move(task));
    // SaveDataFile takes this flag by reference, and its value after the call is not looked at
    // here.
    bool backup = false;
    SaveDataFile(folder, kDefaultDataFileKey, c, backup);
}

// A contact with one entry of each kind, in a group the tree lists only
// trimmed (as older data may hold it), and a task associated with it.
void WriteContactAndItsTask(const fs::path& folder) {
    DataFileContents c;
    auto contact = std::make_unique<TAddressRecord>();
    contact->fio = "needle contact";
    // The trailing space is kept on purpose. The tree lists the group trimmed, yet
    // viewedContactDialsMailsAndOpensItsLinks expects the viewer's group box to show the name with
    // the space.
    contact->group = W("Друзья ");
    // viewedTaskShowsItsRecordsPicture compares the task viewer's button icon against entry 3 of
    // the small record image strip.
    contact->icon = 3;
    contact->AddPhone("111", W("рабочий"));
    contact->emails = {"n@example.org"};
    // Address and caption are separated by a tab. default_web holds the bare address, which is the
    // target the fake shell is expected to receive.
    contact->webs = {"http://example.org\tsite"};
    contact->default_web = "http://example.org";
    auto task = std::make_unique<TReminderRecord>();
    task->actiontext = "needle task";
    // The key is read from the contact before it is moved into the list, because after the move
    // `contact` no longer owns the record.
    task->association = RecordKeyOfID(contact->GetId());
    c.contacts.Add(std::move(contact));
    c.tasks.Add(std::move(task));
    bool backup = false;
    SaveDataFile(folder, kDefaultDataFileKey, c, backup);
    // These two settings are written beside the data and fix which dialing and mail paths the
    // window takes. Under them the tests expect the dial to go through the window's own dialing
    // and the mail to go to the shell as a "mailto:" link.
    WriteBytes(folder / "kvarnel.ini", "[PhoheSettings]\r\nUseSystemDialer=3\r\n[MailSettings]\r\nUseMAPI=0\r\n");
}

// Opens the global search, selects the row and views it; `body` runs on the
// viewer of class Viewer (and closes it).
template <class Viewer>
void ViewFoundRow(TMainZtForm& w, int row, std::function<void(Viewer*)> body) {
    // The viewer handler must be queued before ViewSelectedItem is triggered. The trigger enters
    // the viewer's modal loop and returns only after the viewer closes.
    WhenSearchShows([row, body](TFilterDialog& d) {
        d.SearchResultListView->setCurrentIndex(d.Model()->index(row, 0));
        WhenModal<Viewer>([body](Viewer* viewer) {
            body(viewer);
            // Closing the viewer lets the view trigger return, and WhenSearchShows then rejects
            // the search window.
            viewer->reject();
        });
        d.ViewSelectedItem->trigger();
    });
    // Returns only once the search window has closed, so all of `body` has run by the time
    // ViewFoundRow returns.
    w.Command(Cmd::GlobalFilterAction)->trigger();
}

}  // namespace

class SearchCommandsTest : public QObject {
    Q_OBJECT
private slots:
    // Empties the shared settings pool after each test, so settings read from one temporary folder
    // do not leak into the next test.
    void cleanup() { IniPool().Clear(); }

    void findRequestOpensTheSearchOfTheCurrentPage() {
        TempDir dir;
        WriteDataFile(dir.path(), {});
        auto w = StartedWindow(dir.path());
        QVERIFY(w);
        QAction* filter = w->Command(Cmd::FilterAction);
        QVERIFY(filter->isEnabled());
        QString caption;
        int rows = -1;
        WhenSearchShows([&](TFilterDialog& d) {
            caption = d.windowTitle();
            rows = d.Model()->rowCount();
        });
        w->SendMessage(MainMsg::FindRequest);
        // The caption names the current page, which is contacts in a fresh start. The list holds
        // that page's two records from the default data file.
        QCOMPARE(caption, QString("Фильтр (Контакты)"));
        QCOMPARE(rows, 2);

        // A locked window shows no search until it is unlocked.
        QSignalSpy runs(filter, &QAction::triggered);
        // Locks the window. The do-nothing Unlock handler acts as a refused password, so the find
        // request must not reach the filter command.
        w->Tray().SetAppLocked(true);
        w->SetMessageHandler(MainMsg::Unlock, [](int, const QString&) {});  // the password refused
        w->SendMessage(MainMsg::FindRequest);
        QCOMPARE(runs.count(), 0);
        // Now the handler unlocks the window, so the same request triggers the filter exactly
        // once. The WhenSearchShows line that follows is queued first so that this search window
        // gets closed.
        w->SetMessageHandler(MainMsg::Unlock, [&](int, const QString&) { w->Tray().SetAppLocked(false); });
        WhenSearchShows([](TFilterDialog&) {});
        w->SendMessage(MainMsg::FindRequest);
        QCOMPARE(runs.count(), 1);
    }

    // Further finds while the search is open bring that one forward instead
    // of opening another over it.
    void findRequestWhileTheSearchIsOpenBringsItForward() {
        TempDir dir;
        WriteDataFile(dir.path(), {});
        auto w = StartedWindow(dir.path());
        QVERIFY(w);
        // Shown so that there is an active window to compare with the search window after the
        // repeated finds.
        w->show();
        bool stacked = false;
        QWidget* activeAfter = nullptr;
        QWidget* searchWindow = nullptr;
        WhenSearchShows([&](TFilterDialog& d) {
            // Should another search window open, it is closed from its own
            // loop so that the test goes on.
            QTimer watch;
            watch.setSingleShot(true);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                auto* other = qobject_cast<TFilterDialog*>(QApplication::activeModalWidget());
                if (other && other != &d) {
                    stacked = true;
                    other->reject();
                }
            });
            // Sends three finds from inside the open search. `watch` is armed before each one, so
            // any second search window is found from its own loop, rejected and recorded in
            // `stacked`.
            for (int i = 0; i < 3; ++i) {
                watch.start(0);
                w->SendMessage(MainMsg::FindRequest);
                QCoreApplication::processEvents();
            }
            // After the requests, the search window itself must be the active window, brought
            // forward rather than covered by another.
            QTRY_VERIFY(QApplication::activeWindow());
            activeAfter = QApplication::activeWindow();
            searchWindow = &d;
        });
        w->SendMessage(MainMsg::FindRequest);
        QVERIFY(!stacked);
        QCOMPARE(activeAfter, searchWindow);
    }

    void findRequestWithoutDataOnlyBeeps() {
        TempDir dir;
        // FormCreate is never called, so no data is loaded. The find request must then trigger
        // nothing.
        TMainZtForm w(dir.path(), CreateMainData());  // never loaded
        QSignalSpy runs(w.Command(Cmd::FilterAction), &QAction::triggered);
        w.SendMessage(MainMsg::FindRequest);
        QCOMPARE(runs.count(), 0);
    }

    void goingToAFoundRecordSelectsItInItsRootList() {
        TempDir dir;
        WriteDataFile(dir.path(), {});
        auto w = StartedWindow(dir.path());
        QVERIFY(w);
        // Starts on the memos page, so going to the found contact must move the tree to the
        // contacts root.
        w->Tree().SelectNode(w->Tree().MemosRoot());
        WhenSearchShows([](TFilterDialog& d) {
            QCOMPARE(d.windowTitle(), QString("Глобальный фильтр (все данные)"));
            // The query is in lower case while the stored name is capitalised. A single hit on
            // "Петрова Анна" shows that the match ignores case.
            d.SearchText->lineEdit()->setText(ToQ(W("петрова")));
            QTest::keyClick(d.SearchText->lineEdit(), Qt::Key_Return);
            QCOMPARE(d.Model()->rowCount(), 1);
            // OK goes to the chosen record. The checks after the trigger expect the contacts root
            // in the tree and that one contact selected.
            d.OkBtn->click();
        });
        w->Command(Cmd::GlobalFilterAction)->trigger();
        QCOMPARE(w->Tree().SelectedImage(), int(tiContactsRoot));
        const auto selected = w->Lists().SelectedRecords(lpContacts);
        QCOMPARE(selected.size(), size_t(1));
        QCOMPARE(static_cast<TAddressRecord*>(selected[0])->fio, W("Петрова Анна"));
        // The query is kept for the next search.
        QCOMPARE(w->Options().FilterSerachHistory.front(), W("петрова"));
    }

    void viewOpensEachKindsEditorReadOnly() {
        TempDir dir;
        WriteOneOfEachKind(dir.path());
        auto w = StartedWindow(dir.path());
        QVERIFY(w);
        const struct {
            int row;
            QString caption;
        } cases[] = {{0, "Просмотр: \"needle contact\""}, {1, "Просмотр заметки"}, {2, "Просмотр задания"}};
        // Each case opens its own global search and picks the row at which WriteOneOfEachKind's
        // order puts that kind of record.
        for (const auto& c : cases) {
            QString caption;
            bool viewOnly = false;
            WhenSearchShows([&](TFilterDialog& d) {
                QCOMPARE(d.Model()->rowCount(), 3);
                d.SearchResultListView->setCurrentIndex(d.Model()->index(c.row, 0));
                // Queued before the view trigger, as in ViewFoundRow. The editor classes report
                // view-only state under different method names, so each class is tried by cast.
                QTimer::singleShot(0, [&] {
                    QWidget* editor = QApplication::activeModalWidget();
                    if (!editor) QFAIL("no editor on screen");
                    caption = editor->windowTitle();
                    if (auto* e = qobject_cast<TRecordsPropertiesDialog*>(editor)) viewOnly = e->ViewOnly();
                    if (auto* e = qobject_cast<TStickWindowEditDlg*>(editor)) viewOnly = e->ViewOnly();
                    if (auto* e = qobject_cast<TAddEditRemindDialog*>(editor)) viewOnly = e->IsViewOnly();
                    // Rejecting the editor lets the view trigger return. WhenSearchShows then
                    // closes the search window.
                    static_cast<QDialog*>(editor)->reject();
                });
                d.ViewSelectedItem->trigger();
            });
            w->Command(Cmd::GlobalFilterAction)->trigger();
            QCOMPARE(caption, c.caption);
            QVERIFY(viewOnly);
        }
    }

    void viewedContactDialsMailsAndOpensItsLinks() {
        TempDir dir;
        WriteContactAndItsTask(dir.path());
        FakeShellOpen shell;
        // The fake shell records each open in shell.calls instead of handing it to the desktop.
        TMainZtForm w(dir.path(), CreateMainData(), WindowEnvironment{{}, {}, &shell});
        QVERIFY(w.FormCreate());
        int beeps = 0;
        // Counts the beeps made by dialing; exactly one is expected below.
        w.Hooks().commBeep = [&] { ++beeps; };
        QString group;
        QStringList disabled;
        ViewFoundRow<TRecordsPropertiesDialog>(w, 0, [&](TRecordsPropertiesDialog* e) {
            QVERIFY(e->ViewOnly());
            group = e->GroupComboBox->currentText();
            const struct {
                int tab;
                QTreeWidget* view;
                QAction* action;
            } commands[] = {{TRecordsPropertiesDialog::kPhoneTab, e->PhoneView, e->DialPhoneAction},
                            {TRecordsPropertiesDialog::kEmailTab, e->EmailView, e->SendMailAction},
                            {TRecordsPropertiesDialog::kWebTab, e->WebView, e->GoToWebAction}};
            for (const auto& c : commands) {
                // For each tab, selects the first entry and refreshes the actions before reading
                // their state. A disabled action is recorded by its text, so a failure names the
                // command.
                e->PageControl->setCurrentIndex(c.tab);
                c.view->setCurrentItem(c.view->topLevelItem(0));
                e->UpdateActions();
                if (!c.action->isEnabled()) disabled << c.action->text();
                c.action->trigger();
            }
        });
        QCOMPARE(disabled, QStringList());
        // The dial went through the main window's dialing, under the contact's name.
        QCOMPARE(beeps, 1);
        // The single call-history entry is split into the dialed number and a note holding the
        // contact's name.
        QCOMPARE(w.Histories().calls.size(), size_t(1));
        QCOMPARE(SplitHistoryEntry(w.Histories().calls.front()).value, std::string("111"));
        QCOMPARE(SplitHistoryEntry(w.Histories().calls.front()).note, std::string("needle contact"));
        // The mail as a "mailto:" link (no mail client set), then the web link.
        QCOMPARE(shell.calls.size(), size_t(2));
        // Scheme and path are checked apart: the address must arrive as a "mailto:" URL to the
        // contact's mail.
        QCOMPARE(QUrl(shell.calls[0].target).scheme(), QString("mailto"));
        QCOMPARE(QUrl(shell.calls[0].target).path(), QString("n@example.org"));
        QCOMPARE(shell.calls[1].target, QString("http://example.org"));
        QCOMPARE(w.Histories().mails.size(), size_t(1));
        // The contact's own group, though the tree holds it trimmed.
        QCOMPARE(group, QString::fromUtf8("Друзья "));
        w.FormDestroy();
    }

    // With no program for web links, the viewed contact's web command says
    // what the main window's Ctrl+W says on the same contact, in the same
    // words, and keeps the link in the history as Ctrl+W does.
    void viewedContactSaysWhatCtrlWSaysWhenNoProgramTakesTheLink() {
        TempDir dir;
        WriteContactAndItsTask(dir.path());
        FakeShellOpen shell;
        // With result false, the fake shell reports that no program opened the link.
        shell.result = false;
        TMainZtForm w(dir.path(), CreateMainData(), WindowEnvironment{{}, {}, &shell});
        QVERIFY(w.FormCreate());
        ScriptedPrompts prompts(w);
        w.Tree().SelectNode(w.Tree().ContactsRoot());
        QAbstractItemView* contacts = w.ContactsView();
        // Makes the first contact current on the main window's contacts page. The events that
        // follow let the commands update before Ctrl+W's enabled state is read.
        contacts->selectionModel()->setCurrentIndex(contacts->model()->index(0, 0),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QApplication::processEvents();
        QAction* ctrlW = w.Command(Cmd::GoToWebAction);
        QVERIFY(ctrlW->isEnabled());
        ctrlW->trigger();
        // Ctrl+W gives the first prompt. The viewer's prompt must match it in kind and text below.
        QCOMPARE(prompts.asked().size(), size_t(1));
        QCOMPARE(w.Histories().webs.size(), size_t(1));

        bool webEnabled = false;
        ViewFoundRow<TRecordsPropertiesDialog>(w, 0, [&](TRecordsPropertiesDialog* e) {
            e->PageControl->setCurrentIndex(TRecordsPropertiesDialog::kWebTab);
            e->WebView->setCurrentItem(e->WebView->topLevelItem(0));
            e->UpdateActions();
            webEnabled = e->GoToWebAction->isEnabled();
            e->GoToWebAction->trigger();
        });
        QVERIFY(webEnabled);
        // Both paths asked the shell, and both got the failure back.
        QCOMPARE(shell.calls.size(), size_t(2));  // both asked the desktop
        QCOMPARE(prompts.asked().size(), size_t(2));
        QCOMPARE(prompts.asked()[1].kind, PromptKind::Error);
        QCOMPARE(prompts.asked()[1].kind, prompts.asked()[0].kind);
        QCOMPARE(prompts.asked()[1].text, prompts.asked()[0].text);
        QVERIFY2(prompts.asked()[1].text.startsWith(QString::fromUtf8("Не найдена программа, которая открыла бы ссылку")),
                 qPrintable(prompts.asked()[1].text));
        // The failed open still adds the link to the web history each time, which makes two
        // entries.
        QCOMPARE(w.Histories().webs.size(), size_t(2));
        w.FormDestroy();
    }

    void viewedTaskShowsItsRecordsPicture() {
        TempDir dir;
        WriteContactAndItsTask(dir.path());
        FakeShellOpen shell;
        TMainZtForm w(dir.path(), CreateMainData(), WindowEnvironment{{}, {}, &shell});
        QVERIFY(w.FormCreate());
        QImage shown;
        QString association;
        ViewFoundRow<TAddEditRemindDialog>(w, 1, [&](TAddEditRemindDialog* e) {
            QVERIFY(e->IsViewOnly());
            association = e->AssotiationEdit->text();
            // Captures the association button's icon at 16×16 so it can be compared with the
            // record strip below.
            shown = e->BrowseAssotiationSpeedButton->icon().pixmap(16, 16).toImage();
        });
        QCOMPARE(association, QString("needle contact"));
        QVERIFY(!shown.isNull());
        // Loads the small record strip and takes entry 3, the icon set on the contact. The task
        // viewer must show exactly that image, pixel for pixel.
        TImageList contactImages(16, 16, "RECORDSIMAGELISTSMALL");
        LoadImageStripFromFileOrResource(contactImages, contactImages.Name(), {});
        QCOMPARE(shown, contactImages.Icon(3).pixmap(16, 16).toImage());
        w.FormDestroy();
    }

    void matcherFollowsItsSetting() {
        TempDir dir;
        WriteDataFile(dir.path(), {});
        // The setting is on in the file before start and must be loaded. After it is turned off
        // and saved, the file must hold the new value with a CRLF line end.
        WriteBytes(dir / "kvarnel.ini", "[MainWindow]\r\nUseRegExpSearch=1\r\n");
        auto w = StartedWindow(dir.path());
        QVERIFY(w);
        QVERIFY(w->Lists().UseRegExpSearch);
        w->Lists().UseRegExpSearch = false;
        w->SaveSettings();
        QVERIFY(ReadBytes(dir / "kvarnel.ini").find("UseRegExpSearch=0\r\n") != std::string::npos);
    }

    void quickFilterCommandFollowsTheTreeAndTheBar() {
        TempDir dir;
        WriteDataFile(dir.path(), {});
        auto w = StartedWindow(dir.path());
        QVERIFY(w);
        QAction* quick = w->Command(Cmd::QuickFilterAction);
        QVERIFY(quick->isEnabled());
        QVERIFY(!quick->isChecked());
        quick->trigger();
        // Triggering shows the bar and checks the command.
        QVERIFY(!w->QuickFilterPanel().isHidden());
        QVERIFY(quick->isChecked());
        // The alphabet is never filtered: the bar goes and the command is off.
        w->Tree().SelectNode(w->Tree().AlphabetRoot());
        QVERIFY(w->QuickFilterPanel().isHidden());
        QVERIFY(!quick->isEnabled());
    }
};

// QTEST_MAIN supplies main with an application object and runs each private slot, with cleanup
// after each one.
QTEST_MAIN(SearchCommandsTest)
#include "test_search_commands.moc"
