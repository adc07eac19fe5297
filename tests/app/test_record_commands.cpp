// The record commands of the main window on contacts and memos, run through
// the window's commands with the editors and questions answered in-process,
// checked in the record lists, the list views and the saved data file.
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <set>

#include "app/detail_pane.h"
#include "command_fixture.h"
#include "main_fixture.h"
#include "core/settings_pool.h"
#include "dialogs/contact_editor.h"
#include "dialogs/input_value_dialog.h"
#include "dialogs/memo_editor.h"
#include "dialogs/memo_text_edit.h"
#include "dialogs/select_image.h"
#include "support/temp_dir.h"
#include "ui/ask.h"
#include "ui/qstr.h"

using namespace kv;
using namespace kvtest;
namespace fs = std::filesystem;

namespace {

// Every record's full identifier (key and revision), in list order.
std::vector<std::string> AllIds(TMainZtForm& w) {
    // Walks contacts, then memos, then tasks, and collects each record's identifier. Two results
    // compare equal only if no record was added, removed, reordered or given a new revision. The
    // tests use this to prove that a cancelled command left the data alone.
    std::vector<std::string> ids;
    const TGroupTreeLists& l = w.Tree().Lists();
    for (const auto& r : *l.contacts) ids.push_back(r->GetId());
    for (const auto& r : *l.memos) ids.push_back(r->GetId());
    for (const auto& r : *l.tasks) ids.push_back(r->GetId());
    return ids;
}

// The tree's pop-up shows the item only with Ctrl held; hidden, it is off.
void ShowEmptyGroupItem(TMainZtForm& w) { w.Command(Cmd::EmptyGroupItem)->setVisible(true); }

// Deletes the group the tree makes for a kind that has none.
void DeleteDefaultGroup(TMainZtForm& w, TGroupKind kind) {
    // FindGroupNode looks the node up by kind and caption. The node must be selected before
    // CanDeleteGroup is asked. A failing QVERIFY returns only from this helper, so the calling
    // test goes on.
    w.Tree().SelectNode(w.Tree().FindGroupNode(kind, W("(группа по умолчанию)")));
    QVERIFY(w.Tree().CanDeleteGroup());
    w.Tree().DeleteGroup();
}

// One contact, one memo and one task, each in a group of its own.
void OneOfEach(DataFileContents& c) {
    // Each record gets its own group, so every page holds exactly one row. A parametrised test can
    // then select that row on any page and expect a count of 1.
    AddContact(c, "Иванов Иван", "Работа");
    AddMemo(c, "Заметка", "Идеи", "текст");
    auto task = std::make_unique<TReminderRecord>();
    task->actiontext = W("Позвонить");
    task->group = W("Дела");
    c.tasks.Add(std::move(task));
}

// Joins name and group with "|" and puts them in a multiset. Order then does not matter, but
// duplicates still count: two identical copies appear twice and must be saved twice.
std::multiset<std::string> ContactNames(const TAddressList& list) {
    std::multiset<std::string> names;
    for (size_t i = 0; i < list.Count(); ++i) names.insert(list[i]->fio + "|" + list[i]->group);
    return names;
}

}  // namespace

class RecordCommandsTest : public QObject {
    Q_OBJECT
private slots:
    // Clears the settings pool before and after each test, so no test starts with stored settings
    // left by an earlier one.
    void init() { IniPool().Clear(); }
    void cleanup() { IniPool().Clear(); }

    void contactCreatedDuplicatedAndEditedIntoAnotherGroup();
    void cancelledEditorsChangeNothing_data();
    void cancelledEditorsChangeNothing();
    void doubleClickOpensTheEditor_data();
    void doubleClickOpensTheEditor();
    void theEditorsShareOneSearchTextForTheRun();
    void newRecordWithoutGroupOfItsKindGetsOne();
    void contactOfUnknownGroupKeepsIt();
    void memoCreatedAndEdited();
    void deletingAsksAndRemovesExactlyTheSelected();
    void deletingLeavesTheCurrentRowOnTheNearestKept_data();
    void deletingLeavesTheCurrentRowOnTheNearestKept();
    void editAndDuplicateOpenTheSelectedNotTheFocusedRecord_data();
    void editAndDuplicateOpenTheSelectedNotTheFocusedRecord();
    void emptyingGroupKeepsOtherGroupsRecords();
    void copyingMemosPutsThemOnTheClipboardInListOrder();
    void changingPictureSetsEverySelectedContact();
};

