// The task timer of the main window driven tick by tick under a fixed clock:
// firing due tasks into the pop-up with their log line and sound, the
// pop-up's requests back to the window, the automatic save, the day change
// and the checks of the start.
#include <optional>
#include <sstream>
#include <QLabel>
#include <QMenu>
#include <cerrno>
#include <cstring>
#include <QPushButton>
#include <QCheckBox>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

#include "app/command_line.h"
#include "app/main_data.h"
#include "app/main_window.h"
#include "app/group_tree.h"
#include "app/record_lists.h"
#include "app/settings_io.h"
#include "app/tray_commands.h"
#include "core/durable_file.h"
#include "core/record_id.h"
#include "core/settings_pool.h"
#include "core/task_log.h"
#include "dialogs/lost_tasks.h"
#include "dialogs/nearest_dates.h"
#include "dialogs/reminder_popup.h"
#include "main_fixture.h"
#include "platform/sound_player.h"
#include "support/date_at.h"
#include "support/temp_dir.h"
#include "ui/ask.h"
#include "ui/qstr.h"

using namespace kv;
using namespace kvtest;
namespace fs = std::filesystem;

namespace {

// Builds a daily task due at hour:minute. EncodeTime gives only a time of day, and that value goes
// into `modification`. GetId is called before the record is handed over to the data file.
std::unique_ptr<TReminderRecord> Task(const char* textUtf8, int hour, int minute) {
    auto t = std::make_unique<TReminderRecord>();
    t->actiontext = W(textUtf8);
    t->recurring = kDaily;
    t->modification = EncodeTime(hour, minute, 0, 0);
    t->GetId();
    return t;
}

using Options = std::vector<std::pair<std::string, std::string>>;

// A data folder holding the tasks (and the data-file settings), and a window
// started on it with the options given and the fake sound player.
class Run {
public:
    // The order matters here. The data file is written before the window is built on the folder.
    // The hooks and the MainWindow options go in before FormCreate, so the start's own checks,
    // sounds and settings already use them. The one contact, "Иванов Иван", always ends up as
    // contacts[0], and the association tests key on it. `ok` keeps FormCreate's result.
    explicit Run(std::vector<std::unique_ptr<TReminderRecord>> tasks, const Options& options = {},
                 const StringList& settings = {}, std::vector<std::string> args = {}, TrayDesktop desktop = {},
                 bool answered = false) {
        DataFileContents c;
        c.settings = settings;
        auto contact = std::make_unique<TAddressRecord>();
        contact->fio = W("Иванов Иван");
        contact->GetId();
        c.contacts.Add(std::move(contact));
        for (auto& t : tasks) c.tasks.Add(std::move(t));
        bool backup = false;
        // The backup flag is an out-parameter of the save, and the tests never read it.
        SaveDataFile(dir.path(), kDefaultDataFileKey, c, backup);
        w = std::make_unique<TMainZtForm>(dir.path(), CreateMainData(),
                                          WindowEnvironment{CommandLine(std::move(args)), std::move(desktop)});
        w->Hooks().soundPlayer = &player;
        // Each dates check records whether it was manual. Its return value is what the window
        // sees, so setting datesWindowFree to false makes the window behave as if the dates window
        // were still busy.
        w->Hooks().checkDates = [this](bool manual) {
            dateChecks.push_back(manual);
            return datesWindowFree;
        };
        // Holds the tasks the start would list as missed, in place of the real missed-tasks
        // window.
        w->Hooks().showLostTasks = [this](const std::vector<TReminderRecord*>& lost) { lostShown = lost; };
        // Options are written as strings under the MainWindow section of the file GetIniFileName
        // names, for example {"LogTasksExecution", "1"}.
        IniStore ini(GetIniFileName());
        for (const auto& [key, value] : options) ini.WriteString("MainWindow", key, value);
        SetTaskLogFolder(dir.path());
        // Questions of the start itself reach the test's answers.
        if (answered) prompts.emplace(*w);
        // ScriptedPrompts is emplaced before FormCreate, so any question asked during the start
        // already gets the scripted answer.
        ok = w->FormCreate();
    }
    // The window is destroyed first. Only then is IniPool cleared, so nothing read by this Run is
    // left in the pool for the next test.
    ~Run() {
        w.reset();
        IniPool().Clear();
    }

    // The window's live task list, the one the timer reads. Indexing into it or deleting from it
    // changes what later ticks and the pop-up see.
    TReminderList& Tasks() { return w->Data().Contents()->tasks; }

    // One tick of the real timer's slot, as the timer itself delivers it.
    void Tick() {
        // The timer is found by its object name and must be running. A failed QVERIFY inside this
        // helper returns from Tick alone.
        QTimer* found = w->findChild<QTimer*>("timerCheckReminderRecord");
        QVERIFY(found && found->isActive());
        QTimer& timer = *found;
        // Sending a QTimerEvent with the timer's own id makes QTimer emit timeout at once. The
        // slot therefore runs inside Tick, under the overridden clock, without waiting for real
        // time.
        QTimerEvent event(timer.timerId());
        QCoreApplication::sendEvent(&timer, &event);
    }
    // Ticks every ten seconds from `from`.
    void TicksFrom(TDateTime from, int count) {
        // From 9:30:00 with count 6, the ticks fall at 9:30:00, 9:30:10 and so on up to 9:30:50,
        // all in the same minute. The clock override stays at the last tick's time.
        for (int i = 0; i < count; ++i) {
            SetClockOverride(from + i * EncodeTime(0, 0, 10, 0));
            Tick();
        }
    }

