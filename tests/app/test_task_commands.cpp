// The task commands of the main window: new tasks (plain and for a contact),
// editing, deleting, deleting old tasks, running program tasks now, the
// active state, the next-run sort, going to a task's record, the refresh
// that removes acknowledged tasks, and the task log.
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <fstream>
#include <sys/stat.h>

#include "app/detail_pane.h"
#include "command_fixture.h"
#include "core/settings_pool.h"
#include "core/task_log.h"
#include "dialogs/contact_editor.h"
#include "dialogs/day_set_pickers.h"
#include "dialogs/memo_editor.h"
#include "dialogs/task_editor.h"
#include "main_fixture.h"
#include "platform/shell_open.h"
#include "support/clock_at.h"
#include "support/date_at.h"
#include "support/temp_dir.h"
#include "ui/ask.h"
#include "ui/qstr.h"

using namespace kv;
using namespace kvtest;
namespace fs = std::filesystem;

namespace {

// Appends a task to c.tasks with only its text, recurrence kind, modification time and group
// filled in. The time is a bare time of day for daily tasks and a full date for one-time ones. The
// pointer that Add returns lets a test set association, paused or action before the contents are
// saved.
TReminderRecord* AddTask(DataFileContents& c, const char* text, int kind, TDateTime when, const char* group = "Дела") {
    auto t = std::make_unique<TReminderRecord>();
    t->actiontext = W(text);
    t->recurring = kind;
    t->modification = when;
    t->group = W(group);
    // The unique_ptr moves into the list, so the returned pointer is the caller's only handle on
    // the new record.
    return c.tasks.Add(std::move(t));
}

// Selects exactly these tasks in the task list.
void SelectTasks(TMainZtForm& w, std::initializer_list<const TAbstractRecord*> tasks) {
    // Clearing first makes the selection exactly the given set. setCurrentIndex with NoUpdate
    // moves the current row to each task in turn without touching the selection, so the last task
    // passed ends up current.
    RecordListView* view = w.Lists().TasksView();
    view->clearSelection();
    for (const TAbstractRecord* t : tasks) {
        // The row is looked up through RowOf for each record because the view's order can differ
        // from the list's order, for example after a column sort.
        const QModelIndex index = view->model()->index(w.Lists().TaskModel()->RowOf(t), 0);
        view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
}

// A script that writes the marker file given as its argument.
fs::path MarkerScript(const fs::path& folder) {
    // The script writes "run" into the file named by its first argument, and chmod 0700 makes it
    // executable for the owner. A test knows a program task ran when that marker file appears.
    const fs::path script = folder / "mark.sh";
    // The temporary stream is flushed and closed at the end of this statement, so chmod sees the
    // whole file.
    std::ofstream(script) << "#!/bin/sh\necho run > \"$1\"\n";
    ::chmod(script.c_str(), 0700);
    return script;
}

// The script path is quoted so a folder with spaces stays one word, while the marker is left bare.
// Example: script /t/mark.sh and marker /t/first give "\"/t/mark.sh\" /t/first".
std::string RunCommand(const fs::path& script, const fs::path& marker) {
    return "\"" + script.string() + "\" " + marker.string();
}

}  // namespace

// Each slot writes its own data file into a temporary folder, starts a window on it, and drives
// commands and modal dialogs. It then checks the window's lists, the prompts, and in some slots
// the file read back after closing.
class TaskCommandsTest : public QObject {
    Q_OBJECT
private slots:
    // The settings pool is cleared both before and after each slot so values left by one test
    // cannot reach the next.
    void init() { IniPool().Clear(); }
    void cleanup() { IniPool().Clear(); }