void RecordCommandsTest::contactCreatedDuplicatedAndEditedIntoAnotherGroup() {
    TempDir dir;
    DataFileContents c;
    AddContact(c, "Иванов Иван", "Работа");
    AddContact(c, "Петрова Анна", "Дом");
    SaveRecords(dir.path(), c);
    // Starts the window on the file just written, so the records below are the ones loaded from
    // disk, in file order.
    auto w = StartedWindow(dir.path());
    QVERIFY(w);
    // Freshly loaded data counts as unchanged. Each command below is then checked for setting the
    // modified flag.
    QVERIFY(!w->DataModified());
    TAddressList& contacts = *w->Tree().Lists().contacts;
    // Keeps the pointer across commands: the later edit must change this same object in place
    // rather than replace it, which the group check after the edit relies on.
    TAddressRecord* ivanov = contacts[0];
    // The selected group decides which group the new-record editor offers, as the offered value
    // checks.
    w->Tree().SelectNode(w->Tree().FindGroupNode(TGroupKind::Contacts, W("Работа")));

    QString caption, offered;
    // The handler first records what the editor shows, then changes it. The checks after Run can
    // so compare both the offered state and the result.
    WhenModal<TRecordsPropertiesDialog>([&](TRecordsPropertiesDialog* d) {
        caption = d->windowTitle();
        offered = d->GroupComboBox->currentText();
        d->FIOEdit->setText(Q("Сидоров Павел"));
        d->OKBtn->click();
    });
    QVERIFY(Run(*w, Cmd::AddNewRecAction));
    QCOMPARE(caption, Q("Свойства: \"Новая запись\""));
    QCOMPARE(offered, Q("Работа"));
    QVERIFY(w->DataModified());
    // New records are appended. With two contacts loaded, the new one is at index 2 and the later
    // copy at index 3.
    QCOMPARE(contacts.Count(), size_t(3));
    TAddressRecord* made = contacts[2];
    QCOMPARE(made->fio, W("Сидоров Павел"));
    QCOMPARE(made->group, W("Работа"));
    // The new record becomes the only selected row. The duplicate command below copies that
    // selected record.
    QCOMPARE(w->Lists().SelectedRecords(lpContacts), std::vector<TAbstractRecord*>{made});

    // The copy starts from the selected contact and is a record of its own.
    QString copyName;
    WhenModal<TRecordsPropertiesDialog>([&](TRecordsPropertiesDialog* d) {
        caption = d->windowTitle();
        copyName = d->FIOEdit->text();
        d->OKBtn->click();
    });
    QVERIFY(Run(*w, Cmd::DuplicateRecordAction));
    QCOMPARE(caption, Q("Копия: \"Сидоров Павел\""));
    QCOMPARE(copyName, Q("Сидоров Павел"));
    QCOMPARE(contacts.Count(), size_t(4));
    TAddressRecord* copy = contacts[3];
    QCOMPARE(copy->fio, made->fio);
    // Same name but a different key: the copy is a record of its own, not a second reference to
    // the first.
    QVERIFY(copy->RecordKey() != made->RecordKey());
    QCOMPARE(w->Lists().SelectedRecords(lpContacts), std::vector<TAbstractRecord*>{copy});

    // Editing offers every group and moves the contact; its row stays until
    // the tree selection changes.
    QCOMPARE(SelectRows(*w, lpContacts, {Q("Иванов Иван")}), 1);
    const std::string idBefore = ivanov->GetId();
    bool groupChoosable = false;
    WhenModal<TRecordsPropertiesDialog>([&](TRecordsPropertiesDialog* d) {
        caption = d->windowTitle();
        groupChoosable = d->GroupComboBox->isEnabled();
        // Picks Дом by its text in the combo box. findText gives -1 if the group were not offered,
        // and the group check below would then fail.
        d->GroupComboBox->setCurrentIndex(d->GroupComboBox->findText(Q("Дом")));
        d->OKBtn->click();
    });
    QVERIFY(Run(*w, Cmd::EditRecAction));
    QCOMPARE(caption, Q("Свойства: \"Иванов Иван\""));
    QVERIFY(groupChoosable);
    QCOMPARE(ivanov->group, W("Дом"));
    // The identifier changes while its key part stays. An edit gives the same record a new
    // revision rather than making a new record.
    QVERIFY(ivanov->GetId() != idBefore);
    QCOMPARE(ivanov->RecordKey(), RecordKeyOfID(idBefore));
    // The moved contact still has a row in the Работа list although it now belongs to Дом. The
    // list refreshes only when the tree selection changes.
    QVERIFY(w->Lists().ContactModel()->RowOf(ivanov) >= 0);

    const auto names = ContactNames(contacts);
    // After FormDestroy the file on disk must hold the same name and group pairs as memory, the
    // two identical Сидоров Павел entries included.
    w->FormDestroy();
    DataFileContents saved;
    ReadDataFile(dir.path(), saved);
    QCOMPARE(ContactNames(saved.contacts), names);
    QCOMPARE(names, (std::multiset<std::string>{W("Иванов Иван|Дом"), W("Петрова Анна|Дом"),
                                                W("Сидоров Павел|Работа"), W("Сидоров Павел|Работа")}));
}