    // The hint is the status bar's first QLabel child. value(0) gives null if the bar has no
    // labels.
    QLabel* StatusHint() { return w->statusBar()->findChildren<QLabel*>().value(0); }

    TempDir dir;
    FakeSoundPlayer player;
    std::unique_ptr<TMainZtForm> w;
    std::optional<ScriptedPrompts> prompts;
    std::vector<bool> dateChecks;
    bool datesWindowFree = true;
    std::vector<TReminderRecord*> lostShown;
    bool ok = false;
};

// The window's reminder pop-up, null when it has none.
TDisplayRemindDialog* Popup() {
    // Searches the top-level widgets, because the pop-up is a window of its own. cleanup relies on
    // this to prove that no pop-up outlives its test.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* popup = qobject_cast<TDisplayRemindDialog*>(w)) return popup;
    return nullptr;
}

// The first second of a reminder: OK becomes pressable.
void PressOk() {
    QVERIFY(Popup());
    // Without this tick the OK button stays disabled and the click below would do nothing.
    Popup()->AutoCloseTimerTick();
    QTest::mouseClick(Popup()->OKBtn, Qt::LeftButton);
}

// The log lives in the folder that SetTaskLogFolder set, which Run points at its data folder.
std::string TaskLog(const fs::path& folder) { return ReadBytes(folder / "kvarnel.tasklog.txt"); }

}  // namespace

class TimersTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        // Turns the fixed clock off, so a test that fails early cannot leave its time behind for
        // the next one.
        SetClockOverride(kNoDate);
        // Each test's window goes with its pop-up.
        QVERIFY(!Popup());
    }

    void dueMessageTaskFiresOnceAndQueuesTheNext();
    void taskLogIsOfferedOnceTheFirstTaskWroteIt();
    void taskWithoutSoundFileSoundsTheTone();
    void timeoutClosesByItselfWithABeep();
    void remindLaterAcrossMidnightFiresAgain();
    void okOnSelfDeletingTaskRemovesItFromTheSavedFile();
    void taskDeletedWhileQueuedIsSkipped();
    void associationIsNamedAndGoneToOnOk();
    void autoSaveEveryIntervalWithItsStatusTexts();
    void failedAutoSaveKeepsTheChangeForTheNextTry();
    void tickThatThrowsLeavesTheTimerRunning();
    void dayChangeWaitsForAnOpenDatesWindow();
    void startupChecksFindMissedTasksAndCheckDatesOncePerDay();
    void startupChecksSkipMissedTasks_data();
    void startupChecksSkipMissedTasks();
    void afterStartCheck_data();
    void afterStartCheck();
    void builtInWindowsShowTheChecks();
    void taskMissedAtTheStartRunsOnce_data();
    void taskMissedAtTheStartRunsOnce();
    void popUpLeavesTheWindowAloneWhileAddingFromTheTray();
};

