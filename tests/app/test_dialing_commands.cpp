// Dialing, mail and web from the main window's contacts and memos: the
// default entries by key, the drop-down menus, Alt with a double click, the
// records as the text of a message, and the detail pane and the contact
// editor reaching the same dial and mail.  xdg-email is a recording stub
// first on PATH; the desktop's links go to the fake shell.
#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include "app/commands.h"
#include "app/detail_pane.h"
#include "app/group_tree.h"
#include "app/main_data.h"
#include "app/main_window.h"
#include "app/record_lists.h"
#include "comm/beep.h"
#include "comm/history_form.h"
#include "comm/manual_dial.h"
#include "core/action_history.h"
#include "core/settings_pool.h"
#include "core/utils.h"
#include "dialogs/contact_editor.h"
#include "dialogs/select_strings_dialog.h"
#include "main_fixture.h"
#include "platform/shell_open.h"
#include "support/history_look.h"
#include "support/mail_stub.h"
#include "support/temp_dir.h"
#include "support/when_modal.h"
#include "ui/ask.h"
#include "ui/qstr.h"

using namespace kv;
using namespace kvtest;
namespace fs = std::filesystem;

namespace {

const std::string kLongDescription(45, 'd');

// Contacts in name order: one without phones and two addresses, one with a
// default number and a long description, one with two addresses; two memos.
void WriteFixture(const fs::path& folder) {
    // Builds one record per call and appends it to the contacts. The first phone and first address
    // become the defaults, cut at the tab that starts their description. For "111\t" plus the long
    // text, the default number is "111". An empty list leaves its default empty, so the first
    // contact has no default number to dial.
    DataFileContents c;
    auto add = [&](const char* name, StringList phones, StringList emails) {
        auto r = std::make_unique<TAddressRecord>();
        r->fio = W(name);
        r->phones = std::move(phones);
        r->emails = std::move(emails);
        if (!r->phones.empty()) r->default_dial = r->phones.front().substr(0, r->phones.front().find('\t'));
        if (!r->emails.empty()) r->default_mail = r->emails.front().substr(0, r->emails.front().find('\t'));
        c.contacts.Add(std::move(r));
    };
    // Row 0 in list order: no phones, so the phone menu shows "(нет)" and Dial stays disabled. Its
    // first address carries a description, which the e-mail menu shows after " - ".
    add("Аверин", {}, {W("a1@x\tработа"), "a2@x"});
    // Row 1: the only contact with a default number. Its 45-character description is shortened in
    // the phone menu.
    add("Борисов", {"111\t" + kLongDescription}, {"b@x"});
    add("Волков", {}, {"c1@x", "c2@x"});
    for (const char* name : {"Заметка 1", "Заметка 2"}) {
        auto m = std::make_unique<TMemosRecord>();
        m->name = W(name);
        m->text = W(std::string("текст ") + name);
        c.memos.Add(std::move(m));
    }
    // SaveDataFile reports through this flag whether a backup was made; the fixture ignores it.
    bool backup = false;
    SaveDataFile(folder, kDefaultDataFileKey, c, backup);
}

// Writes the data file and the ini before the window reads them, so each test starts from this
// fixture and its own settings. The desktop is passed by reference, so every "mailto:" or link
// open lands in the given fake.
std::unique_ptr<TMainZtForm> StartedWindow(const fs::path& folder, const std::string& ini, IShellOpen& desktop) {
    WriteFixture(folder);
    WriteBytes(folder / "kvarnel.ini", ini);
    auto w = std::make_unique<TMainZtForm>(folder, CreateMainData(), WindowEnvironment{{}, {}, &desktop});
    // A failed FormCreate yields null, so the caller's QVERIFY(w) stops the test before the window
    // is used.
    if (!w->FormCreate()) return nullptr;
    w->show();
    return w;
}

// Selects the contacts of the given rows (in list order), the first focused.
void SelectContacts(TMainZtForm& w, std::initializer_list<int> rows) {
    // Selecting the contacts root makes the contacts view show all three contacts in name order,
    // so a row number always means the same contact.
    w.Tree().SelectNode(w.Tree().ContactsRoot());
    QAbstractItemView* view = w.ContactsView();
    view->clearSelection();
    bool first = true;
    for (int row : rows) {
        const QModelIndex index = view->model()->index(row, 0);
        // The first row replaces any selection and becomes current (focused); later rows are only
        // added. This makes "the focused contact" the first of the list given.
        view->selectionModel()->setCurrentIndex(
            index, (first ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select) |
                       QItemSelectionModel::Rows);
        first = false;
    }
    // Lets the selection-changed handlers run, so command states and menus follow the new
    // selection before the test reads them.
    QApplication::processEvents();
}

QStringList MenuTexts(QMenu* menu) {
    // Emitting aboutToShow fills the menu as opening it would, without a popup and its own event
    // loop; the texts are then read straight from its actions.
    emit menu->aboutToShow();
    QStringList out;
    for (QAction* a : menu->actions()) out << a->text();
    return out;
}

}  // namespace