// Each row pairs a page with a command that opens an editor. The last two rows run the reminder
// command from the contacts and memos pages.
void RecordCommandsTest::cancelledEditorsChangeNothing_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("command");
    QTest::newRow("new contact") << int(lpContacts) << int(Cmd::AddNewRecAction);
    QTest::newRow("edit contact") << int(lpContacts) << int(Cmd::EditRecAction);
    QTest::newRow("duplicate contact") << int(lpContacts) << int(Cmd::DuplicateRecordAction);
    QTest::newRow("new memo") << int(lpMemos) << int(Cmd::AddNewRecAction);
    QTest::newRow("edit memo") << int(lpMemos) << int(Cmd::EditRecAction);
    QTest::newRow("new task") << int(lpTasks) << int(Cmd::AddNewRecAction);
    QTest::newRow("edit task") << int(lpTasks) << int(Cmd::EditRecAction);
    QTest::newRow("duplicate task") << int(lpTasks) << int(Cmd::DuplicateRecordAction);
    QTest::newRow("task for a contact") << int(lpContacts) << int(Cmd::CreateReminderForCMAction);
    QTest::newRow("task for a memo") << int(lpMemos) << int(Cmd::CreateReminderForCMAction);
}

void RecordCommandsTest::cancelledEditorsChangeNothing() {
    QFETCH(int, page);
    QFETCH(int, command);
    TempDir dir;
    DataFileContents c;
    OneOfEach(c);
    SaveRecords(dir.path(), c);
    auto w = StartedWindow(dir.path());
    QVERIFY(w);
    // Indexing by page requires lpContacts, lpMemos and lpTasks to be 0, 1 and 2 in that order,
    // matching this array.
    const QModelIndex roots[] = {w->Tree().ContactsRoot(), w->Tree().MemosRoot(), w->Tree().TasksRoot()};
    w->Tree().SelectNode(roots[page]);
    // Without names, SelectRows selects every row. OneOfEach leaves one row per page, hence the
    // count of 1.
    QCOMPARE(SelectRows(*w, page), 1);
    const auto ids = AllIds(*w);
    bool shown = false;
    // Any QDialog is rejected, so the same handler answers the contact, memo and task editors
    // alike. The shown flag proves some dialog actually opened.
    WhenModal<QDialog>([&](QDialog* d) {
        shown = true;
        d->reject();
    });
    QVERIFY(Run(*w, static_cast<Cmd>(command)));
    QVERIFY(shown);
    // Identifiers, the modified flag and the row count are all unchanged. A cancel must not add a
    // record, bump a revision or refill the list with another count.
    QCOMPARE(AllIds(*w), ids);
    QVERIFY(!w->DataModified());
    QCOMPARE(w->Lists().View(page)->model()->rowCount(), 1);
}

void RecordCommandsTest::doubleClickOpensTheEditor_data() {
    QTest::addColumn<int>("page");
    QTest::newRow("contact") << int(lpContacts);
    QTest::newRow("memo") << int(lpMemos);
    QTest::newRow("task") << int(lpTasks);
}

void RecordCommandsTest::doubleClickOpensTheEditor() {
    QFETCH(int, page);
    TempDir dir;
    DataFileContents c;
    OneOfEach(c);
    SaveRecords(dir.path(), c);
    auto w = StartedWindow(dir.path());
    QVERIFY(w);
    // The window must be shown and exposed, because visualRect and a mouse click need laid-out
    // geometry.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QModelIndex roots[] = {w->Tree().ContactsRoot(), w->Tree().MemosRoot(), w->Tree().TasksRoot()};
    w->Tree().SelectNode(roots[page]);
    // The selection is cleared so that the click below is what selects the row.
    w->Lists().ClearListSelection(page);
    RecordListView* view = w->Lists().View(page);
    // Row 0 is the only row of the page. An invalid rectangle would mean the view has no geometry
    // yet.
    const QRect row = view->visualRect(view->model()->index(0, 0));
    QVERIFY(row.isValid());
    QString caption;
    WhenModal<QDialog>([&](QDialog* d) {
        caption = d->windowTitle();
        d->reject();
    });
    // The click that comes first selects the row.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
    QCOMPARE(w->Lists().SelectedRecords(page).size(), size_t(1));
    // Emits doubleClicked directly on the clicked index. This runs the connected handler without
    // depending on the platform's double-click timing.
    emit view->doubleClicked(view->indexAt(row.center()));
    // The captions are indexed by page like the roots array: contact properties, memo editing,
    // task editing.
    const char* captions[] = {"Свойства: \"Иванов Иван\"", "Редактирование заметок", "Редактирование задания"};
    QCOMPARE(caption, Q(captions[page]));
}