void TimersTest::dueMessageTaskFiresOnceAndQueuesTheNext() {
    std::vector<std::unique_ptr<TReminderRecord>> tasks;
    // The markup in the text must reach both the pop-up and the log as literal characters, not as
    // formatting.
    tasks.push_back(Task("Позвонить <b>в банк</b>", 9, 30));
    tasks.back()->playsound = true;
    // The spaces around the path are dropped before playing, as the player's recorded call shows.
    tasks.back()->soundfile = W(" /звуки/звонок.wav ");
    tasks.push_back(Task("Второе", 9, 31));
    SetClockOverride(At(2026, 12, 12, 9, 29));
    Run run(std::move(tasks), {{"LogTasksExecution", "1"}});
    QVERIFY(run.ok);

    // Six ticks within the task's minute still give exactly one queued reminder, one sound and one
    // log line: a task fires once per minute.
    run.TicksFrom(At(2026, 12, 12, 9, 30, 0), 6);
    QVERIFY(Popup() && Popup()->isVisible());
    QCOMPARE(Popup()->Queue().Size(), size_t(1));
    QVERIFY(Popup()->RemindLabel->toPlainText().contains(QString::fromUtf8("Позвонить <b>в банк</b>")));
    QCOMPARE(run.player.calls, std::vector<std::string>{"file /звуки/звонок.wav"});
    const std::string log = TaskLog(run.dir.path());
    QCOMPARE(int(std::count(log.begin(), log.end(), '\n')), 1);
    // A timer-fired message task is logged as SMSG with the kind TMR, and its text follows a tab.
    QVERIFY(log.find("SMSG (TMR):\tПозвонить <b>в банк</b>") != std::string::npos);

    // The next minute's task waits behind the first in the same window.
    TDisplayRemindDialog* first = Popup();
    // One tick at 9:31 queues the second task behind the first. The same dialog is kept rather
    // than a new one opened.
    run.TicksFrom(At(2026, 12, 12, 9, 31, 0), 1);
    QCOMPARE(Popup(), first);
    Popup()->AutoCloseTimerTick();
    // The queue count shows in the title once the first second has passed.
    QCOMPARE(Popup()->windowTitle(), QString::fromUtf8("Напоминание (2)"));
    QTest::mouseClick(Popup()->OKBtn, Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(Popup(), first);
    QVERIFY(Popup()->isVisible());
    QVERIFY(Popup()->RemindLabel->toPlainText().contains(QString::fromUtf8("Второе")));
    // OK on the first reminder marks its task handled and moves the same dialog on to the next
    // one.
    QVERIFY(run.Tasks()[0]->handled);
    PressOk();
    QCoreApplication::processEvents();
    QVERIFY(!Popup());  // the last close asked the window to free it
}

// The log appears while the program runs, with no change of selection: the
// History menu offers it as it opens.
void TimersTest::taskLogIsOfferedOnceTheFirstTaskWroteIt() {
    std::vector<std::unique_ptr<TReminderRecord>> tasks;
    tasks.push_back(Task("Позвонить", 9, 30));
    SetClockOverride(At(2026, 12, 12, 9, 29));
    Run run(std::move(tasks), {{"LogTasksExecution", "1"}});
    QVERIFY(run.ok);
    // The task-history command sits in the History menu. Its enabled state is refreshed only when
    // the menu emits aboutToShow.
    QAction* log = run.w->Command(Cmd::TasksHistoryAction);
    QMenu* history = run.w->Menu(MenuId::HistoryMenu);
    QVERIFY(history->actions().contains(log));
    emit history->aboutToShow();
    // Logging is on, but the log file does not exist yet, so the command starts disabled.
    QVERIFY(!log->isEnabled());
    run.TicksFrom(At(2026, 12, 12, 9, 30, 0), 1);
    // The first fired task created the log file while the program ran, and the next aboutToShow
    // enables the command.
    QVERIFY(fs::exists(TaskLogFileName()));
    emit history->aboutToShow();
    QVERIFY(log->isEnabled());
    PressOk();
}

void TimersTest::taskWithoutSoundFileSoundsTheTone() {
    std::vector<std::unique_ptr<TReminderRecord>> tasks;
    tasks.push_back(Task("Тон", 10, 0));
    // playsound with no sound file falls back to the tone rather than staying silent.
    tasks.back()->playsound = true;
    SetClockOverride(At(2026, 12, 12, 9, 0));
    Run run(std::move(tasks));
    run.TicksFrom(At(2026, 12, 12, 10, 0, 5), 1);
    QCOMPARE(run.player.calls, std::vector<std::string>{"tone 2000 777"});
    PressOk();
    // OK stops whatever sound the reminder started.
    QCOMPARE(run.player.calls.back(), std::string("stop"));
}

void TimersTest::timeoutClosesByItselfWithABeep() {
    std::vector<std::unique_ptr<TReminderRecord>> tasks;
    tasks.push_back(Task("Сам закроется", 12, 0));
    SetClockOverride(At(2026, 12, 12, 11, 0));
    // A ReminderTimeout of "1" lasts 60 auto-close ticks, each one second long as PressOk's
    // comment says: 59 ticks leave the reminder open, and the 60th closes it.
    Run run(std::move(tasks), {{"ReminderTimeout", "1"}});
    run.TicksFrom(At(2026, 12, 12, 12, 0, 0), 1);
    QVERIFY(Popup());
    for (int i = 0; i < 59; ++i) Popup()->AutoCloseTimerTick();
    QCOMPARE(Popup()->Queue().Size(), size_t(1));
    QVERIFY(run.player.calls.empty());
    Popup()->AutoCloseTimerTick();
    // The timeout close beeps and then stops the sound, in that order, and empties the queue.
    QCOMPARE(run.player.calls, (std::vector<std::string>{"beep", "stop"}));
    QVERIFY(Popup()->Queue().Empty());
    // Processing events lets the window free the empty pop-up, so Popup() finds nothing
    // afterwards.
    QCoreApplication::processEvents();
    QVERIFY(!Popup());
}

void TimersTest::remindLaterAcrossMidnightFiresAgain() {
    std::vector<std::unique_ptr<TReminderRecord>> tasks;
    tasks.push_back(Task("Поздно", 23, 50));
    SetClockOverride(At(2026, 12, 12, 23, 0));
    // RemindLaterFlag makes the remind-later panel available in the pop-up.
    Run run(std::move(tasks), {{"RemindLaterFlag", "1"}});
    run.TicksFrom(At(2026, 12, 12, 23, 50, 0), 1);
    QVERIFY(Popup());
    Popup()->AutoCloseTimerTick();
    QVERIFY(Popup()->RemindLaterPanel->isVisibleTo(Popup()));
    Popup()->RemindLaterCB->click();
    // Worked through: 23:50 plus 15 minutes is 00:05 of the next day. snooze_time's time part then
    // decodes to 0 h 5 m, so h*60+m is 5.
    Popup()->RemindValueUpDown->setValue(15);
    QTest::mouseClick(Popup()->OKBtn, Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY(!Popup());
    TReminderRecord* task = run.Tasks()[0];
    int h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(task->snooze_time, h, m, s, ms);
    QCOMPARE(h * 60 + m, 5);

    // Ten seconds before the snooze time nothing fires. At 00:05:00 on the new day the task fires
    // again as a single reminder.
    run.TicksFrom(At(2026, 12, 13, 0, 4, 50), 1);
    QVERIFY(!Popup());
    run.TicksFrom(At(2026, 12, 13, 0, 5, 0), 1);
    QVERIFY(Popup());
    QCOMPARE(Popup()->Queue().Size(), size_t(1));
}

void TimersTest::okOnSelfDeletingTaskRemovesItFromTheSavedFile() {
    std::vector<std::unique_ptr<TReminderRecord>> tasks;
    tasks.push_back(Task("Одноразовое", 8, 0));
    tasks.back()->autodelete = true;
    tasks.push_back(Task("Остается", 20, 0));
    SetClockOverride(At(2026, 12, 12, 7, 0));
    // "-autosave 30" on the command line turns on the periodic save that writes the task's
    // removal.
    Run run(std::move(tasks), {}, {}, {"-autosave", "30"});
    // Shown, as the start shows it: the pop-up's OK brings a window never
    // shown in line by minimising it, and minimising saves by itself.
    run.w->show();
    // Selecting the tasks root fills the task list, so the test can check the row count before and
    // after the deletion.
    run.w->Tree().SelectNode(run.w->Tree().TasksRoot());
    QCOMPARE(run.w->Lists().TaskModel()->rowCount(), 2);
    run.TicksFrom(At(2026, 12, 12, 8, 0, 0), 1);
    PressOk();
    QCoreApplication::processEvents();  // 0x906 removes the marked task
    // OK on the autodelete task removes it from the data and from the list model. The data is then
    // marked modified until the save.
    QCOMPARE(run.Tasks().Count(), size_t(1));
    QCOMPARE(run.w->Lists().TaskModel()->rowCount(), 1);
    QVERIFY(run.w->DataModified());
    // Ticks at 8:00:20, 8:00:30 and 8:00:40 follow the first tick at 8:00:00.
    run.TicksFrom(At(2026, 12, 12, 8, 0, 20), 3);  // the fourth tick since the start saves
    // QTRY waits because the save finishes later rather than inside the tick.
    QTRY_VERIFY(!run.w->DataModified());
    DataFileContents saved;
    // The file is read back from disk, so the check covers what was written rather than what is
    // held in memory.
    ReadDataFile(run.dir.path(), saved);
    QCOMPARE(saved.tasks.Count(), size_t(1));
    QCOMPARE(saved.tasks[0]->actiontext, W("Остается"));
}

void TimersTest::taskDeletedWhileQueuedIsSkipped() {
    std::vector<std::unique_ptr<TReminderRecord>> tasks;
    tasks.push_back(Task("Первое", 8, 0));
    tasks.push_back(Task("Удалят", 8, 0));
    // The task that gets deleted carries both an association and autodelete, so skipping it shows
    // in two ways: no association is looked up and no task is removed.
    tasks.back()->association = "contact-key";
    tasks.back()->autodelete = true;
    SetClockOverride(At(2026, 12, 12, 7, 0));
    Run run(std::move(tasks));
    ScriptedPrompts prompts(*run.w);
    run.TicksFrom(At(2026, 12, 12, 8, 0, 0), 1);
    // Both 8:00 tasks fire on the same tick into one pop-up.
    QCOMPARE(Popup()->Queue().Size(), size_t(2));
    // Deleting index 1 while its reminder is still queued leaves the queue holding an entry whose
    // task no longer exists.
    run.Tasks().Delete(1);
    PressOk();
    PressOk();  // the deleted one: nothing of it is written, nothing is gone to
    QCoreApplication::processEvents();
    QVERIFY(!Popup());
    QVERIFY(prompts.asked().empty());  // no association was looked for
    // The first task survives, handled. The skipped entry's autodelete removed nothing.
    QCOMPARE(run.Tasks().Count(), size_t(1));
    QVERIFY(run.Tasks()[0]->handled);
}

void TimersTest::associationIsNamedAndGoneToOnOk() {
    std::vector<std::unique_ptr<TReminderRecord>> tasks;
    tasks.push_back(Task("Связанное", 8, 0));
    tasks.push_back(Task("Потерянное", 8, 0));
    // This association matches no record in the data, so the pop-up shows it as unknown.
    tasks.back()->association = "00000000-00000000";
    SetClockOverride(At(2026, 12, 12, 7, 0));
    Run run(std::move(tasks));
    const std::string contactKey = RecordKeyOfID(run.w->Data().Contents()->contacts[0]->GetId());
    // The first task's association is set after the start, to the key of contacts[0].
    run.Tasks()[0]->association = contactKey;
    TAbstractRecord* contact = run.w->Data().Contents()->contacts[0];
    // The task tree is selected first, so the later move to the contacts root is a visible change.
    run.w->Tree().SelectNode(run.w->Tree().TasksRoot());
    run.TicksFrom(At(2026, 12, 12, 8, 0, 0), 1);
    QCOMPARE(Popup()->AssotiatedLabel->text(), QString::fromUtf8("Иванов Иван"));
    PressOk();
    // OK on the first task moves the pop-up to the second, whose association resolves to nothing.
    QCOMPARE(Popup()->AssotiatedLabel->text(), QString::fromUtf8("(неизвестно)"));
    // Going to the associated contact happens once events are processed, after the OK.
    QCoreApplication::processEvents();
    // The contact is shown, selected, in the list of all contacts.
    QCOMPARE(run.w->Tree().SelectedImage(), int(tiContactsRoot));
    QCOMPARE(run.w->Lists().SelectedRecords(lpContacts), std::vector<TAbstractRecord*>{contact});
}

void TimersTest::autoSaveEveryIntervalWithItsStatusTexts() {
    SetClockOverride(At(2026, 12, 12, 7, 0));
    Run run({}, {}, {}, {"-autosave", "30"});
    // The modification time of the data file, Zt.zt, in the data folder, shows whether a save
    // wrote it.
    const auto stamp = [&] { return fs::last_write_time(run.dir / "Zt.zt"); };
    const auto before = stamp();
    // Four ticks with no change leave the file untouched: a save happens only when the data is
    // modified.
    run.TicksFrom(At(2026, 12, 12, 7, 0, 10), 4);  // no change: nothing written
    QCOMPARE(stamp(), before);

    run.w->SetDataModified(true);
    // Three ticks after the change still leave it unsaved. The save comes on the tick after them.
    run.TicksFrom(At(2026, 12, 12, 7, 0, 50), 3);
    QVERIFY(run.w->DataModified());
    run.Tick();  // the fourth tick of the interval
    // The in-progress text is already shown when the tick returns, before the worker finishes.
    QCOMPARE(run.StatusHint()->text(), QString::fromUtf8("Автосохранение..."));
    QTRY_VERIFY(!run.w->DataModified());  // written by the worker
    QVERIFY(stamp() != before);
    QCOMPARE(run.StatusHint()->text(), QString::fromUtf8("Автосохранение завершено."));
    // The ticks of the next interval clear the hint again.
    run.TicksFrom(At(2026, 12, 12, 7, 2, 0), 4);
    QCOMPARE(run.StatusHint()->text().trimmed(), QString());
}

void TimersTest::failedAutoSaveKeepsTheChangeForTheNextTry() {
    SetClockOverride(At(2026, 12, 12, 7, 0));
    Run run({}, {}, {}, {"-autosave", "30"});
    run.w->SetDataModified(true);
    // The expected text carries the file's full path and the text for a full disk.
    const QString failed = QString::fromUtf8("Автосохранение не выполнено. Файл \"%1\" не записан: %2.")
                               .arg(QString::fromStdString((run.dir / "Zt.zt").string()),
                                    QString::fromUtf8("на диске нет свободного места"));
    {
        // While this scope lasts, every write to Zt.zt fails with ENOSPC.
        ScopedFileFaults fullDisk{{FileStep::Write, ENOSPC, "Zt.zt"}};
        // Every failed interval says so, not only the first.
        for (int interval = 0; interval < 2; ++interval) {
            // The hint is cleared before each interval, so the second match proves the failure was
            // reported again rather than left over.
            run.StatusHint()->clear();
            // The first interval's ticks start at 7:00:10, the second's at 7:01:10.
            run.TicksFrom(At(2026, 12, 12, 7, interval, 10), 4);
            QTRY_COMPARE(run.StatusHint()->text(), failed);
            // A failed save keeps the modified flag, so a later interval tries again.
            QVERIFY(run.w->DataModified());
        }
    }
    // Once the faults are lifted, the next interval's save succeeds and clears the flag.
    run.TicksFrom(At(2026, 12, 12, 7, 3, 0), 4);
    QTRY_VERIFY(!run.w->DataModified());
    QCOMPARE(run.StatusHint()->text(), QString::fromUtf8("Автосохранение завершено."));
}

void TimersTest::tickThatThrowsLeavesTheTimerRunning() {
    SetClockOverride(At(2026, 12, 12, 7, 0));
    TempDir folder;
    // The start's backup fails too: reported, and the start goes on.
    fs::create_directory(folder / "bkp2026-12-12.ztb");
    // The last argument answers the start's own questions through ScriptedPrompts, so the error is
    // recorded and the start carries on.
    Run run({}, {{"AutoBkp", "1"}, {"AutoBkpFolder", folder.path().string()}}, {}, {"-autosave", "30"}, {}, true);
    QVERIFY(run.ok);
    ScriptedPrompts& prompts = *run.prompts;
    QCOMPARE(int(prompts.asked().size()), 1);
    QCOMPARE(prompts.asked()[0].kind, PromptKind::Error);
    // 346 is the day of the year of 12 December 2026: 334 days up to the end of November, plus 12.
    // The failed backup still records that day.
    QCOMPARE(IniReadInteger(GetIniFileName(), "MainWindow", "LastBkpDOY", 0), 346);
    // Tomorrow's backup cannot be written over a folder of its name.
    fs::create_directory(folder / "bkp2026-12-13.ztb");
    bool thrown = false;
    try {
        // The next day's first ticks attempt a new backup over the folder. The exception comes out
        // through sendEvent, and TicksFrom's loop stops at the tick that threw.
        run.TicksFrom(At(2026, 12, 13, 7, 0, 0), 4);
    } catch (const std::exception&) {
        thrown = true;
    }
    QVERIFY(thrown);
    const auto* timer = run.w->findChild<QTimer*>("timerCheckReminderRecord");
    // The timer is still active after the throw, so later ticks would still be delivered.
    QVERIFY(timer && timer->isActive());
}

void TimersTest::dayChangeWaitsForAnOpenDatesWindow() {
    SetClockOverride(At(2026, 12, 12, 23, 59, 0));
    Run run({});
    // A tick ten seconds before midnight does not count as a day change.
    run.TicksFrom(At(2026, 12, 12, 23, 59, 50), 1);
    QCoreApplication::processEvents();
    QVERIFY(run.dateChecks.empty());

    run.datesWindowFree = false;  // the start's window is still open
    // The day-change tick asks for a non-manual dates check. The hook's false answer leaves that
    // check pending.
    run.TicksFrom(At(2026, 12, 13, 0, 0, 0), 1);
    QCoreApplication::processEvents();
    QCOMPARE(run.dateChecks, std::vector<bool>{false});
    run.datesWindowFree = true;
    // The next tick tries again. This time the hook reports the window free, and the check goes
    // ahead.
    run.TicksFrom(At(2026, 12, 13, 0, 0, 10), 1);
    QCoreApplication::processEvents();
    QCOMPARE(run.dateChecks, (std::vector<bool>{false, false}));
    // After a check is accepted, later ticks on the same day ask for no more.
    run.TicksFrom(At(2026, 12, 13, 0, 0, 20), 3);
    QCoreApplication::processEvents();
    QCOMPARE(run.dateChecks.size(), size_t(2));
}

void TimersTest::startupChecksFindMissedTasksAndCheckDatesOncePerDay() {
    std::vector<std::unique_ptr<TReminderRecord>> tasks;
    tasks.push_back(Task("Ежедневно", 9, 0));
    tasks.push_back(Task("Выключено", 9, 0));
    tasks.back()->paused = true;
    // Saved yesterday at midnight: format "c" leaves the time out then.
    SetClockOverride(At(2026, 12, 12, 8, 0));
    // With midnight of the 11th as the last save, that day's 9:00 run was missed. The paused task
    // is not listed.
    Run run(std::move(tasks), {{"CheckDatesOncePerDay", "1"}}, {"LastSaveDateTime=11.12.2026"});
    run.w->SendMessage(MainMsg::StartupChecks);
    QCOMPARE(int(run.lostShown.size()), 1);
    QCOMPARE(run.lostShown[0]->actiontext, W("Ежедневно"));
    QCOMPARE(run.dateChecks, std::vector<bool>{false});
    // CheckDatesOncePerDay stores day 346 (12 December 2026) as the day of the last check.
    QCOMPARE(IniReadInteger(GetIniFileName(), "MainWindow", "LastCheckDatesDOY", 0), 346);

    // A second start the same day: no dates check, even with the switch.
    run.w->FormDestroy();
    // FormDestroy runs before the window is freed, so it can write its state before the second
    // start reads it.
    run.w.reset();
    TMainZtForm again(run.dir.path(), CreateMainData(), WindowEnvironment{CommandLine({"-checkdates"}), {}});
    bool checked = false;
    // The second start has "-checkdates", yet its dates hook is never called, because that day is
    // already recorded.
    again.Hooks().checkDates = [&](bool) { return checked = true; };
    QVERIFY(again.FormCreate());
    again.SendMessage(MainMsg::StartupChecks);
    QVERIFY(!checked);
}

void TimersTest::startupChecksSkipMissedTasks_data() {
    QTest::addColumn<QString>("lastSave");
    QTest::addColumn<QString>("notify");
    QTest::addColumn<bool>("checkTasksSwitch");
    QTest::addColumn<int>("found");
    // Each row gives the saved last-save text (empty leaves the setting out), the
    // LostReminderTasksNotify option, whether "-checktasks" is passed, and how many missed tasks
    // are expected.
    QTest::newRow("unreadable last save") << "вчера" << "1" << false << 0;
    QTest::newRow("none saved yet") << "" << "1" << false << 0;
    // For a 7:00 task and a start at 8:00: a save at 7:30 comes after the day's run, so nothing
    // was missed. A save the day before at 10:00 misses today's 7:00.
    QTest::newRow("within the day, before the time") << "12.12.2026 7:30:00" << "1" << false << 0;
    QTest::newRow("with a time") << "11.12.2026 10:00:00" << "1" << false << 1;
    QTest::newRow("option off") << "11.12.2026 10:00:00" << "0" << false << 0;
    // "-checktasks" turns the search back on when the option has turned it off.
    QTest::newRow("option off, switch given") << "11.12.2026 10:00:00" << "0" << true << 1;
}

void TimersTest::startupChecksSkipMissedTasks() {
    QFETCH(QString, lastSave);
    QFETCH(QString, notify);
    QFETCH(bool, checkTasksSwitch);
    QFETCH(int, found);
    std::vector<std::unique_ptr<TReminderRecord>> tasks;
    tasks.push_back(Task("Ежедневно", 7, 0));
    SetClockOverride(At(2026, 12, 12, 8, 0));
    StringList settings;
    if (!lastSave.isEmpty()) settings.push_back("LastSaveDateTime=" + FromQ(lastSave));
    std::vector<std::string> args;
    if (checkTasksSwitch) args.push_back("-checktasks");
    Run run(std::move(tasks), {{"LostReminderTasksNotify", FromQ(notify)}}, settings, args);
    run.w->SendMessage(MainMsg::StartupChecks);
    QCOMPARE(int(run.lostShown.size()), found);
}

void TimersTest::afterStartCheck_data() {
    QTest::addColumn<QStringList>("args");
    // `missed` picks a last save of the previous day, which misses today's 7:00 run, or one at
    // 7:30 today, which misses nothing.
    QTest::addColumn<bool>("missed");
    QTest::addColumn<bool>("toTray");
    QTest::addColumn<bool>("restoreOnRemind");
    QTest::addColumn<QString>("shown");  // hidden, normal, minimized, maximized
    QTest::addColumn<bool>("balloon");
    QTest::newRow("plain") << QStringList{} << false << false << false << "normal" << false;
    QTest::newRow("max") << QStringList{"-max"} << false << false << false << "maximized" << false;
    QTest::newRow("min") << QStringList{"-min"} << false << false << false << "minimized" << false;
    QTest::newRow("min to tray, nothing") << QStringList{"-min"} << false << true << false << "hidden" << false;
    QTest::newRow("min to tray, missed") << QStringList{"-min"} << true << true << false << "hidden" << true;
    QTest::newRow("min, missed, restore") << QStringList{"-min"} << true << true << true << "normal" << false;
}

void TimersTest::afterStartCheck() {
    QFETCH(QStringList, args);
    QFETCH(bool, missed);
    QFETCH(bool, toTray);
    QFETCH(bool, restoreOnRemind);
    QFETCH(QString, shown);
    QFETCH(bool, balloon);
    std::vector<std::unique_ptr<TReminderRecord>> tasks;
    tasks.push_back(Task("Ежедневно", 7, 0));
    SetClockOverride(At(2026, 12, 12, 8, 0));
    std::vector<std::string> argv;
    for (const QString& a : args) argv.push_back(a.toStdString());
    // The balloon goes to a recording tray host.
    FakeTrayBackend* tray = nullptr;
    TrayDesktop desktop;
    desktop.trayBackend = [&tray] {
        auto b = std::make_unique<FakeTrayBackend>();
        tray = b.get();
        return b;
    };
    Run run(std::move(tasks),
            {{"MinimizeToTray", toTray ? "1" : "0"}, {"RestoreOnRemindStartup", restoreOnRemind ? "1" : "0"}},
            {missed ? "LastSaveDateTime=11.12.2026 10:00:00" : "LastSaveDateTime=12.12.2026 7:30:00"}, argv,
            std::move(desktop));
    QVERIFY(tray);
    // Calls made during the start are dropped, so only what AfterStartCheck does is compared.
    tray->calls.clear();
    run.w->AfterStartCheck();
    // Visibility is checked first, because a hidden window's other states do not matter here.
    const QString state = !run.w->isVisible()    ? "hidden"
                          : run.w->isMinimized() ? "minimized"
                          : run.w->isMaximized() ? "maximized"
                                                 : "normal";
    QCOMPARE(state, shown);
    // The balloon appears only when the window is sent to the tray and there are missed tasks.
    // With RestoreOnRemindStartup the window comes back to normal instead.
    QCOMPARE(tray->calls.filter("message"),
             balloon ? QStringList{QString::fromUtf8("message Внимание!|Пропущенных заданий: 1 \r\nБлижайших дат: 0|2|59000")}
                     : QStringList{});
}

// The window's own dates and missed-tasks windows, without the test's hooks.
void TimersTest::builtInWindowsShowTheChecks() {
    std::vector<std::unique_ptr<TReminderRecord>> tasks;
    tasks.push_back(Task("Ежедневно", 7, 0));
    SetClockOverride(At(2026, 12, 12, 8, 0));
    TempDir dir;
    DataFileContents c;
    c.settings = {"LastSaveDateTime=11.12.2026 10:00:00"};
    for (auto& t : tasks) c.tasks.Add(std::move(t));
    bool backup = false;
    SaveDataFile(dir.path(), kDefaultDataFileKey, c, backup);
    FakeSoundPlayer player;
    // This window has no checkDates or showLostTasks hooks, so the start's checks open their real
    // windows.
    TMainZtForm w(dir.path(), CreateMainData());
    w.Hooks().soundPlayer = &player;
    QVERIFY(w.FormCreate());

    int lostRows = -1;
    // A zero-delay single shot runs inside the modal loop of the missed-tasks window, which
    // SendMessage opens. It counts the rows and rejects the window, so SendMessage can return.
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TLostTasksForm*>(top); form && form->isVisible()) {
                lostRows = form->TasksListView->topLevelItemCount();
                form->reject();
            }
    });
    w.SendMessage(MainMsg::StartupChecks);
    QCOMPARE(lostRows, 1);

    // The menu command shows the dates window with its navigator even
    // with no dates to show.
    bool navigator = false;
    // Runs the same way inside the dates window's loop. It records whether the navigator panel is
    // shown, then closes the window.
    QTimer::singleShot(0, [&] {
        if (TNearestDatesForm* form = NearestDatesWindow()) {
            navigator = form->ChangeDatePanel->isVisible();
            form->reject();
        }
    });
    QAction* check = w.Command(Cmd::CheckDatesAction);
    QVERIFY(check->isEnabled());
    check->trigger();
    QVERIFY(navigator);
    // Once rejected, the dates window is gone.
    QVERIFY(!NearestDatesWindow());
    // There is no Run here, so the window's end and the pool's clearing are done by hand.
    w.FormDestroy();
    IniPool().Clear();
}