// Every test function starts its own window on a fresh temporary folder and destroys it at the
// end.
class DialingCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // init runs before every test function, so the fake shell's recorded calls and the beep
        // count start empty each time.
        shell_ = FakeShellOpen{};
        beeps_ = 0;
    }
    void cleanup() {
        // Settings read by one test's window stay in the pool; clearing it after each test makes
        // the next window read its own ini.
        IniPool().Clear();
    }

    void severalContactsMailOnlyThroughTheChoice();
    void memosAndContactsAsMessageText();
    void dropDownsAndDefaultDial();
    void altDoubleClickRunsTheEnabledAction();
    void paneAndEditorUseTheSameDialAndMail();
    void historiesAndManualDialDialAgain();
    void historyWindowsTakeTheListLook();

private:
    // Shared with every window this fixture starts, so the tests can count the links and "mailto:"
    // opens the window hands to the desktop.
    FakeShellOpen shell_;
    // Counts the window's comm beeps, which under these dialer settings are the only sign that a
    // number was dialed.
    int beeps_ = 0;

    // The started window, its beeps counted.
    std::unique_ptr<TMainZtForm> Start(const fs::path& folder, const std::string& ini) {
        auto w = StartedWindow(folder, ini, shell_);
        // Replaces the window's beep with a counter; it is set only when the window started.
        if (w) w->Hooks().commBeep = [this] { ++beeps_; };
        return w;
    }
};

void DialingCommandsTest::severalContactsMailOnlyThroughTheChoice() {
    TempDir dir;
    MailStub stub(dir.path());
    {
        auto w = Start(dir.path(), "[MailSettings]\r\nUseMAPI=0\r\n");
        QVERIFY(w);
        // All three contacts at once without the mail client (UseMAPI=0): the mail command is
        // disabled, and Ctrl+M neither mails nor shows the per-item command.
        SelectContacts(*w, {0, 1, 2});
        QVERIFY(!w->Command(Cmd::MailAction)->isEnabled());
        QTest::keyClick(w.get(), Qt::Key_M, Qt::ControlModifier);
        QVERIFY(!w->Command(Cmd::MailSelectedItemAction)->isVisible());
        // One contact with an address: a "mailto:" link through the desktop.
        SelectContacts(*w, {0});
        QVERIFY(w->Command(Cmd::MailAction)->isEnabled());
        QTest::keyClick(w.get(), Qt::Key_M, Qt::ControlModifier);
        // Only the single-contact Ctrl+M reached the desktop, so the earlier three-contact key
        // press produced no call.
        QCOMPARE(shell_.calls.size(), size_t(1));
        QCOMPARE(QUrl(shell_.calls[0].target).path(), QString("a1@x"));
        QCOMPARE(w->Histories().mails.size(), size_t(1));
        w->FormDestroy();
    }
    // With UseMAPI=0 the mail stub was never started; mail went only through the desktop link.
    QVERIFY(!stub.Ran());
    IniPool().Clear();

    // With the mail client on, several selected contacts enable the mail command; mail then goes
    // through the address chooser.
    auto w = Start(dir.path(), "[MailSettings]\r\nUseMAPI=1\r\nMAPIField=2\r\n");
    QVERIFY(w);
    SelectContacts(*w, {0, 1, 2});
    QVERIFY(w->Command(Cmd::MailAction)->isEnabled());
    QStringList offered;
    // A zero-delay timer runs once the modal chooser's event loop is running, because trigger()
    // does not return until the chooser closes. Unchecking rows 1 and 3 (a2@x and c1@x) of the
    // five offered leaves a1@x, b@x and c2@x.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TSelectMultipleStringsDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        for (int i = 0; i < dialog->ValuesList->count(); ++i) offered << dialog->ValuesList->item(i)->text();
        dialog->ValuesList->item(1)->setCheckState(Qt::Unchecked);
        dialog->ValuesList->item(3)->setCheckState(Qt::Unchecked);
        dialog->OKBtn->click();
    });
    w->Command(Cmd::MailAction)->trigger();
    QCOMPARE(offered, (QStringList{"a1@x", "a2@x", "b@x", "c1@x", "c2@x"}));
    // The stub runs as a separate process, so its arguments are polled for rather than read right
    // after the trigger.
    QTRY_VERIFY(stub.Ran());
    // Each chosen address goes as its own --bcc, in the chooser's order.
    QCOMPARE(stub.Arguments(), (QStringList{"--utf8", "--bcc", "a1@x", "--bcc", "b@x", "--bcc", "c2@x"}));
    w->FormDestroy();
}