// What was searched for in a memo is what find next looks for in the next
// editor the window opens, a contact's remarks included.
void RecordCommandsTest::theEditorsShareOneSearchTextForTheRun() {
    TempDir dir;
    DataFileContents c;
    OneOfEach(c);
    // With "x abc" the match starts at offset 2, the position checked at the end.
    c.contacts[0]->comment = "x abc";
    SaveRecords(dir.path(), c);
    auto w = StartedWindow(dir.path());
    QVERIFY(w);
    // Inside the memo editor, FindText opens the value dialog, so that dialog's handler is armed
    // first; it types abc and confirms. The memo is then closed without saving.
    WhenModal<TStickWindowEditDlg>([](TStickWindowEditDlg* memo) {
        WhenModal<TAddEditAdditionFieldsDialog>([](TAddEditAdditionFieldsDialog* find) {
            find->ValueEdit->setText("abc");
            find->OKBtn->click();
        });
        memo->ValueMemo->FindText();
        memo->reject();
    });
    w->Tree().SelectNode(w->Tree().MemosRoot());
    QCOMPARE(SelectRows(*w, lpMemos), 1);
    QVERIFY(Run(*w, Cmd::EditRecAction));

    std::string searched;
    int found = -1;
    WhenModal<TRecordsPropertiesDialog>([&](TRecordsPropertiesDialog* contact) {
        TMemoTextEdit* remarks = contact->RemarkMemo;
        // Reads the search text the contact's remark editor starts with. It must equal what was
        // typed in the memo editor before.
        searched = remarks->SearchText();
        // Find next with no search text would ask for one instead.
        if (searched == "abc") {
            // From the start of the text, find next selects the first abc, which begins at
            // position 2.
            remarks->moveCursor(QTextCursor::Start);
            remarks->FindNextText();
            found = remarks->textCursor().selectionStart();
        }
        contact->reject();
    });
    w->Tree().SelectNode(w->Tree().ContactsRoot());
    QCOMPARE(SelectRows(*w, lpContacts), 1);
    QVERIFY(Run(*w, Cmd::EditRecAction));
    QCOMPARE(searched, std::string("abc"));
    QCOMPARE(found, 2);
}

void RecordCommandsTest::newRecordWithoutGroupOfItsKindGetsOne() {
    TempDir dir;
    DataFileContents c;
    // A contact with no group lands in the default group the tree makes, which the next two calls
    // delete.
    AddContact(c, "Иванов Иван", "");
    SaveRecords(dir.path(), c);
    auto w = StartedWindow(dir.path());
    QVERIFY(w);
    // With the default groups of both kinds deleted, no contact group is left to offer.
    DeleteDefaultGroup(*w, TGroupKind::Contacts);
    DeleteDefaultGroup(*w, TGroupKind::Memos);
    QVERIFY(w->Tree().GetContactGroupPaths().empty());
    // The alphabet branch is no contact group: the first group is offered.
    w->Tree().SelectNode(w->Tree().AlphabetRoot());
    QStringList offered;
    WhenModal<TRecordsPropertiesDialog>([&](TRecordsPropertiesDialog* d) {
        // Collects every item and then the current one. The expected list therefore holds the
        // made-up group once as the only item and once as the current one.
        for (int i = 0; i < d->GroupComboBox->count(); ++i) offered << d->GroupComboBox->itemText(i);
        offered << d->GroupComboBox->currentText();
        d->FIOEdit->setText(Q("Новиков"));
        d->OKBtn->click();
    });
    QVERIFY(Run(*w, Cmd::AddNewRecAction));
    // The editor offers a generated group name. Once the contact is saved with it, it becomes a
    // real group path of the tree.
    QCOMPARE(offered, (QStringList{Q("Новая группа 0001"), Q("Новая группа 0001")}));
    QCOMPARE(w->Tree().GetContactGroupPaths(), StringList{W("Новая группа 0001")});
    QCOMPARE(w->Tree().Lists().contacts->Count(), size_t(2));
    QCOMPARE((*w->Tree().Lists().contacts)[1]->group, W("Новая группа 0001"));
    // Making the contact group makes no memo group.
    QVERIFY(w->Tree().GetMemoGroupPaths().empty());

    // The same for a memo, with a contact group selected.
    w->Tree().SelectNode(w->Tree().FindGroupNode(TGroupKind::Contacts, W("Новая группа 0001")));
    w->Tree().SelectNode(w->Tree().MemosRoot());
    QString memoGroup;
    WhenModal<TStickWindowEditDlg>([&](TStickWindowEditDlg* d) {
        memoGroup = d->MemoRecordGroupCombo->currentText();
        d->MemoNameEdit->setText(Q("Мысль"));
        d->OKBtn->click();
    });
    QVERIFY(Run(*w, Cmd::AddNewRecAction));
    // Memo numbering does not count the contact group, so the memo group gets the same generated
    // name.
    QCOMPARE(memoGroup, Q("Новая группа 0001"));
    QCOMPARE(w->Tree().GetMemoGroupPaths(), StringList{W("Новая группа 0001")});
    QCOMPARE(w->Tree().GetContactGroupPaths().size(), size_t(1));
    QCOMPARE(w->Tree().Lists().memos->Count(), size_t(1));
    QCOMPARE((*w->Tree().Lists().memos)[0]->group, W("Новая группа 0001"));
    // Creating the memo leaves the memos page current.
    QCOMPARE(w->Lists().CurrentPage(), int(lpMemos));
}

