// The backup commands of the main window: the user's backup, the daily
// automatic backup, and restore and synchronisation from the menu, with the
// window put back however they end.
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <sstream>

#include "app/command_line.h"
#include "app/group_tree.h"
#include "app/main_data.h"
#include "app/main_window.h"
#include "app/record_lists.h"
#include "app/settings_io.h"
#include "core/record_id.h"
#include "core/settings_pool.h"
#include "dialogs/options_list.h"
#include "dialogs/sync_options_dialog.h"
#include "exchange/backup_file.h"
#include "main_fixture.h"
#include "support/clock_at.h"
#include "support/date_at.h"
#include "support/temp_dir.h"
#include "ui/ask.h"
#include "ui/qstr.h"

using namespace kv;
using namespace kvtest;
namespace fs = std::filesystem;

namespace {

// GetId is called before the record is added; the backup test compares contact ids after the round
// trip.
TAddressRecord* AddContact(TAddressList& list, const char* fioUtf8, const char* groupUtf8 = "") {
    auto r = std::make_unique<TAddressRecord>();
    r->fio = W(fioUtf8);
    r->group = W(groupUtf8);
    r->GetId();
    return list.Add(std::move(r));
}

// Every task gets the same modification time, 9:00, via EncodeTime.
TReminderRecord* AddTask(TReminderList& list, const char* textUtf8, int action = kShowMessage) {
    auto t = std::make_unique<TReminderRecord>();
    t->actiontext = W(textUtf8);
    t->action = action;
    t->modification = EncodeTime(9, 0, 0, 0);
    t->GetId();
    return list.Add(std::move(t));
}

// A data folder with the given records and a window started on it, whose
// backup file dialog answers `chosen`.
class Run {
public:
    // Order matters: the data file exists before the window is made, and the file-dialog hook and
    // the ini options are in place before FormCreate, which reads the options and can already make
    // the daily backup.
    explicit Run(DataFileContents& c, const std::vector<std::pair<std::string, std::string>>& options = {}) {
        bool backup = false;
        SaveDataFile(dir.path(), kDefaultDataFileKey, c, backup);
        w = std::make_unique<TMainZtForm>(dir.path(), CreateMainData());
        // The hook notes each request and returns chosen as it stands when called, so a test can
        // change chosen between commands. An empty chosen is taken as cancelled by the backup
        // command.
        w->Hooks().chooseBackupFile = [this](bool save, const QString& title) {
            asked.push_back({save, title});
            return chosen;
        };
        IniStore ini(GetIniFileName());
        for (const auto& [key, value] : options) ini.WriteString("MainWindow", key, value);
        ok = w->FormCreate();
    }
    ~Run() {
        // The window goes first, then the cached ini contents are cleared, so the next Run in the
        // process starts without this one's options.
        w.reset();
        IniPool().Clear();
    }
    DataFileContents& Data() { return *w->Data().Contents(); }
    void Trigger(Cmd cmd) {
        // QVERIFY returns from Trigger on failure, so a disabled command is reported and never
        // triggered.
        QVERIFY(w->Command(cmd)->isEnabled());
        w->Command(cmd)->trigger();
    }
    // The window is back as before a restore or synchronisation.
    void CheckWindowPutBack() {
        // A restore or synchronisation that fails part way must still leave the reminder timer
        // running, the lists not busy and the main panel shown.
        const auto* timer = w->findChild<QTimer*>("timerCheckReminderRecord");
        QVERIFY(timer && timer->isActive());
        QVERIFY(!w->ListsBusy());
        QVERIFY(!w->findChild<QWidget*>("MainPanel")->isHidden());
    }

    TempDir dir;
    std::unique_ptr<TMainZtForm> w;
    QString chosen;
    std::vector<std::pair<bool, QString>> asked;
    bool ok = false;
};

std::string BackupOf(const DataFileContents& c, const StringList* names = nullptr) {
    std::string bytes;
    WriteTransportableFile(&c.contacts, &c.memos, &c.tasks, nullptr, bytes, names);
    return bytes;
}

void PressPicture(TOptionsList* list, int section, int item) {
    QTreeWidgetItem* node = list->ItemNode(section, item);
    const QRect rect = list->Tree()->visualItemRect(node);
    // Clicks 8 pixels in from the row's left edge, at its vertical centre.
    QTest::mouseClick(list->Tree()->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 8, rect.center().y()));
}