void DialingCommandsTest::memosAndContactsAsMessageText() {
    TempDir dir;
    MailStub stub(dir.path());
    auto w = Start(dir.path(), "[MailSettings]\r\nUseMAPI=1\r\n");
    QVERIFY(w);
    QAction* mailItems = w->Command(Cmd::MailSelectedItemAction);
    w->Tree().SelectNode(w->Tree().MemosRoot());
    // Both memos selected: the message text is built from the records, and no recipient is passed.
    w->Lists().View(lpMemos)->selectAll();
    QApplication::processEvents();
    QVERIFY(mailItems->isEnabled());
    QVERIFY(mailItems->isVisible());
    mailItems->trigger();
    QTRY_VERIFY(stub.Ran());
    QStringList args = stub.Arguments();
    // The subject counts the memos, here (2), and ends with the program's version string; the
    // fifth argument is the body, holding each memo's text.
    QCOMPARE(args.mid(0, 4), (QStringList{"--utf8", "--subject",
                                          QString::fromUtf8("Заметки (2) из ZT ") + ToQ(GetVersionString()), "--body"}));
    QVERIFY(args.value(4).contains(QString::fromUtf8("текст Заметка 1")));
    QVERIFY(args.value(4).contains(QString::fromUtf8("текст Заметка 2")));
    QCOMPARE(args.size(), 5);  // no recipients

    stub.Clear();
    w->Lists().View(lpMemos)->clearSelection();
    // With one memo focused and none selected, that memo alone is sent, and its name becomes the
    // subject.
    w->Lists().View(lpMemos)->setCurrentIndex(w->Lists().View(lpMemos)->model()->index(1, 0));
    QApplication::processEvents();
    mailItems->trigger();
    QTRY_VERIFY(stub.Ran());
    QCOMPARE(stub.Arguments().value(2), QString::fromUtf8("Заметка 2"));

    stub.Clear();
    // One contact: its name is the subject, and its address appears in the body text, not as a
    // recipient.
    SelectContacts(*w, {1});
    mailItems->trigger();
    QTRY_VERIFY(stub.Ran());
    args = stub.Arguments();
    QCOMPARE(args.value(2), QString::fromUtf8("Борисов"));
    QVERIFY(args.value(4).contains("b@x"));

    // Nothing selected: the command is hidden.
    w->ContactsView()->clearSelection();
    QApplication::processEvents();
    QVERIFY(!mailItems->isVisible());
    w->FormDestroy();
}

