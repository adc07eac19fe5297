// The missed-tasks window: its rows, running program tasks at once half a
// second apart (and safely stopping), printing and the spreadsheet.
#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include "core/reminder.h"
#include "dialogs/lost_tasks.h"
#include "list_window_support.h"
#include "platform/shell_open.h"
#include "platform/task_effects_qt.h"
#include "support/clock_at.h"
#include "support/cp1251.h"
#include "support/temp_dir.h"
#include "ui/qstr.h"

using namespace kv;
using namespace kvtest;

namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// Builds a daily task last modified at 9:30 and gives it its id before adding. The returned
// pointer belongs to the list.
TReminderRecord* AddTask(TReminderList& tasks, TaskAction action, const std::string& text) {
    auto task = std::make_unique<TReminderRecord>();
    task->action = action;
    task->actiontext = text;
    task->recurring = kDaily;
    task->modification = EncodeTime(9, 30, 0, 0);
    task->GetId();
    return tasks.Add(std::move(task));
}

// The desktop's effects, with the moment of every program start noted.
class TimedEffects : public QtTaskEffects {
public:
    explicit TimedEffects(IShellOpen& shell) : QtTaskEffects(shell) { clock.start(); }
    // Records the last argument, or the program when there are no arguments, and the elapsed
    // milliseconds, then does the real start.
    bool StartProgram(const std::string& program, const std::vector<std::string>& args) override {
        // For "/bin/sh -c ..." the last argument is the command, which contains the output file's
        // path.
        starts.push_back({args.empty() ? program : args.back(), clock.elapsed()});
        return QtTaskEffects::StartProgram(program, args);
    }
    struct Start {
        std::string what;
        qint64 at;
    };
    std::vector<Start> starts;
    QElapsedTimer clock;
};

// Clears any earlier selection first, so only the given rows end up selected.
void SelectRows(TLostTasksForm& form, std::initializer_list<int> rows) {
    form.TasksListView->clearSelection();
    for (int r : rows) form.TasksListView->topLevelItem(r)->setSelected(true);
}

}  // namespace

class LostTasksTest : public QObject {
    Q_OBJECT
private slots:
    void rowsAndWhenRunNowIsOffered();
    void runNowStartsProgramsHalfASecondApart();
    void runSkipsRemovedTasksAndStopsWhenClosed();
    void showLostTasksPrintsWithItsSummary();
    void beepsWhenItCannotComeToTheFront();

private:
    TempDir dir_;
    QtShellOpen desktop_;
    // Declared after desktop_, so it is built after the shell it wraps.
    TimedEffects effects_{desktop_};
};

void LostTasksTest::rowsAndWhenRunNowIsOffered() {
    RecordingHost host;
    host.effects = &effects_;
    TReminderRecord* p1 = AddTask(host.tasks, kRunProgram, "/bin/true one");
    AddTask(host.tasks, kRunProgram, "/bin/true two");
    TReminderRecord* message = AddTask(host.tasks, kShowMessage, W("Позвонить\r\nмаме"));
    TLostTasksForm form(host);
    form.AddTasks({p1, host.tasks[1], message}, nullptr);

    QCOMPARE(form.TasksListView->topLevelItemCount(), 3);
    const QTreeWidgetItem* row = form.TasksListView->topLevelItem(2);
    // The columns are the recurrence short text, the description on one line, and the full hint
    // text as a tooltip.
    QCOMPARE(row->text(0), ToQ(message->RecurrenceShortText()));
    QCOMPARE(row->text(1), ToQ(SingleLineText(message->ActionDescription())));
    QVERIFY(!row->text(1).contains('\n'));
    QCOMPARE(row->toolTip(1), ToQ(message->GetHintText()));

    // Run Now is on only when at least one row is selected and every selected row runs a program.
    // Any selection that includes the message row turns it off.
    struct Case {
        std::initializer_list<int> rows;
        bool enabled;
    } cases[] = {{{}, false}, {{0}, true}, {{0, 1}, true}, {{0, 1, 2}, false}, {{2}, false}};
    for (const Case& c : cases) {
        SelectRows(form, c.rows);
        QCOMPARE(form.RunTaskNowItem->isEnabled(), c.enabled);
    }
}

void LostTasksTest::runNowStartsProgramsHalfASecondApart() {
    RecordingHost host;
    host.effects = &effects_;
    const std::string first = (dir_ / "first").string(), second = (dir_ / "second").string();
    // Each program writes a timestamp into its own file, so the test can see that both ran.
    AddTask(host.tasks, kRunProgram, "/bin/sh -c \"date +%s%N > " + first + "\"");
    AddTask(host.tasks, kRunProgram, "/bin/sh -c \"date +%s%N > " + second + "\"");
    TLostTasksForm form(host);
    form.AddTasks({host.tasks[0], host.tasks[1]}, nullptr);
    form.show();
    SelectRows(form, {0, 1});
    // effects_ is shared by the tests, so starts from earlier tests are cleared.
    effects_.starts.clear();
    form.RunTaskNowItem->trigger();
    // Only the first program starts at once. The rest start from a timer.
    QCOMPARE(int(effects_.starts.size()), 1);
    QVERIFY(!form.RunTaskNowItem->isEnabled());  // one run at a time
    QTRY_COMPARE_WITH_TIMEOUT(int(effects_.starts.size()), 2, 5000);
    // The second start comes at least 500 ms after the first.
    QVERIFY(effects_.starts[1].at - effects_.starts[0].at >= 500);
    QVERIFY(effects_.starts[0].what.find(first) != std::string::npos);
    QVERIFY(effects_.starts[1].what.find(second) != std::string::npos);
    QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(first) && std::filesystem::exists(second), 5000);
    QVERIFY(form.RunTaskNowItem->isEnabled());
    form.reject();
}