void RecordCommandsTest::contactOfUnknownGroupKeepsIt() {
    TempDir dir;
    DataFileContents c;
    // A trailing backslash names no node of the tree: the tree shows "Старая".
    AddContact(c, "Иванов Иван", "Старая\\");
    AddContact(c, "Петрова Анна", "Дом");
    SaveRecords(dir.path(), c);
    auto w = StartedWindow(dir.path());
    QVERIFY(w);
    const StringList paths = w->Tree().GetContactGroupPaths();
    // The stored path with its trailing backslash is not among the tree's paths.
    QVERIFY(std::find(paths.begin(), paths.end(), W("Старая\\")) == paths.end());
    w->Tree().SelectNode(w->Tree().ContactsRoot());
    QCOMPARE(SelectRows(*w, lpContacts, {Q("Иванов Иван")}), 1);
    QString offered;
    WhenModal<TRecordsPropertiesDialog>([&](TRecordsPropertiesDialog* d) {
        offered = d->GroupComboBox->currentText();
        d->OKBtn->click();
    });
    QVERIFY(Run(*w, Cmd::EditRecAction));
    // The editor offers the record's stored group text unchanged, and OK keeps it rather than
    // replacing it with a group of the tree.
    QCOMPARE(offered, Q("Старая\\"));
    QCOMPARE((*w->Tree().Lists().contacts)[0]->group, W("Старая\\"));
}

void RecordCommandsTest::memoCreatedAndEdited() {
    TempDir dir;
    DataFileContents c;
    AddMemo(c, "Старая", "Идеи", "было");
    AddMemo(c, "Другая", "Планы", "");
    SaveRecords(dir.path(), c);
    auto w = StartedWindow(dir.path());
    QVERIFY(w);
    TMemosList& memos = *w->Tree().Lists().memos;
    w->Tree().SelectNode(w->Tree().FindGroupNode(TGroupKind::Memos, W("Планы")));
    QString caption, group, name;
    WhenModal<TStickWindowEditDlg>([&](TStickWindowEditDlg* d) {
        caption = d->windowTitle();
        group = d->MemoRecordGroupCombo->currentText();
        name = d->MemoNameEdit->text();
        d->MemoNameEdit->setText(Q("Новая"));
        d->OKBtn->click();
    });
    QVERIFY(Run(*w, Cmd::AddNewRecAction));
    QCOMPARE(caption, Q("Ввод заметок"));
    QCOMPARE(group, Q("Планы"));
    // A new memo's name field starts with a placeholder, which the handler then overwrites.
    QCOMPARE(name, Q("(нет)"));
    QCOMPARE(memos.Count(), size_t(3));
    // Appended after the two loaded memos, so at index 2, in the group selected in the tree.
    QCOMPARE(memos[2]->name, W("Новая"));
    QCOMPARE(memos[2]->group, W("Планы"));
    QCOMPARE(w->Lists().SelectedRecords(lpMemos), std::vector<TAbstractRecord*>{memos[2]});
    QVERIFY(w->DataModified());

    w->Tree().SelectNode(w->Tree().FindGroupNode(TGroupKind::Memos, W("Идеи")));
    QCOMPARE(SelectRows(*w, lpMemos), 1);
    // Sets the modification time to 1.0 so the check below can see it rise whatever the clock
    // reads.
    memos[0]->modification = 1.0;
    WhenModal<TStickWindowEditDlg>([&](TStickWindowEditDlg* d) {
        caption = d->windowTitle();
        d->MemoRecordGroupCombo->setCurrentIndex(d->MemoRecordGroupCombo->findText(Q("Планы")));
        d->OKBtn->click();
    });
    QVERIFY(Run(*w, Cmd::EditRecAction));
    QCOMPARE(caption, Q("Редактирование заметок"));
    QCOMPARE(memos[0]->group, W("Планы"));
    // Moving the memo to another group keeps its text.
    QCOMPARE(memos[0]->text, W("было"));
    QVERIFY(memos[0]->modification > 1.0);
}