// Answers the next options window: the rules (section, item) chosen, then
// OK.  It is looked for until it shows, as the command may let the event
// loop run before it opens the window.
void AnswerSyncOptions(std::vector<std::pair<int, int>> picks = {}) {
    auto* poll = new QTimer;
    // Interval 0 fires on every pass of the event loop, including the one the modal options window
    // runs. The picks are copied into the lambda because this function returns before the window
    // opens.
    poll->setInterval(0);
    QObject::connect(poll, &QTimer::timeout, [poll, picks] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TSyncOptionsDialog*>(w); d && d->isVisible()) {
                // Stopped and deleted on the first visible options window, so each call answers
                // exactly one.
                poll->stop();
                poll->deleteLater();
                for (const auto& [section, item] : picks) PressPicture(d->RulesList, section, item);
                QTest::mouseClick(d->OKBtn, Qt::LeftButton);
                return;
            }
    });
    poll->start();
}

// Answers as ScriptedPrompts does, noting for each notice whether the
// window showed its lists and tree behind it.
class PanelWatch : public ScriptedPrompts {
public:
    explicit PanelWatch(QWidget& window) : ScriptedPrompts(window), panel_(window.findChild<QWidget*>("MainPanel")) {}
    void Inform(QWidget* owner, const QString& caption, const QString& text) override {
        // Recorded before answering, while the notice would be on screen.
        panelShown.push_back(panel_ && !panel_->isHidden());
        ScriptedPrompts::Inform(owner, caption, text);
    }
    std::vector<bool> panelShown;

private:
    QWidget* panel_;
};

std::vector<std::string> Names(const TAddressList& list) {
    std::vector<std::string> out;
    // Every record of a TAddressList is taken to be a TAddressRecord.
    for (const auto& r : list) out.push_back(static_cast<const TAddressRecord&>(*r).fio);
    return out;
}

}  // namespace

class BackupCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void backupCommandWritesTheChosenFile();
    void dailyBackupOncePerDayOfTheYear();
    void restoreReplacesTheListsAndTheSavedFile();
    void synchronisationShowsCountsAndGuardsProgramTasks();
    void damagedFileChangesNothingAndPutsTheWindowBack();
};

void BackupCommandsTest::backupCommandWritesTheChosenFile() {
    DataFileContents c;
    AddContact(c.contacts, "Иванов Иван", "Друзья");
    AddTask(c.tasks, "Позвонить");
    Run run(c, {});
    QVERIFY(run.ok);
    // chosen is still empty here.
    run.Trigger(Cmd::CreateBakcupAction);  // cancelled: nothing written
    QCOMPARE(run.asked.size(), size_t(1));
    // first is the save flag of the request: true asks for a file to write.
    QVERIFY(run.asked[0].first);
    QCOMPARE(run.asked[0].second, QString::fromUtf8("Создание резервной копии данных"));
    QCOMPARE(CountFiles(run.dir.path(), "copy"), 0);

    run.chosen = QString::fromStdString((run.dir / "copy.ztb").string());
    // The existing content must be replaced, not kept or appended.
    WriteBytes(run.dir / "copy.ztb", "old backup");  // overwritten
    run.Trigger(Cmd::CreateBakcupAction);
    std::istringstream in(ReadBytes(run.dir / "copy.ztb"));
    TImportObject back(in);
    back.LoadTransportableFile();
    QVERIFY(back.Complete());
    QCOMPARE(Names(back.Contacts()), Names(c.contacts));
    // The id set when AddContact ran survives the backup.
    QCOMPARE(back.Contacts()[0]->id, c.contacts[0]->id);
    QCOMPARE(back.Tasks()[0]->actiontext, W("Позвонить"));
}