void LostTasksTest::runSkipsRemovedTasksAndStopsWhenClosed() {
    FakeShellOpen shell;
    // Here the starts reach the fake shell and are recorded there, so nothing really runs.
    TimedEffects effects(shell);
    RecordingHost host;
    host.effects = &effects;
    for (const char* name : {"/bin/a", "/bin/b", "/bin/c"}) AddTask(host.tasks, kRunProgram, name);
    // The third task's key, kept to find it again after the list shifts.
    const std::string lastKey = host.tasks[2]->RecordKey();

    auto form = std::make_unique<TLostTasksForm>(host);
    form->AddTasks({host.tasks[0], host.tasks[1], host.tasks[2]}, nullptr);
    form->show();
    SelectRows(*form, {0, 1, 2});
    form->RunTaskNowItem->trigger();
    // Removing the middle task after the first start makes the run skip it and go on to /bin/c.
    host.tasks.Delete(1);  // the main window removed it meanwhile
    QTRY_COMPARE_WITH_TIMEOUT(int(shell.calls.size()), 2, 5000);
    QCOMPARE(shell.calls[0].target, QString("/bin/a"));
    QCOMPARE(shell.calls[1].target, QString("/bin/c"));
    // The list has shifted: index 1 now holds the former third task.
    QCOMPARE(host.tasks[1]->RecordKey(), lastKey);

    shell.calls.clear();
    SelectRows(*form, {0, 2});
    // The first program of the new run starts right away, then the form is closed and destroyed.
    form->RunTaskNowItem->trigger();
    QCOMPARE(int(shell.calls.size()), 1);
    form->reject();
    form.reset();
    // This wait is longer than the 500 ms gap, so a second start would have shown up if the run
    // had kept going.
    QTest::qWait(700);
    QCOMPARE(int(shell.calls.size()), 1);
    // The host receives these two posted values, in this order, the same as in the print test.
    QCOMPARE(host.posts, (std::vector<int>{0x90E, 0x909}));
}

void LostTasksTest::showLostTasksPrintsWithItsSummary() {
    // Skipped when no pdftotext tool is available to read back the printed file.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) QSKIP("poppler-utils is not installed");
    RecordingHost host;
    host.effects = &effects_;
    AddTask(host.tasks, kRunProgram, "/bin/true");
    AddTask(host.tasks, kShowMessage, W("Полить цветы"));
    const QString pdf = QString::fromStdString((dir_ / "lost.pdf").string());
    // Printing goes into this file instead of to a printer.
    host.printInto = pdf;
    bool shown = false;
    // The lambda runs on the dialog once it is modal, and shown records that it ran.
    WhenModal(
        [&](QDialog& d) {
            auto& form = static_cast<TLostTasksForm&>(d);
            QCOMPARE(form.windowTitle(), Q("Пропущенные задания"));
            QVERIFY(!form.parent());
            QCOMPARE(form.TasksListView->topLevelItemCount(), 2);
            QVERIFY(form.TasksListView->GridLines());
            QCOMPARE(form.TasksListView->font().pointSize(), 13);
            // Prints the list, then closes the window so ShowLostTasks can return.
            form.PrintListItem->trigger();
            form.CloseBtn->click();
        },
        &shown);
    QFont font("DejaVu Sans", 13);
    // The options carry the font and colour the window uses. The list's 13-point font comes from
    // here.
    ShowLostTasks(host, {font, QColor(Qt::yellow), true}, {host.tasks[0], host.tasks[1]}, nullptr);
    QVERIFY(shown);
    const QString text = PdfText(pdf);
    QVERIFY2(text.contains(Q("Пропущенные задания")), qPrintable(text));
    // The summary line gives the count of missed tasks, two here.
    QVERIFY(text.contains(QRegularExpression(Q("Всего пропущенных заданий:\\s+2"))));
    QVERIFY(text.contains(Q("Полить цветы")));
    QVERIFY(text.contains(QRegularExpression(Q("Cтраница:\\s+1"))));
    QCOMPARE(host.posts, (std::vector<int>{0x90E, 0x909}));
}

void LostTasksTest::beepsWhenItCannotComeToTheFront() {
    RecordingHost host;
    host.effects = &effects_;
    AddTask(host.tasks, kShowMessage, "one");
    {
        TLostTasksForm form(host);
        form.show();
        // While the form stays active, no beep follows, even after a second.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::qWait(1000);
        QCOMPARE(host.beeps, 0);
    }
    // Another window keeps the front: the beep.
    TLostTasksForm behind(host);
    behind.show();
    QWidget front;
    front.show();
    QVERIFY(QTest::qWaitForWindowActive(&front));
    // When another window keeps the front, one beep comes within three seconds.
    QTRY_COMPARE_WITH_TIMEOUT(host.beeps, 1, 3000);
    QVERIFY(!behind.isActiveWindow());
    // Waiting longer brings no second beep.
    QTest::qWait(600);
    QCOMPARE(host.beeps, 1);
}

QTEST_MAIN(LostTasksTest)
#include "test_lost_tasks.moc"