void RecordCommandsTest::deletingAsksAndRemovesExactlyTheSelected() {
    TempDir dir;
    DataFileContents c;
    // Names are padded to two digits, so they sort 01 to 10 and are found by exact name.
    for (int i = 1; i <= 10; ++i) AddContact(c, qPrintable(QString("Контакт %1").arg(i, 2, 10, QChar('0'))), "Г");
    AddMemo(c, "Заметка", "Идеи", "");
    SaveRecords(dir.path(), c);
    auto w = StartedWindow(dir.path());
    QVERIFY(w);
    // ScriptedPrompts answers the window's questions from a queue and records each question it was
    // asked.
    ScriptedPrompts prompts(*w);
    TAddressList& contacts = *w->Tree().Lists().contacts;
    w->Tree().SelectNode(w->Tree().FindGroupNode(TGroupKind::Contacts, W("Г")));
    const QStringList doomed{Q("Контакт 02"), Q("Контакт 03"), Q("Контакт 05"), Q("Контакт 08"), Q("Контакт 10")};
    QCOMPARE(SelectRows(*w, lpContacts, doomed), 5);

    // A "no" answer: one OK/Cancel question is asked, no record goes, and the modified flag stays
    // clear.
    prompts.QueueAnswer(false);
    QVERIFY(Run(*w, Cmd::DeleteRecAction));
    QCOMPARE(prompts.asked().size(), size_t(1));
    QCOMPARE(prompts.asked()[0].kind, PromptKind::OkCancel);
    // The question states the number of selected records, here 5.
    QCOMPARE(prompts.asked()[0].text, Q("Выделенные записи (5) будут удалены.\r\nПродолжать?"));
    QCOMPARE(contacts.Count(), size_t(10));
    QVERIFY(!w->DataModified());

    prompts.QueueAnswer(true);
    QVERIFY(Run(*w, Cmd::DeleteRecAction));
    QCOMPARE(contacts.Count(), size_t(5));
    QCOMPARE(w->Lists().ContactModel()->rowCount(), 5);
    // None of the remaining names is one of the doomed five.
    for (size_t i = 0; i < contacts.Count(); ++i) QVERIFY(!doomed.contains(ToQ(contacts[i]->fio)));
    QVERIFY(w->DataModified());

    // One record: its own question, by name for a contact.
    prompts.Clear();
    QCOMPARE(SelectRows(*w, lpContacts, {Q("Контакт 01")}), 1);
    prompts.QueueAnswer(false);
    // Declines the single contact, then deletes the only memo with a yes. The wording differs: a
    // contact is named, a memo is not.
    QVERIFY(Run(*w, Cmd::DeleteRecAction));
    w->Tree().SelectNode(w->Tree().MemosRoot());
    QCOMPARE(SelectRows(*w, lpMemos), 1);
    prompts.QueueAnswer(true);
    QVERIFY(Run(*w, Cmd::DeleteRecAction));
    QCOMPARE(prompts.asked().size(), size_t(2));
    QCOMPARE(prompts.asked()[0].text, Q("Запись \"Контакт 01\" будет удалена.\r\nПродолжать?"));
    QCOMPARE(prompts.asked()[1].text, Q("Выделенная заметка будет удалена.\r\nПродолжать?"));
    QCOMPARE(contacts.Count(), size_t(5));
    QCOMPARE(w->Tree().Lists().memos->Count(), size_t(0));
    QCOMPARE(w->Lists().MemoModel()->rowCount(), 0);

    w->FormDestroy();
    // The file written on close holds the five contacts that remain.
    QCOMPARE(ContactCount(dir.path()), size_t(5));
}

void RecordCommandsTest::deletingLeavesTheCurrentRowOnTheNearestKept_data() {
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("currentAfter");  // empty: no current row
    // Rows 0..7 hold К1..К8.  A deleted current row gives way to the nearest
    // kept row above it, else below it.
    QTest::newRow("kept above") << QList<int>{2, 3, 5} << 3 << Q("К2");
    // Rows 0 to 2 go and row 1 is current. Nothing above it is kept, so the first kept row below,
    // row 3 holding К4, becomes current.
    QTest::newRow("none kept above") << QList<int>{0, 1, 2, 6} << 1 << Q("К4");
    // Row 4 is current and not deleted, so it stays current as К5.
    QTest::newRow("current not deleted") << QList<int>{1, 6} << 4 << Q("К5");
    // Rows 5 to 7 go with row 7 current. The nearest kept row above is row 4, К5.
    QTest::newRow("last rows") << QList<int>{5, 6, 7} << 7 << Q("К5");
    // Every row goes, so no row is left to be current.
    QTest::newRow("every row") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7} << 4 << QString();
}