void BackupCommandsTest::dailyBackupOncePerDayOfTheYear() {
    DataFileContents c;
    AddContact(c.contacts, "Петрова Анна");
    TempDir elsewhere;
    const TDateTime day1 = At(2026, 3, 9, 10, 0);
    const ClockAt clock(day1);  // moved on below; put back at the end
    {
        // The folder option is padded with spaces; the file still lands in elsewhere, so the value
        // is trimmed before use.
        Run run(c, {{"AutoBkp", "1"}, {"AutoBkpFolder", " " + elsewhere.path().string() + " "}});
        // Made at the start, in the folder of the option.
        QVERIFY(fs::exists(elsewhere / "bkp2026-03-09.ztb"));
        // 68 is 31 + 28 + 9, the day of the year of 9 March 2026.
        QCOMPARE(IniReadInteger(GetIniFileName(), "MainWindow", "LastBkpDOY", 0), 68);
        std::istringstream in(ReadBytes(elsewhere / "bkp2026-03-09.ztb"));
        TImportObject back(in);
        back.LoadTransportableFile();
        QCOMPARE(Names(back.Contacts()), Names(c.contacts));
        fs::remove(elsewhere / "bkp2026-03-09.ztb");
        // FormDestroy runs before Run's destructor, and the cached ini contents are cleared before
        // the second window starts.
        run.w->FormDestroy();
        IniPool().Clear();
    }
    {
        // Again the same day (and the same day a year later): none.  The
        // folder of the option is gone: the data folder takes the next one.
        Run run(c, {{"AutoBkp", "1"}, {"AutoBkpFolder", "/no/such/folder"}, {"LastBkpDOY", "68"}});
        QCOMPARE(CountFiles(run.dir.path(), "bkp"), 0);
        // 9 March 2027 is again day 68, so a stored day of the year, not a date, is what blocks
        // the backup.
        SetClockOverride(At(2027, 3, 9, 10, 0));
        // Marking the data changed makes the timer's save interval save, which the test then waits
        // for.
        run.w->SetDataModified(true);
        QTimer& timer = *run.w->findChild<QTimer*>("timerCheckReminderRecord");
        for (int i = 0; i < 7; ++i) {
            // Timer events are sent directly, seven in a row, instead of waiting for the timer to
            // fire.
            QTimerEvent tick(timer.timerId());
            QCoreApplication::sendEvent(&timer, &tick);
        }
        QCOMPARE(CountFiles(run.dir.path(), "bkp"), 0);
        // QTRY is used because the save may finish later on the event loop.
        QTRY_VERIFY(!run.w->DataModified());  // the save itself ran
        // The next day's save interval makes it, even with nothing to save.
        SetClockOverride(At(2027, 3, 10, 10, 0));
        for (int i = 0; i < 7; ++i) {
            QTimerEvent tick(timer.timerId());
            QCoreApplication::sendEvent(&timer, &tick);
        }
        QVERIFY(fs::exists(run.dir / "bkp2027-03-10.ztb"));
    }
}

void BackupCommandsTest::restoreReplacesTheListsAndTheSavedFile() {
    DataFileContents current;
    AddContact(current.contacts, "Старый Контакт");
    AddTask(current.tasks, "Старое задание");
    DataFileContents file;
    AddContact(file.contacts, "Новый Контакт", "Друзья");
    AddContact(file.contacts, "Второй Контакт");
    auto memo = std::make_unique<TMemosRecord>();
    memo->name = W("Заметка");
    memo->group = W("Рабочие");
    memo->GetId();
    file.memos.Add(std::move(memo));
    AddTask(file.tasks, "/bin/true", kRunProgram);
    Run run(current);
    PanelWatch prompts(*run.w);
    WriteBytes(run.dir / "in.ztb", BackupOf(file));
    run.chosen = QString::fromStdString((run.dir / "in.ztb").string());

    // Set up before the trigger, since the options window is modal and opens inside it.
    AnswerSyncOptions();
    run.Trigger(Cmd::RestoreBakcupAction);
    QCOMPARE(run.asked.back().second, QString::fromUtf8("Восстановление данных из резервной копии"));
    QCOMPARE(Names(run.Data().contacts), Names(file.contacts));
    QCOMPARE(run.Data().tasks.Count(), size_t(1));
    // A program task arriving from a backup is paused.
    QVERIFY(static_cast<const TReminderRecord&>(*run.Data().tasks[0]).paused);
    // The box about the paused program stands over the restored lists.
    QCOMPARE(prompts.panelShown, std::vector<bool>{true});
    // The groups of the restored records appear in the tree.
    QVERIFY(run.w->Tree().FindGroupNode(TGroupKind::Contacts, W("Друзья")).isValid());
    QVERIFY(run.w->Tree().FindGroupNode(TGroupKind::Memos, W("Рабочие")).isValid());
    QCOMPARE(run.w->Lists().ContactModel()->rowCount(), 2);
    // The restore marks the data changed; FormDestroy below saves it, so the data file afterwards
    // holds the backup's records.
    QVERIFY(run.w->DataModified());
    run.CheckWindowPutBack();

    run.w->FormDestroy();
    DataFileContents saved;
    ReadDataFile(run.dir.path(), saved);
    QCOMPARE(Names(saved.contacts), Names(file.contacts));
    QCOMPARE(saved.memos.Count(), size_t(1));
}