// A program task due in the minute of the start is listed as missed and is
// due for the timer as well: run from the list or by the timer, it runs once
// for that minute.  A run from the list in a later minute is a run of its own.
void TimersTest::taskMissedAtTheStartRunsOnce_data() {
    // Each "tick" step sets the clock and delivers one timer tick. A "+N" suffix moves the date N
    // days on, so "10:00:00+1" means 13 December at 10:00:00.
    QTest::addColumn<QStringList>("steps");  // "run", or "tick hh:mm:ss"
    QTest::addColumn<QStringList>("runs");   // the log's kinds of run, in order
    QTest::newRow("from the list, then the timer")
        << QStringList{"run", "tick 10:00:30", "tick 10:00:50"} << QStringList{"MAN"};
    QTest::newRow("the timer, then from the list")
        << QStringList{"tick 10:00:30", "run", "tick 10:00:50"} << QStringList{"TMR"};
    QTest::newRow("the timer, then from the list a minute on")
        << QStringList{"tick 10:00:30", "tick 10:01:10", "run"} << QStringList{"TMR", "MAN"};
    QTest::newRow("from the list, then the next day's time")
        << QStringList{"run", "tick 10:01:00", "tick 10:00:00+1"} << QStringList{"MAN", "TMR"};
}

void TimersTest::taskMissedAtTheStartRunsOnce() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, runs);
    // The start at 10:00:20, with the last save at 18:00 the day before, puts today's 10:00 run
    // both in the missed list and in the timer's current minute.
    SetClockOverride(At(2026, 12, 12, 10, 0, 20));
    TempDir dir;
    DataFileContents c;
    c.settings = {"LastSaveDateTime=11.12.2026 18:00:00"};
    auto task = Task("/bin/true", 10, 0);
    task->action = kRunProgram;
    c.tasks.Add(std::move(task));
    bool backup = false;
    SaveDataFile(dir.path(), kDefaultDataFileKey, c, backup);
    FakeSoundPlayer player;
    TMainZtForm w(dir.path(), CreateMainData());
    w.Hooks().soundPlayer = &player;
    // The dates check always reports a free window, so no dates window stands in the way.
    w.Hooks().checkDates = [](bool) { return true; };
    IniStore(GetIniFileName()).WriteString("MainWindow", "LogTasksExecution", "1");
    SetTaskLogFolder(dir.path());
    QVERIFY(w.FormCreate());

    bool listed = false;
    // The steps run inside the missed-tasks window's modal loop. Runs from the list and timer
    // ticks are interleaved while it is open.
    QTimer::singleShot(0, [&] {
        TLostTasksForm* form = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TLostTasksForm*>(top); f && f->isVisible()) form = f;
        if (!form) return;
        listed = form->TasksListView->topLevelItemCount() == 1;
        auto* timer = w.findChild<QTimer*>("timerCheckReminderRecord");
        for (const QString& step : steps) {
            if (step == "run") {
                form->TasksListView->topLevelItem(0)->setSelected(true);
                // Runs the selected task from the list. The log records this as MAN.
                form->RunTaskNowItemClick();
                continue;
            }
            // mid(5) drops the "tick " prefix. split('+') gives the time and, when present, the
            // day offset, which defaults to "0".
            const QStringList at = step.mid(5).split('+');
            const QTime time = QTime::fromString(at[0], "hh:mm:ss");
            SetClockOverride(At(2026, 12, 12 + at.value(1, "0").toInt(), time.hour(), time.minute(), time.second()));
            QTimerEvent tick(timer->timerId());
            QCoreApplication::sendEvent(timer, &tick);
        }
        form->reject();
    });
    w.SendMessage(MainMsg::StartupChecks);
    QVERIFY(listed);
    QStringList logged;
    std::istringstream lines(TaskLog(dir.path()));
    for (std::string line; std::getline(lines, line);)
        if (const size_t at = line.find("EXEC ("); at != std::string::npos) logged << QString::fromStdString(line.substr(at + 6, 3));
    QCOMPARE(logged, runs);
    w.FormDestroy();
    IniPool().Clear();
}