void RecordCommandsTest::deletingLeavesTheCurrentRowOnTheNearestKept() {
    QFETCH(QList<int>, selected);
    QFETCH(int, current);
    QFETCH(QString, currentAfter);
    TempDir dir;
    DataFileContents c;
    for (int i = 1; i <= 8; ++i) AddContact(c, qPrintable(QString("К%1").arg(i)), "Г");
    SaveRecords(dir.path(), c);
    auto w = StartedWindow(dir.path());
    QVERIFY(w);
    ScriptedPrompts prompts(*w);
    w->Tree().SelectNode(w->Tree().FindGroupNode(TGroupKind::Contacts, W("Г")));
    RecordListView* view = w->Lists().ContactsView();
    QItemSelectionModel* selection = view->selectionModel();
    selection->clearSelection();
    for (int row : selected)
        selection->select(view->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NoUpdate moves the current index without touching the selection, so current and selected
    // rows can differ.
    selection->setCurrentIndex(view->model()->index(current, 0), QItemSelectionModel::NoUpdate);
    // The selection counts whole rows, so each selected row is one record.
    QCOMPARE(w->Lists().SelectedRecords(lpContacts).size(), size_t(selected.size()));

    prompts.QueueAnswer(true);
    QVERIFY(Run(*w, Cmd::DeleteRecAction));
    QCOMPARE(view->model()->rowCount(), 8 - int(selected.size()));
    QCOMPARE(w->Tree().Lists().contacts->Count(), size_t(8 - selected.size()));
    const TAbstractRecord* focused = w->Lists().FocusedRecord(lpContacts);
    // Reads the focused record's name, or an empty string when nothing is focused, to compare with
    // the expected name.
    QCOMPARE(focused ? ToQ(static_cast<const TAddressRecord*>(focused)->fio) : QString(), currentAfter);
    // Nothing stays selected, and the commands know it.
    QVERIFY(w->Lists().SelectedRecords(lpContacts).empty());
    QVERIFY(!selection->hasSelection());
    // With nothing selected, delete does not run, and edit is disabled.
    QVERIFY(!Run(*w, Cmd::DeleteRecAction));
    QVERIFY(!w->Command(Cmd::EditRecAction)->isEnabled());
}

// Ctrl+arrow moves the current row and leaves the selection: a command that
// first drops the quick filter still works on the record the user selected.
void RecordCommandsTest::editAndDuplicateOpenTheSelectedNotTheFocusedRecord_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("caption");
    QTest::newRow("edit") << int(Cmd::EditRecAction) << Q("Свойства: \"Анна\"");
    QTest::newRow("duplicate") << int(Cmd::DuplicateRecordAction) << Q("Копия: \"Анна\"");
}

void RecordCommandsTest::editAndDuplicateOpenTheSelectedNotTheFocusedRecord() {
    QFETCH(int, command);
    QFETCH(QString, caption);
    TempDir dir;
    DataFileContents c;
    for (const char* name : {"Анна", "Борис", "Вера"}) AddContact(c, name, "Г");
    SaveRecords(dir.path(), c);
    auto w = StartedWindow(dir.path());
    QVERIFY(w);
    w->Tree().SelectNode(w->Tree().FindGroupNode(TGroupKind::Contacts, W("Г")));
    QCOMPARE(SelectRows(*w, lpContacts, {Q("Анна")}), 1);
    RecordListView* view = w->Lists().ContactsView();
    // Ctrl+Down moves the current row to Борис while Анна stays the only selected row.
    QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(ToQ(static_cast<const TAddressRecord*>(w->Lists().FocusedRecord(lpContacts))->fio), Q("Борис"));
    QCOMPARE(w->Lists().SelectedRecords(lpContacts).size(), size_t(1));
    // Turns on the quick filter, which the command below drops before it opens the editor.
    QVERIFY(Run(*w, Cmd::QuickFilterAction));
    QVERIFY(w->Command(Cmd::QuickFilterAction)->isChecked());

    QString shown;
    WhenModal<TRecordsPropertiesDialog>([&](TRecordsPropertiesDialog* d) {
        shown = d->windowTitle();
        d->reject();
    });
    QVERIFY(Run(*w, static_cast<Cmd>(command)));
    QCOMPARE(shown, caption);
    // After the command, Анна is still the selected record.
    QCOMPARE(ToQ(static_cast<const TAddressRecord*>(w->Lists().SelectedRecords(lpContacts).at(0))->fio), Q("Анна"));
}

void RecordCommandsTest::emptyingGroupKeepsOtherGroupsRecords() {
    TempDir dir;
    DataFileContents c;
    AddContact(c, "Первый", "Работа");
    AddContact(c, "Второй", "Работа");
    AddContact(c, "Третий", "Работа\\Отдел");
    AddContact(c, "Четвёртый", "Дом");
    SaveRecords(dir.path(), c);
    auto w = StartedWindow(dir.path());
    QVERIFY(w);
    ScriptedPrompts prompts(*w);
    GroupTree& tree = w->Tree();

    tree.SelectNode(tree.FindGroupNode(TGroupKind::Contacts, W("Работа")));
    prompts.QueueAnswer(true);
    // Made visible before each run, because the command is off while its item is hidden.
    ShowEmptyGroupItem(*w);
    QVERIFY(Run(*w, Cmd::EmptyGroupItem));
    // The question names the emptied group.
    QCOMPARE(prompts.asked().at(0).text, Q("Все записи из группы \"Работа\" будут удалены\r\nПродолжать?"));
    QCOMPARE(ContactNames(*tree.Lists().contacts),
             (std::multiset<std::string>{W("Третий|Работа\\Отдел"), W("Четвёртый|Дом")}));
    // Its subgroup still needs the node.
    QVERIFY(tree.FindGroupNode(TGroupKind::Contacts, W("Работа\\Отдел")).isValid());
    QVERIFY(w->DataModified());

    tree.SelectNode(tree.FindGroupNode(TGroupKind::Contacts, W("Дом")));
    prompts.QueueAnswer(true);
    ShowEmptyGroupItem(*w);
    QVERIFY(Run(*w, Cmd::EmptyGroupItem));
    QCOMPARE(ContactNames(*tree.Lists().contacts), (std::multiset<std::string>{W("Третий|Работа\\Отдел")}));
    // Дом has no subgroup, so emptying it removes its node as well.
    QVERIFY(!tree.FindGroupNode(TGroupKind::Contacts, W("Дом")).isValid());

    w->FormDestroy();
    DataFileContents saved;
    ReadDataFile(dir.path(), saved);
    // The file written on close holds only the contact of the subgroup.
    QCOMPARE(ContactNames(saved.contacts), (std::multiset<std::string>{W("Третий|Работа\\Отдел")}));
}