void DialingCommandsTest::dropDownsAndDefaultDial() {
    TempDir dir;
    // This dialer setting makes a dial show only as a counted beep and a call-history entry. The
    // prefix 8 is not part of the number recorded.
    auto w = Start(dir.path(), "[PhoheSettings]\r\nUseSystemDialer=3\r\nDialPrefix=8\r\n");
    QVERIFY(w);
    QMenu* phones = w->Menu(MenuId::PhonesPopupMenu);
    SelectContacts(*w, {0});
    QCOMPARE(MenuTexts(phones), QStringList{QString::fromUtf8("(нет)")});
    QVERIFY(!w->Command(Cmd::DialAction)->isEnabled());
    QCOMPARE(MenuTexts(w->Menu(MenuId::EmailPopUpMenu)),
             (QStringList{QString::fromUtf8("a1@x - работа"), "a2@x"}));

    SelectContacts(*w, {1});
    // The 45-character description shows as its first 37 characters followed by "...".
    QCOMPARE(MenuTexts(phones), QStringList{"111 - " + QString(37, 'd') + "..."});
    // Dialing from the drop-down beeps once and records the contact's name as the call's note.
    phones->actions().front()->trigger();
    QCOMPARE(beeps_, 1);
    QCOMPARE(w->Histories().calls.size(), size_t(1));
    QCOMPARE(SplitHistoryEntry(w->Histories().calls.front()).note, W("Борисов"));

    QVERIFY(w->Command(Cmd::DialAction)->isEnabled());
    // Ctrl+D dials the default number "111" of the focused contact. The newest call is at the
    // front of the history.
    QTest::keyClick(w.get(), Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(beeps_, 2);
    QCOMPARE(w->Histories().calls.size(), size_t(2));
    QCOMPARE(SplitHistoryEntry(w->Histories().calls.front()).value, std::string("111"));

    // Two selected: the e-mail drop-down offers nothing; the history commands
    // follow their lists.
    SelectContacts(*w, {0, 2});
    QCOMPARE(MenuTexts(w->Menu(MenuId::EmailPopUpMenu)), QStringList{QString::fromUtf8("(нет)")});
    QVERIFY(w->Command(Cmd::DialHistoryAction)->isEnabled());
    QVERIFY(!w->Command(Cmd::MailHistoryAction)->isEnabled());
    QVERIFY(w->Command(Cmd::ManualDial)->isEnabled());

    // Alt+D opens the dial button's menu, filled for the focused contact.
    SelectContacts(*w, {1});
    QMenu* shown = nullptr;
    // Alt+D opens a popup with its own event loop; the zero-delay timer records which menu is
    // active and closes it, so keyClick returns.
    QTimer::singleShot(0, [&] {
        shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (shown) shown->close();
    });
    QTest::keyClick(w.get(), Qt::Key_D, Qt::AltModifier);
    QCOMPARE(shown, phones);
    w->FormDestroy();

    // The calls are kept in the data file.
    IniPool().Clear();
    // A second window on the same folder without the fixture rewritten: the two calls come back
    // from the data file it saved.
    auto again = std::make_unique<TMainZtForm>(dir.path(), CreateMainData(), WindowEnvironment{{}, {}, &shell_});
    QVERIFY(again->FormCreate());
    QCOMPARE(again->Histories().calls.size(), size_t(2));
    again->FormDestroy();
}

void DialingCommandsTest::altDoubleClickRunsTheEnabledAction() {
    TempDir dir;
    // CtrlDblAction=1 makes a double click with Alt run the dial command. The dial runs only when
    // the command is enabled, that is, when the contact has a default number.
    auto w = Start(dir.path(), "[PhoheSettings]\r\nUseSystemDialer=3\r\n[MainWindow]\r\nCtrlDblAction=1\r\n");
    QVERIFY(w);
    QAbstractItemView* view = w->ContactsView();
    const auto altDoubleClick = [&](int row) {
        SelectContacts(*w, {row});
        const QRect r = view->visualRect(view->model()->index(row, 0));
        // A press and release, then the double click as the desktop sends it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::AltModifier, r.center());
        // QTest::mouseClick sends only a press and release, so the double-click event follows
        // separately, as a real double click arrives after its first click.
        QMouseEvent dbl(QEvent::MouseButtonDblClick, r.center(), view->viewport()->mapToGlobal(r.center()),
                        Qt::LeftButton, Qt::LeftButton, Qt::AltModifier);
        QApplication::sendEvent(view->viewport(), &dbl);
        QApplication::processEvents();
    };
    int clicks = 0;
    // Counts the view's doubleClicked signal, to show that the double click reached the view even
    // where no dial followed.
    connect(view, &QAbstractItemView::doubleClicked, this, [&] { ++clicks; });
    // Row 0 has no default number: the double click arrives, but no call is recorded and no beep
    // is heard.
    altDoubleClick(0);  // no default number
    QCOMPARE(clicks, 1);
    QCOMPARE(w->Histories().calls.size(), size_t(0));
    QCOMPARE(beeps_, 0);
    altDoubleClick(1);
    QCOMPARE(w->Histories().calls.size(), size_t(1));
    QCOMPARE(beeps_, 1);
    w->FormDestroy();
}

void DialingCommandsTest::paneAndEditorUseTheSameDialAndMail() {
    TempDir dir;
    auto w = Start(dir.path(), "[PhoheSettings]\r\nUseSystemDialer=3\r\n[MailSettings]\r\nUseMAPI=0\r\n");
    QVERIFY(w);
    SelectContacts(*w, {1});
    DetailPane& pane = w->Detail();
    // The main window sets both pane handlers; a handler left unset would make the calls below do
    // nothing.
    QVERIFY(pane.MailHandler);
    QVERIFY(pane.DialHandler);
    // Mail from the pane takes the same path as the main command: a "mailto:" link to the desktop
    // and a mail-history entry.
    pane.MailHandler("p@x");
    QCOMPARE(shell_.calls.size(), size_t(1));
    QCOMPARE(QUrl(shell_.calls[0].target).path(), QString("p@x"));
    QCOMPARE(SplitHistoryEntry(w->Histories().mails.front()).value, std::string("p@x"));
    {
        // An address that is not one is named to the user and goes nowhere.
        ScriptedPrompts prompts(*w);
        pane.MailHandler("p@x',attachment='/etc/passwd");
        QCOMPARE(shell_.calls.size(), size_t(1));
        QCOMPARE(prompts.asked().size(), size_t(1));
        QCOMPARE(prompts.asked()[0].kind, PromptKind::Warning);
        // The warning ends with the rejected text after CRLF. No link is opened and the mail
        // history keeps its single entry.
        QVERIFY2(prompts.asked()[0].text.endsWith("\r\np@x',attachment='/etc/passwd"), qPrintable(prompts.asked()[0].text));
        QCOMPARE(w->Histories().mails.size(), size_t(1));
    }
    // The pane passes the contact name, which becomes the call's note.
    pane.DialHandler("222", W("Борисов"));
    QCOMPARE(beeps_, 1);
    QCOMPARE(SplitHistoryEntry(w->Histories().calls.front()).value, std::string("222"));

    // The contact's editor, opened as the edit command opens it.
    SelectContacts(*w, {1});
    bool dialEnabled = false, mailEnabled = false;
    // The handler runs once the editor shows modally. It is set up before the trigger because
    // trigger() blocks until the editor closes.
    WhenModal<TRecordsPropertiesDialog>([&](TRecordsPropertiesDialog* editor) {
        // The name is changed in the editor only; the call's note below takes this edited name,
        // not the stored one.
        editor->FIOEdit->setText(QString::fromUtf8("Гусев"));
        editor->PageControl->setCurrentIndex(TRecordsPropertiesDialog::kPhoneTab);
        editor->PhoneView->setCurrentItem(editor->PhoneView->topLevelItem(0));
        // Tab and row are set in code, so the editor's action states are recomputed before they
        // are read.
        editor->UpdateActions();
        dialEnabled = editor->DialPhoneAction->isEnabled();
        // Dials row 0, the contact's number "111", through the main window's dial, hence the
        // second beep.
        editor->DialPhoneAction->trigger();
        editor->PageControl->setCurrentIndex(TRecordsPropertiesDialog::kEmailTab);
        editor->EmailView->setCurrentItem(editor->EmailView->topLevelItem(0));
        editor->UpdateActions();
        mailEnabled = editor->SendMailAction->isEnabled();
        editor->SendMailAction->trigger();
        // Rejecting discards the rename, while the call and mail already made stay in the
        // histories.
        editor->reject();
    });
    w->Command(Cmd::EditRecAction)->trigger();
    QVERIFY(dialEnabled);
    QCOMPARE(beeps_, 2);
    QCOMPARE(SplitHistoryEntry(w->Histories().calls.front()).value, std::string("111"));
    QCOMPARE(SplitHistoryEntry(w->Histories().calls.front()).note, W("Гусев"));
    QVERIFY(mailEnabled);
    QCOMPARE(shell_.calls.size(), size_t(2));
    QCOMPARE(QUrl(shell_.calls[1].target).path(), QString("b@x"));  // no name without the mail client
    w->FormDestroy();
}

void DialingCommandsTest::historiesAndManualDialDialAgain() {
    TempDir dir;
    auto w = Start(dir.path(), "[PhoheSettings]\r\nUseSystemDialer=3\r\n[MailSettings]\r\nUseMAPI=0\r\n");
    QVERIFY(w);
    // A new entry makes its history command available with nothing else done.
    QVERIFY(!w->Command(Cmd::DialHistoryAction)->isEnabled());
    // Adding to the histories directly updates the commands, without a selection change or any
    // other step.
    w->Histories().AddCall("444", W("Борисов"));
    QVERIFY(w->Command(Cmd::DialHistoryAction)->isEnabled());
    QVERIFY(!w->Command(Cmd::MailHistoryAction)->isEnabled());
    w->Histories().AddMail("h@x", W("Борисов"));
    QVERIFY(w->Command(Cmd::DialHistoryAction)->isEnabled());
    QVERIFY(w->Command(Cmd::MailHistoryAction)->isEnabled());
    QVERIFY(!w->Command(Cmd::WebHistoryAction)->isEnabled());
    SelectContacts(*w, {0});  // the list has the keys

    // The history window: the first entry chosen and confirmed.
    const auto confirmFirst = [] {
        // The timer is armed before each command, because opening the history form blocks until it
        // closes. Row 0 is the newest entry.
        QTimer::singleShot(0, [] {
            auto* form = qobject_cast<THistoryForm*>(QApplication::activeModalWidget());
            if (!form) return;
            form->HistoryListView->setCurrentItem(form->HistoryListView->topLevelItem(0));
            form->OKBtn->click();
        });
    };
    confirmFirst();
    // Ctrl+Shift+D opens the call history; confirming "444" dials it again. The history grows to
    // two, with the new call at the front and the same note.
    QTest::keyClick(w.get(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(beeps_, 1);
    QCOMPARE(w->Histories().calls.size(), size_t(2));
    QCOMPARE(SplitHistoryEntry(w->Histories().calls.front()).value, std::string("444"));
    QCOMPARE(SplitHistoryEntry(w->Histories().calls.front()).note, W("Борисов"));

    confirmFirst();
    // The mail history goes through the same desktop link as direct mail: one call, to "h@x".
    w->Command(Cmd::MailHistoryAction)->trigger();
    QCOMPARE(shell_.calls.size(), size_t(1));
    QCOMPARE(QUrl(shell_.calls[0].target).path(), QString("h@x"));  // no name without ShowNickNameInMailTo

    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TManualDialDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // A number typed into the manual-dial combo is dialed and recorded with the fixed note
        // checked below, not a contact's name.
        dialog->NumberComboBox->setEditText("555");
        dialog->OKBtn->click();
    });
    w->Command(Cmd::ManualDial)->trigger();
    QCOMPARE(beeps_, 2);
    QCOMPARE(SplitHistoryEntry(w->Histories().calls.front()).value, std::string("555"));
    QCOMPARE(SplitHistoryEntry(w->Histories().calls.front()).note, W("(ручной набор)"));
    w->FormDestroy();
}

// The call, mail and link histories open in the record lists' colours, with
// the main window's pictures in their pop-up menus while its menus show them.
void DialingCommandsTest::historyWindowsTakeTheListLook() {
    // ListColor=13172735 is 0xC8FFFF; the comparison below shows the low byte is read as red,
    // giving (255, 255, 200).
    const QColor listColor(255, 255, 200);
    for (const bool pictures : {true, false}) {
        TempDir dir;
        auto w = Start(dir.path(), std::string("[MainWindow]\r\nListColor=13172735\r\nPicturesInMenu=") +
                                       (pictures ? "1" : "0") + "\r\n");
        QVERIFY(w);
        QCOMPARE(w->ContactsView()->palette().color(QPalette::Base), listColor);
        // The list's text colour is taken from the view, not fixed, so the history forms are
        // compared with whatever the palette gives.
        const QColor text = w->ContactsView()->palette().color(QPalette::Text);
        w->Histories().AddCall("444", W("Борисов"));
        w->Histories().AddMail("h@x", W("Борисов"));
        w->Histories().AddWeb("http://example.org/");
        // Each history command is paired with the command whose picture its form's pop-up menu
        // should carry.
        const std::pair<Cmd, Cmd> windows[] = {{Cmd::DialHistoryAction, Cmd::DialAction},
                                               {Cmd::MailHistoryAction, Cmd::MailAction},
                                               {Cmd::WebHistoryAction, Cmd::GoToWebAction}};
        for (const auto& [open, use] : windows) {
            bool checked = false;
            // Structured bindings cannot be captured by a lambda before C++20, hence the copy into
            // use.
            WhenModal<THistoryForm>([&, use = use](THistoryForm* form) {
                CheckHistoryLook(form, listColor, text, w->Command(use), pictures);
                // A failed QCOMPARE inside CheckHistoryLook only returns from that function, so
                // success is read from the test's state instead.
                checked = !QTest::currentTestFailed();
                form->reject();
            });
            w->Command(open)->trigger();
            QVERIFY2(checked, qPrintable(w->Command(open)->text()));
        }
        w->FormDestroy();
    }
}

QTEST_MAIN(DialingCommandsTest)
#include "test_dialing_commands.moc"