    void taskForContactWithYearDays();
    void memoOfATaskIsShownReadOnly();
    void newTaskWithoutTaskGroupGetsOne();
    void trayAddsRecordsWithoutPreselectedGroup();
    void editingAndPausingATask();
    void programTasksRunNow();
    void deletingTasksAndOldTasks();
    void nextRunColumnClickedTwiceListsUndatedFirst();
    void goingToTheAssociatedRecord();
    void refreshRemovesAcknowledgedTasks();
    void taskLogOpensThroughTheDesktop();
};

// The clock is frozen at 23:57, and the new task's time is expected to be 00:02, five minutes
// later and wrapped past midnight. The task is created from a selected contact, which becomes its
// association.
void TaskCommandsTest::taskForContactWithYearDays() {
    TempDir dir;
    DataFileContents c;
    AddContact(c, "Иванов Иван", "Работа");
    AddTask(c, "Старое", kDaily, EncodeTime(9, 0, 0, 0));
    SaveRecords(dir.path(), c);
    ClockAt clock(At(2026, 12, 12, 23, 57));
    auto w = StartedWindow(dir.path());
    QVERIFY(w);
    // The contact's key is taken before the command runs, to compare later with the new task's
    // association.
    const std::string contactKey = RecordKeyOfID((*w->Tree().Lists().contacts)[0]->GetId());
    w->Tree().SelectNode(w->Tree().ContactsRoot());
    QCOMPARE(SelectRows(*w, lpContacts), 1);
    // With a contact selected rather than a task, the go-to-association command is hidden.
    QVERIFY(!w->Command(Cmd::GotoToReminderAssotiationAction)->isVisible());

    QString caption, time, association, viewCaption;
    bool actionLocked = false, viewOkHidden = false;
    // The handler is registered before Run because the dialog's exec blocks. The nested handlers
    // are likewise set up before the buttons that open their dialogs are clicked.
    WhenModal<TAddEditRemindDialog>([&](TAddEditRemindDialog* d) {
        caption = d->windowTitle();
        time = d->TimeMaskEdit->text();
        association = d->AssotiationEdit->text();
        actionLocked = !d->ActionTypeCombo->isEnabled();
        // The association button shows the contact read-only.
        WhenModal<TRecordsPropertiesDialog>([&](TRecordsPropertiesDialog* v) {
            viewCaption = v->windowTitle();
            viewOkHidden = v->OKBtn->isHidden();
            v->CancelBtn->click();
        });
        d->BrowseAssotiationSpeedButton->click();
        d->WeeklyCombo->setCurrentIndex(kYearDays);
        WhenModal<TWeekDaysSetDialog>([](TWeekDaysSetDialog* p) {
            // Seven rows are checked, including the first and the last, so both ends of the day
            // list are covered; the count 7 is checked again after decoding ydays.
            for (int row : {0, 31, 59, 60, 120, 200, 365}) p->WDList->item(row)->setCheckState(Qt::Checked);
            p->OKBtn->click();
        });
        d->YDayListBtn->click();
        d->MessageEdit->setPlainText(Q("Поздравить"));
        d->OkBtn->click();
    });
    // Run is true when the command could be triggered; later slots use a false result to show a
    // command was unavailable.
    QVERIFY(Run(*w, Cmd::CreateReminderForCMAction));
    QCOMPARE(caption, Q("Новое задание"));
    QCOMPARE(time, QString("00:02"));
    QCOMPARE(association, Q("Иванов Иван"));
    QVERIFY(actionLocked);
    QCOMPARE(viewCaption, Q("Просмотр: \"Иванов Иван\""));
    QVERIFY(viewOkHidden);

    // The existing task stays at index 0, and the new one is appended at index 1.
    TReminderList& tasks = *w->Tree().Lists().tasks;
    QCOMPARE(tasks.Count(), size_t(2));
    const TReminderRecord* made = tasks[1];
    QCOMPARE(made->recurring, int(kYearDays));
    QCOMPARE(YearDaysCount(DecodeYearDays(made->ydays)), 7);
    QCOMPARE(made->association, contactKey);
    QCOMPARE(made->actiontext, W("Поздравить"));
    QCOMPARE(made->group, W("Дела"));
    // Only a time of day is stored, with no date part, because the dialog's time field drives the
    // year-days task.
    QCOMPARE(made->modification, EncodeTime(0, 2, 0, 0));
    QVERIFY(w->DataModified());
    QCOMPARE(w->Lists().CurrentPage(), int(lpTasks));
    QCOMPARE(w->Lists().SelectedRecords(lpTasks), std::vector<TAbstractRecord*>{tasks[1]});
    // The enabled state is read only after the menu holding the action has been opened.
    OpenMenu(MenuOf(*w, Cmd::GotoToReminderAssotiationAction));
    QVERIFY(w->Command(Cmd::GotoToReminderAssotiationAction)->isEnabled());

    // ydays is copied before FormDestroy, because made points into the window's list. The file
    // read afterwards must contain the new task, so closing the window writes the data.
    const std::string ydays = made->ydays;
    w->FormDestroy();
    DataFileContents saved;
    ReadDataFile(dir.path(), saved);
    QCOMPARE(saved.contacts.Count(), size_t(1));
    QCOMPARE(saved.tasks.Count(), size_t(2));
    // The expected key comes from the contact as read back from disk, so the link must survive a
    // save and reload.
    QCOMPARE(saved.tasks[1]->association, RecordKeyOfID(saved.contacts[0]->GetId()));
    QCOMPARE(saved.tasks[1]->ydays, ydays);
    QCOMPARE(saved.tasks[1]->recurring, int(kYearDays));
}

// The task is linked to a memo, so the browse button opens the memo editor in view mode.
// Cancelling both dialogs must leave the data unmodified and the memo text intact.
void TaskCommandsTest::memoOfATaskIsShownReadOnly() {
    TempDir dir;
    DataFileContents c;
    TMemosRecord* memo = AddMemo(c, "План", "Идеи", "шаги");
    AddTask(c, "Прочитать", kDaily, EncodeTime(10, 0, 0, 0))->association = RecordKeyOfID(memo->GetId());
    SaveRecords(dir.path(), c);
    auto w = StartedWindow(dir.path());
    QVERIFY(w);
    w->Tree().SelectNode(w->Tree().TasksRoot());
    QCOMPARE(SelectRows(*w, lpTasks), 1);
    QString association, viewCaption, viewName;
    bool viewOkHidden = false;
    WhenModal<TAddEditRemindDialog>([&](TAddEditRemindDialog* d) {
        association = d->AssotiationEdit->text();
        WhenModal<TStickWindowEditDlg>([&](TStickWindowEditDlg* v) {
            viewCaption = v->windowTitle();
            viewName = v->MemoNameEdit->text();
            viewOkHidden = v->OKBtn->isHidden();
            v->CancelBtn->click();
        });
        d->BrowseAssotiationSpeedButton->click();
        d->CancelBtn->click();
    });
    QVERIFY(Run(*w, Cmd::EditRecAction));
    QCOMPARE(association, Q("План"));
    QCOMPARE(viewCaption, Q("Просмотр заметки"));
    QCOMPARE(viewName, Q("План"));
    QVERIFY(viewOkHidden);
    QVERIFY(!w->DataModified());
    QCOMPARE((*w->Tree().Lists().memos)[0]->text, W("шаги"));
}

// The default group is deleted so no task group exists. Adding a task must then create a fresh
// group, give the task a one-time recurrence and no association, and leave the contact groups
// untouched.
void TaskCommandsTest::newTaskWithoutTaskGroupGetsOne() {
    TempDir dir;
    DataFileContents c;
    AddContact(c, "Иванов Иван", "Работа");
    SaveRecords(dir.path(), c);
    auto w = StartedWindow(dir.path());
    QVERIFY(w);
    // The tree offers a default group to a kind without any; with that gone
    // too, a group is made under the tasks root.
    w->Tree().SelectNode(w->Tree().FindGroupNode(TGroupKind::Tasks, W("(группа по умолчанию)")));
    QVERIFY(w->Tree().CanDeleteGroup());
    w->Tree().DeleteGroup();
    QVERIFY(w->Tree().GetTaskGroupPaths().empty());
    w->Tree().SelectNode(w->Tree().TasksRoot());
    QStringList groups;
    bool associationShown = true;
    WhenModal<TAddEditRemindDialog>([&](TAddEditRemindDialog* d) {
        for (int i = 0; i < d->GroupComboBox->count(); ++i) groups << d->GroupComboBox->itemText(i);
        associationShown = d->AssotiationEdit->isVisibleTo(d);
        d->MessageEdit->setPlainText(Q("Обед"));
        d->OkBtn->click();
    });
    QVERIFY(Run(*w, Cmd::AddNewRecAction));
    QCOMPARE(groups, QStringList{Q("Новая группа 0001")});
    QVERIFY(!associationShown);
    QCOMPARE(w->Tree().Lists().tasks->Count(), size_t(1));
    const TReminderRecord* made = (*w->Tree().Lists().tasks)[0];
    QCOMPARE(made->group, W("Новая группа 0001"));
    QCOMPARE(made->recurring, int(kOnce));
    QVERIFY(made->association.empty());
    QVERIFY(w->Tree().GetContactGroupPaths() == StringList{W("Работа")});
}

// The selected group "Я" is ignored, and the tray starts from "А", the first group. AddingFromTray
// is expected to be true only while the dialog is open, for both tasks and contacts.
void TaskCommandsTest::trayAddsRecordsWithoutPreselectedGroup() {
    TempDir dir;
    DataFileContents c;
    AddContact(c, "Иванов Иван", "Работа");
    AddTask(c, "Первое", kDaily, EncodeTime(9, 0, 0, 0), "А");
    AddTask(c, "Второе", kDaily, EncodeTime(9, 0, 0, 0), "Я");
    SaveRecords(dir.path(), c);
    auto w = StartedWindow(dir.path());
    QVERIFY(w);
    RecordActions& records = w->Records();
    TaskActions& tasks = w->Tasks();
    // The selected group is no matter: the tray starts from the first one.
    w->Tree().SelectNode(w->Tree().FindGroupNode(TGroupKind::Tasks, W("Я")));
    QString group;
    bool addingWhileOpen = false;
    WhenModal<TAddEditRemindDialog>([&](TAddEditRemindDialog* d) {
        group = d->GroupComboBox->currentText();
        addingWhileOpen = w->AddingFromTray();
        d->MessageEdit->setPlainText(Q("Из трея"));
        d->OkBtn->click();
    });
    tasks.NewTaskFromTray();
    QCOMPARE(group, Q("А"));
    QVERIFY(addingWhileOpen);
    QVERIFY(!w->AddingFromTray());
    QCOMPARE(w->Tree().Lists().tasks->Count(), size_t(3));
    QCOMPARE((*w->Tree().Lists().tasks)[2]->group, W("А"));

    addingWhileOpen = false;
    WhenModal<TRecordsPropertiesDialog>([&](TRecordsPropertiesDialog* d) {
        addingWhileOpen = w->AddingFromTray();
        d->FIOEdit->setText(Q("Новиков"));
        d->OKBtn->click();
    });
    records.NewContactFromTray();
    QVERIFY(addingWhileOpen);
    QVERIFY(!w->AddingFromTray());
    QCOMPARE(w->Tree().Lists().contacts->Count(), size_t(2));
    QVERIFY(w->DataModified());
}

// Editing keeps the group, and its combo is locked, but it is expected to give the task a new id.
// The second half toggles the active state and checks that pausing clears the snooze.
void TaskCommandsTest::editingAndPausingATask() {
    TempDir dir;
    DataFileContents c;
    AddTask(c, "Обед", kDaily, EncodeTime(13, 0, 0, 0));
    SaveRecords(dir.path(), c);
    auto w = StartedWindow(dir.path());
    QVERIFY(w);
    TReminderRecord& loaded = *(*w->Tree().Lists().tasks)[0];
    w->Tree().SelectNode(w->Tree().TasksRoot());
    QCOMPARE(SelectRows(*w, lpTasks), 1);
    const std::string id = loaded.GetId();
    QString caption, time;
    bool groupLocked = false;
    WhenModal<TAddEditRemindDialog>([&](TAddEditRemindDialog* d) {
        caption = d->windowTitle();
        time = d->TimeMaskEdit->text();
        groupLocked = !d->GroupComboBox->isEnabled();
        d->MessageEdit->setPlainText(Q("Ужин"));
        d->TimeMaskEdit->setText("19:30");
        d->OkBtn->click();
    });
    QVERIFY(Run(*w, Cmd::EditRecAction));
    QCOMPARE(caption, Q("Редактирование задания"));
    QCOMPARE(time, QString("13:00"));
    QVERIFY(groupLocked);
    QCOMPARE(loaded.actiontext, W("Ужин"));
    QCOMPARE(loaded.modification, EncodeTime(19, 30, 0, 0));
    QCOMPARE(loaded.group, W("Дела"));
    // After saving through the dialog the id must differ, so anything holding the old id can no
    // longer find this task by it.
    QVERIFY(loaded.GetId() != id);
    QVERIFY(w->DataModified());

    // The active state: the check mark follows the task, a click flips it.
    QAction* active = w->Command(Cmd::ActiveSelectedTaskItem);
    OpenMenu(MenuOf(*w, Cmd::ActiveSelectedTaskItem));
    QVERIFY(active->isEnabled());
    QVERIFY(active->isChecked());
    // The snooze is set by hand so its reset to zero by the toggle can be seen.
    loaded.snooze_time = 0.5;
    QVERIFY(Run(*w, Cmd::ActiveSelectedTaskItem));
    QVERIFY(loaded.paused);
    QCOMPARE(loaded.snooze_time, 0.0);
    OpenMenu(MenuOf(*w, Cmd::ActiveSelectedTaskItem));
    QVERIFY(!active->isChecked());
    QVERIFY(Run(*w, Cmd::ActiveSelectedTaskItem));
    QVERIFY(!loaded.paused);
}

// Three program tasks are set up: two run the marker script, and one names a program path that
// does not exist. The message task is there to show that a mixed selection disables the command.
void TaskCommandsTest::programTasksRunNow() {
    TempDir dir;
    const fs::path script = MarkerScript(dir.path());
    DataFileContents c;
    // The text is left empty here and filled with the run command once the script path is known.
    TReminderRecord* first = AddTask(c, "", kDaily, EncodeTime(3, 0, 0, 0));
    TReminderRecord* second = AddTask(c, "", kDaily, EncodeTime(4, 0, 0, 0));
    TReminderRecord* missing = AddTask(c, "/nonexistent/program", kDaily, EncodeTime(5, 0, 0, 0));
    AddTask(c, "Сообщение", kDaily, EncodeTime(6, 0, 0, 0));
    for (TReminderRecord* t : {first, second, missing}) t->action = kRunProgram;
    first->actiontext = RunCommand(script, dir / "first");
    second->actiontext = RunCommand(script, dir / "second");
    SaveRecords(dir.path(), c);
    auto w = StartedWindow(dir.path());
    QVERIFY(w);
    ScriptedPrompts prompts(*w);
    const TReminderList& tasks = *w->Tree().Lists().tasks;
    w->Tree().SelectNode(w->Tree().TasksRoot());

    SelectTasks(*w, {tasks[0]});
    QVERIFY(Run(*w, Cmd::CheckTaskItem));
    // QTRY_VERIFY polls because the started program writes its marker some time after the command
    // returns.
    QTRY_VERIFY(fs::exists(dir / "first"));
    // Only the selected task runs.
    QVERIFY(!fs::exists(dir / "second"));
    fs::remove(dir / "first");

    // Several program tasks run one after another; a message task among
    // them takes the command away.
    SelectTasks(*w, {tasks[0], tasks[3]});
    // A message task in the selection makes the command unavailable, so Run returns false and
    // nothing starts.
    QVERIFY(!Run(*w, Cmd::CheckTaskItem));
    SelectTasks(*w, {tasks[0], tasks[1], tasks[2]});
    QVERIFY(Run(*w, Cmd::CheckTaskItem));
    QTRY_VERIFY(fs::exists(dir / "first") && fs::exists(dir / "second"));
    // Exactly one error prompt is expected, from the task whose program does not exist.
    QCOMPARE(prompts.asked().size(), size_t(1));
    QCOMPARE(prompts.asked()[0].kind, PromptKind::Error);
    QCOMPARE(prompts.asked()[0].text, Q("При выполнении задания произошла ошибка."));
    // The ones that started are deselected; the failed one stays selected.
    QCOMPARE(w->Lists().SelectedRecords(lpTasks), std::vector<TAbstractRecord*>{tasks[2]});
    // Running tasks does not count as a change to the data.
    QVERIFY(!w->DataModified());

    // Alt with a double click runs the task when the option asks for it.
    fs::remove(dir / "first");
    // With this option set to 1, the test expects an Alt double click to run the task. The window
    // is shown so that visualRect returns real geometry.
    w->Options().RCtrlDblAction = 1;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    RecordListView* view = w->Lists().TasksView();
    const QPoint row = view->visualRect(view->model()->index(w->Lists().TaskModel()->RowOf(tasks[0]), 0)).center();
    // The Alt click first selects just that row, and doubleClicked is then emitted for the same
    // index.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::AltModifier, row);
    QCOMPARE(w->Lists().SelectedRecords(lpTasks), std::vector<TAbstractRecord*>{tasks[0]});
    emit view->doubleClicked(view->indexAt(row));
    QTRY_VERIFY(fs::exists(dir / "first"));
}

// Deleting asks for confirmation and does nothing on a refusal, with the prompt wording depending
// on the count. Deleting old tasks removes past one-time tasks unless they are paused.
void TaskCommandsTest::deletingTasksAndOldTasks() {
    TempDir dir;
    DataFileContents c;
    AddTask(c, "Прошло", kOnce, At(2020, 1, 1, 10));
    AddTask(c, "Прошло, на паузе", kOnce, At(2020, 1, 1, 11))->paused = true;
    AddTask(c, "Каждый день", kDaily, EncodeTime(12, 0, 0, 0));
    AddTask(c, "Первое лишнее", kDaily, EncodeTime(13, 0, 0, 0));
    AddTask(c, "Второе лишнее", kDaily, EncodeTime(14, 0, 0, 0));
    SaveRecords(dir.path(), c);
    auto w = StartedWindow(dir.path());
    QVERIFY(w);
    ScriptedPrompts prompts(*w);
    TReminderList& tasks = *w->Tree().Lists().tasks;
    w->Tree().SelectNode(w->Tree().TasksRoot());

    SelectTasks(*w, {tasks[3], tasks[4]});
    prompts.QueueAnswer(false);
    QVERIFY(Run(*w, Cmd::DeleteRecAction));
    QCOMPARE(tasks.Count(), size_t(5));
    QVERIFY(!w->DataModified());
    prompts.QueueAnswer(true);
    QVERIFY(Run(*w, Cmd::DeleteRecAction));
    // asked() keeps every prompt, so entry 0 is the refused first attempt, whose text already
    // carries the count of 2.
    QCOMPARE(prompts.asked().at(0).text, Q("Выделенные задания (2) будут удалены.\r\nПродолжать?"));
    QCOMPARE(tasks.Count(), size_t(3));
    QCOMPARE(w->Lists().TaskModel()->rowCount(), 3);
    QVERIFY(w->DataModified());
    SelectTasks(*w, {tasks[2]});
    prompts.QueueAnswer(false);
    QVERIFY(Run(*w, Cmd::DeleteRecAction));
    // Entry 2 is the third prompt, and its wording changes for a single task.
    QCOMPARE(prompts.asked().at(2).text, Q("Выделенное задание будет удалено.\r\nПродолжать?"));

    prompts.Clear();
    prompts.QueueAnswer(true);
    QVERIFY(Run(*w, Cmd::DeleteOldTasksItem));
    QCOMPARE(prompts.asked().at(0).text, Q("Удалить все устаревшие задания?"));
    // Of the three tasks left, only the past one-time task that is not paused is removed; the
    // paused one and the daily one stay.
    QCOMPARE(tasks.Count(), size_t(2));
    QCOMPARE(tasks[0]->actiontext, W("Прошло, на паузе"));
    QCOMPARE(tasks[1]->actiontext, W("Каждый день"));
    // With no outdated tasks left, the command is unavailable.
    QVERIFY(!Run(*w, Cmd::DeleteOldTasksItem));

    w->FormDestroy();
    DataFileContents saved;
    ReadDataFile(dir.path(), saved);
    QCOMPARE(saved.tasks.Count(), size_t(2));
    QCOMPARE(saved.tasks[0]->actiontext, W("Прошло, на паузе"));
    QVERIFY(saved.tasks[0]->paused);
}

// The clock is frozen at noon on 2026-12-31. "Никогда" is a one-time task from 2020 that is
// already past, so it has no next run. The first click sorts the soonest run first with the
// undated task last, and the second click reverses that order.
void TaskCommandsTest::nextRunColumnClickedTwiceListsUndatedFirst() {
    TempDir dir;
    DataFileContents c;
    AddTask(c, "Завтра", kOnce, At(2027, 1, 2, 10));
    AddTask(c, "Никогда", kOnce, At(2020, 1, 1, 10));
    AddTask(c, "Сегодня", kOnce, At(2027, 1, 1, 10));
    SaveRecords(dir.path(), c);
    ClockAt clock(At(2026, 12, 31, 12));
    auto w = StartedWindow(dir.path());
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->Tree().SelectNode(w->Tree().TasksRoot());
    QHeaderView* header = w->Lists().TasksView()->header();
    auto order = [&] {
        QStringList texts;
        for (const TAbstractRecord* r : w->Lists().TaskModel()->Records())
            texts << ToQ(static_cast<const TReminderRecord*>(r)->actiontext);
        return texts;
    };
    // The click point is five pixels inside header section 1, the next-run column, at mid height.
    const QPoint onNextRun(header->sectionViewportPosition(1) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onNextRun);
    QCOMPARE(order(), (QStringList{Q("Сегодня"), Q("Завтра"), Q("Никогда")}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onNextRun);
    QCOMPARE(order(), (QStringList{Q("Никогда"), Q("Завтра"), Q("Сегодня")}));
}

// A task with no association hides the go-to command and makes it unavailable. With an
// association, the command switches to the linked record's page and selects that record. If the
// record has been deleted, an error is shown and nothing moves.
void TaskCommandsTest::goingToTheAssociatedRecord() {
    TempDir dir;
    DataFileContents c;
    TAddressRecord* contact = AddContact(c, "Иванов Иван", "Работа");
    AddContact(c, "Петрова Анна", "Работа");
    TMemosRecord* memo = AddMemo(c, "План", "Идеи", "");
    AddTask(c, "Позвонить", kDaily, EncodeTime(9, 0, 0, 0))->association = RecordKeyOfID(contact->GetId());
    AddTask(c, "Прочитать", kDaily, EncodeTime(10, 0, 0, 0))->association = RecordKeyOfID(memo->GetId());
    AddTask(c, "Просто", kDaily, EncodeTime(11, 0, 0, 0));
    SaveRecords(dir.path(), c);
    auto w = StartedWindow(dir.path());
    QVERIFY(w);
    ScriptedPrompts prompts(*w);
    const TReminderList& tasks = *w->Tree().Lists().tasks;
    const TAbstractRecord* ivanov = (*w->Tree().Lists().contacts)[0];
    const TAbstractRecord* plan = (*w->Tree().Lists().memos)[0];
    w->Tree().SelectNode(w->Tree().TasksRoot());

    SelectTasks(*w, {tasks[2]});
    QVERIFY(!Run(*w, Cmd::GotoToReminderAssotiationAction));
    QVERIFY(!w->Command(Cmd::GotoToReminderAssotiationAction)->isVisible());

    SelectTasks(*w, {tasks[0]});
    // The task's detail names its record.
    w->Detail().Rebuild();
    QVERIFY(w->Detail().toPlainText().contains(Q("Иванов Иван")));
    QVERIFY(Run(*w, Cmd::GotoToReminderAssotiationAction));
    // The page change is polled for rather than checked at once.
    QTRY_COMPARE(w->Lists().CurrentPage(), int(lpContacts));
    QCOMPARE(w->Tree().SelectedNode(), w->Tree().ContactsRoot());
    QCOMPARE(w->Lists().SelectedRecords(lpContacts), std::vector<TAbstractRecord*>{const_cast<TAbstractRecord*>(ivanov)});

    // Two requests in a row: each carries its own record.
    w->Tree().SelectNode(w->Tree().TasksRoot());
    // The contact selection is cleared so that what the first of the two requests selects can be
    // seen after the second.
    w->Lists().ClearListSelection(lpContacts);
    SelectTasks(*w, {tasks[0]});
    QVERIFY(Run(*w, Cmd::GotoToReminderAssotiationAction));
    SelectTasks(*w, {tasks[1]});
    QVERIFY(Run(*w, Cmd::GotoToReminderAssotiationAction));
    QTRY_COMPARE(w->Lists().CurrentPage(), int(lpMemos));
    QCOMPARE(w->Lists().SelectedRecords(lpMemos), std::vector<TAbstractRecord*>{const_cast<TAbstractRecord*>(plan)});
    // The contact selected by the first request is still there, so the second request did not
    // reuse or undo the first one's record.
    QCOMPARE(w->Lists().SelectedRecords(lpContacts), std::vector<TAbstractRecord*>{const_cast<TAbstractRecord*>(ivanov)});
    QVERIFY(prompts.asked().empty());

    // The contact deleted, the task's record is reported missing and
    // nothing moves.
    w->Tree().SelectNode(w->Tree().ContactsRoot());
    SelectRows(*w, lpContacts, {Q("Иванов Иван")});
    prompts.QueueAnswer(true);
    QVERIFY(Run(*w, Cmd::DeleteRecAction));
    w->Tree().SelectNode(w->Tree().TasksRoot());
    SelectTasks(*w, {tasks[0]});
    QVERIFY(Run(*w, Cmd::GotoToReminderAssotiationAction));
    // Two prompts are expected: the delete confirmation and then the missing-record error.
    QTRY_COMPARE(prompts.asked().size(), size_t(2));
    QCOMPARE(prompts.asked()[1].kind, PromptKind::Error);
    QCOMPARE(prompts.asked()[1].text,
             Q("Ассоциированная с напоминанием запись не найдена (возможно она была удалена)."));
    QCOMPARE(w->Lists().CurrentPage(), int(lpTasks));
    QCOMPARE(w->Lists().SelectedRecords(lpTasks), std::vector<TAbstractRecord*>{tasks[0]});
    w->Detail().Rebuild();
    // The detail pane names the deleted record as unknown.
    QVERIFY(w->Detail().toPlainText().contains(Q("(неизвестно)")));
}

// A refresh with nothing marked changes neither the list nor the modified flag. After one task is
// marked for deletion, a refresh drops it from the list and the model and sets the modified flag.
void TaskCommandsTest::refreshRemovesAcknowledgedTasks() {
    TempDir dir;
    DataFileContents c;
    AddTask(c, "Первое", kDaily, EncodeTime(9, 0, 0, 0));
    AddTask(c, "Второе", kDaily, EncodeTime(10, 0, 0, 0));
    SaveRecords(dir.path(), c);
    auto w = StartedWindow(dir.path());
    QVERIFY(w);
    TReminderList& tasks = *w->Tree().Lists().tasks;
    w->Tree().SelectNode(w->Tree().TasksRoot());
    // The count is checked right after SendMessage, so the refresh is expected to finish before it
    // returns.
    w->SendMessage(MainMsg::RefreshTasks);
    QCOMPARE(tasks.Count(), size_t(2));
    QVERIFY(!w->DataModified());
    tasks[0]->MarkForDeletion();
    w->SendMessage(MainMsg::RefreshTasks);
    QCOMPARE(tasks.Count(), size_t(1));
    QCOMPARE(tasks[0]->actiontext, W("Второе"));
    QCOMPARE(w->Lists().TaskModel()->rowCount(), 1);
    QVERIFY(w->DataModified());
}

// The log folder is set, and a fake shell opener is passed in, before the window starts. With no
// log file the command is unavailable; once the file exists, exactly one file-open call is
// expected for the log's path.
void TaskCommandsTest::taskLogOpensThroughTheDesktop() {
    TempDir dir;
    DataFileContents c;
    SaveRecords(dir.path(), c);
    SetTaskLogFolder(dir.path());
    FakeShellOpen shell;
    auto w = StartedWindow(dir.path(), &shell);
    QVERIFY(w);
    QVERIFY(!Run(*w, Cmd::TasksHistoryAction));
    // A single line is written so the log file exists before the second attempt.
    std::ofstream(TaskLogFileName()) << "line\r\n";
    QVERIFY(Run(*w, Cmd::TasksHistoryAction));
    QCOMPARE(shell.calls.size(), size_t(1));
    QCOMPARE(shell.calls[0].kind, FakeShellOpen::Call::File);
    QCOMPARE(shell.calls[0].target, QString::fromStdString(TaskLogFileName().string()));
}

QTEST_MAIN(TaskCommandsTest)
#include "test_task_commands.moc"