void RecordCommandsTest::copyingMemosPutsThemOnTheClipboardInListOrder() {
    TempDir dir;
    DataFileContents c;
    const char* names[] = {"Первая", "Вторая", "Третья"};
    const char* texts[] = {"один", "два\r\nтри", ""};
    // Rising modification times put the memos in the order of names, which is the order the
    // clipboard text must follow.
    for (int i = 0; i < 3; ++i) AddMemo(c, names[i], "Идеи", texts[i])->modification = EncodeDate(2024, 1, 1 + i);
    auto task = std::make_unique<TReminderRecord>();
    task->group = W("Дела");
    c.tasks.Add(std::move(task));
    SaveRecords(dir.path(), c);
    auto w = StartedWindow(dir.path());
    QVERIFY(w);
    w->Tree().SelectNode(w->Tree().FindGroupNode(TGroupKind::Memos, W("Идеи")));
    QCOMPARE(SelectRows(*w, lpMemos), 3);
    // Seeds the clipboard so the check can tell whether the command wrote to it.
    QApplication::clipboard()->setText("before");
    QVERIFY(Run(*w, Cmd::CopyToClipboardAction));
    // Each memo gives its name, its text and a blank line, joined by CRLF. The empty third text
    // leaves three line ends in a row.
    QCOMPARE(QApplication::clipboard()->text(),
             Q("Первая\r\nодин\r\n\r\nВторая\r\nдва\r\nтри\r\n\r\nТретья\r\n\r\n\r\n"));
    QVERIFY(!w->DataModified());

    // Never on the tasks page.
    w->Tree().SelectNode(w->Tree().TasksRoot());
    QCOMPARE(SelectRows(*w, lpTasks), 1);
    QApplication::clipboard()->setText("before");
    // On the tasks page the command does not run and the seeded clipboard text stays.
    QVERIFY(!Run(*w, Cmd::CopyToClipboardAction));
    QCOMPARE(QApplication::clipboard()->text(), QString("before"));
}

void RecordCommandsTest::changingPictureSetsEverySelectedContact() {
    TempDir dir;
    DataFileContents c;
    AddContact(c, "Иванов Иван", "Работа");
    AddContact(c, "Петрова Анна", "Работа");
    AddContact(c, "Сидоров Павел", "Работа");
    SaveRecords(dir.path(), c);
    auto w = StartedWindow(dir.path());
    QVERIFY(w);
    TAddressList& contacts = *w->Tree().Lists().contacts;
    w->Tree().SelectNode(w->Tree().ContactsRoot());
    // Selects the first and third contacts and leaves the middle one out, which the icon checks
    // below rely on.
    QCOMPARE(SelectRows(*w, lpContacts, {Q("Иванов Иван"), Q("Сидоров Павел")}), 2);
    const auto ids = AllIds(*w);

    // Rejecting the picture dialog changes no identifier and no flag.
    WhenModal<TSelectImageForm>([](TSelectImageForm* d) { d->reject(); });
    QVERIFY(Run(*w, Cmd::ChangePictureAction));
    QCOMPARE(AllIds(*w), ids);
    QVERIFY(!w->DataModified());

    WhenModal<TSelectImageForm>([](TSelectImageForm* d) {
        // Picks image 3 and accepts. Only the two selected contacts take it.
        d->SetIndex(3);
        d->accept();
    });
    QVERIFY(Run(*w, Cmd::ChangePictureAction));
    QCOMPARE(contacts[0]->icon, 3);
    QCOMPARE(contacts[1]->icon, 0);
    QCOMPARE(contacts[2]->icon, 3);
    // A changed contact gets a new revision; the untouched one keeps its identifier.
    QVERIFY(contacts[0]->GetId() != ids[0]);
    QCOMPARE(contacts[1]->GetId(), ids[1]);
    // The selection is cleared after the change.
    QVERIFY(w->Lists().SelectedRecords(lpContacts).empty());
    QVERIFY(w->DataModified());
}

QTEST_MAIN(RecordCommandsTest)
#include "test_record_commands.moc"