// A contact added from the tray menu: OK on a firing task's pop-up must not
// pull the window to the task's contact under the open editor.
void TimersTest::popUpLeavesTheWindowAloneWhileAddingFromTheTray() {
    std::vector<std::unique_ptr<TReminderRecord>> tasks;
    tasks.push_back(Task("Связанное", 8, 0));
    SetClockOverride(At(2026, 12, 12, 7, 0));
    // The window is built without being shown. The association is set after the start, as in
    // associationIsNamedAndGoneToOnOk.
    Run run(std::move(tasks));
    run.Tasks()[0]->association = RecordKeyOfID(run.w->Data().Contents()->contacts[0]->GetId());
    run.w->Tree().SelectNode(run.w->Tree().TasksRoot());
    QAction* add = run.w->Command(Cmd::AddContactRecFromTrayItem);
    QVERIFY(add->isEnabled());
    bool editorOpen = false;
    int imageWhileAdding = -1;
    // Runs inside the contact editor's modal loop, which the tray command starts. There the task
    // fires and its OK is pressed while the editor is open.
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        editorOpen = editor != nullptr;
        run.TicksFrom(At(2026, 12, 12, 8, 0, 0), 1);
        PressOk();
        QCoreApplication::processEvents();
        // The tree's selection is read before the editor is closed. It should still be the tasks
        // root.
        imageWhileAdding = run.w->Tree().SelectedImage();
        if (editor) editor->reject();
    });
    add->trigger();
    QVERIFY(editorOpen);
    QCOMPARE(imageWhileAdding, int(tiTasksRoot));
}

QTEST_MAIN(TimersTest)
#include "test_timers.moc"