void BackupCommandsTest::synchronisationShowsCountsAndGuardsProgramTasks() {
    const ClockAt clock(At(2026, 12, 12, 10, 0));
    DataFileContents current;
    TReminderRecord* kept = AddTask(current.tasks, "Было");
    kept->association = "contact-key";
    DataFileContents file;
    auto newer = std::make_unique<TReminderRecord>();
    newer->Assign(*kept);
    newer->actiontext = W("Стало");
    // The same record, revised later.
    newer->id = std::string(kept->id).substr(0, 18) + "ZZZZZZZZ";
    file.tasks.Add(std::move(newer));
    AddTask(file.tasks, "/bin/true", kRunProgram);
    Run run(current);
    PanelWatch prompts(*run.w);
    WriteBytes(run.dir / "sync.ztb", BackupOf(file));
    run.chosen = QString::fromStdString((run.dir / "sync.ztb").string());

    AnswerSyncOptions({{2, kSyncAddAndUpdate}});
    run.Trigger(Cmd::SynchronizeBackupAction);
    QCOMPARE(run.asked.back().second, QString::fromUtf8("Синхронизация данных..."));
    QCOMPARE(run.Data().tasks.Count(), size_t(2));
    const TReminderRecord* updated = FindRecordById(RecordKeyOfID(kept->id), run.Data().tasks);
    QVERIFY(updated);
    QCOMPARE(updated->actiontext, W("Стало"));
    // The local association remains on the updated record.
    QCOMPARE(updated->association, std::string("contact-key"));
    for (const auto& r : run.Data().tasks) {
        const auto& t = static_cast<const TReminderRecord&>(*r);
        if (t.action == kRunProgram) QVERIFY(t.paused);
    }
    std::vector<QString> infos;
    for (const auto& a : prompts.asked())
        if (a.kind == PromptKind::Info) infos.push_back(a.text);
    // One notice of counts and one about paused program tasks, in that order.
    QCOMPARE(int(infos.size()), 2);
    // The counts read contacts, memos, tasks: the program task is the one addition and the revised
    // task the one update.
    QVERIFY(infos[0].contains(QString::fromUtf8("Добавлено (контакты, заметки, задания):    0,    0,    1")));
    QVERIFY(infos[0].contains(QString::fromUtf8("Обновлено (контакты, заметки, задания):    0,    0,    1")));
    QCOMPARE(infos[1], QString::fromUtf8("Задания запуска программ приостановлены: 1. Проверьте их и включите вручную."));
    // Both boxes stand over the window's lists and tree, not an empty window.
    QCOMPARE(prompts.panelShown, (std::vector<bool>{true, true}));
    run.CheckWindowPutBack();
}

void BackupCommandsTest::damagedFileChangesNothingAndPutsTheWindowBack() {
    DataFileContents current;
    AddContact(current.contacts, "Остается");
    DataFileContents file;
    AddContact(file.contacts, "Не придет");
    const std::string whole = BackupOf(file);
    // Cuts out the first attribute="..." with its quotes: for the text a id="X" b and the name id
    // it leaves a and b with two spaces between them.
    const auto without = [&whole](const std::string& attribute) {
        const size_t at = whole.find(attribute + "=\"");
        const size_t end = whole.find('"', at + attribute.size() + 2);
        return whole.substr(0, at) + whole.substr(end + 1);
    };
    // Confirms the attribute exists, so without has something to remove.
    QVERIFY(whole.find("synchronization_enabled=\"1\"") != std::string::npos);
    Run run(current);
    struct Case {
        const char* name;
        std::string bytes;
        Cmd cmd;
    };
    const Case cases[] = {
        {"truncated restore", whole.substr(0, whole.size() / 2), Cmd::RestoreBakcupAction},
        {"truncated synchronisation", whole.substr(0, whole.size() / 2), Cmd::SynchronizeBackupAction},
        {"no such file", "", Cmd::RestoreBakcupAction},
        {"no synchronisation data", without("synchronization_enabled"), Cmd::SynchronizeBackupAction},
        {"a record without its identifier", without("id"), Cmd::SynchronizeBackupAction},
    };
    // One window serves every case, so each case also shows the window recovered from the case
    // before.
    for (const Case& c : cases) {
        const fs::path path = run.dir / "bad.ztb";
        // Removed each time so the empty bytes of the no-such-file case leave no file behind.
        fs::remove(path);
        if (!c.bytes.empty()) WriteBytes(path, c.bytes);
        run.chosen = QString::fromStdString(path.string());
        bool thrown = false;
        try {
            run.Trigger(c.cmd);
        } catch (const std::exception&) {
            thrown = true;
        }
        // Each bad file must end the command with an exception.
        QVERIFY2(thrown, c.name);
        QCOMPARE(Names(run.Data().contacts), std::vector<std::string>{W("Остается")});
        QVERIFY2(!run.w->DataModified(), c.name);
        run.CheckWindowPutBack();
    }
}

QTEST_MAIN(BackupCommandsTest)
#include "test_backup_commands.moc"
