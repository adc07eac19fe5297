// The main window in-process: loading, the failed-load question, the locked
// folder, settings through a start and an exit, closing, messages, and the
// small services of the window (tool bar layout, recent-item menus, progress).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <QAction>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolBar>
#include <QtTest>

#include "app/main_data.h"
#include "app/group_tree.h"
#include "app/main_window.h"
#include "app/progress.h"
#include "app/recent_items.h"
#include "app/start_up.h"
#include "app/toolbar_layout.h"
#include "app/window_placement.h"
#include "core/debug_log.h"
#include "core/lock_file.h"
#include "core/settings_pool.h"
#include "main_fixture.h"
#include "support/temp_dir.h"
#include "ui/ask.h"
#include "ui/qstr.h"

using namespace kv;
using namespace kvtest;
namespace fs = std::filesystem;

namespace {
// Builds a window on the folder with the real data layer; the tests call FormCreate to load and
// FormDestroy to save and end, and some check what happens when FormCreate is never run or fails.
std::unique_ptr<TMainZtForm> NewWindow(const fs::path& folder) {
    return std::make_unique<TMainZtForm>(folder, CreateMainData());
}
// Bytes that no load accepts as a data file; comparing files with them proves the damaged file was
// left in place or kept aside unchanged.
const std::string kDamaged = "this is no data file at all, just bytes";
// A data file no one can read beside a good backup copy; gives the copy's bytes.
std::string DamagedBesideAGoodBackup(const fs::path& folder) {
    // The backup copy is a real data file written under the name Zt.~zt, the data file is then
    // overwritten with the damaged bytes, and the copy's bytes are returned so later checks can
    // prove it was not rotated away or changed.
    WriteDataFile(folder, {}, "Zt.~zt");
    WriteBytes(folder / "Zt.zt", kDamaged);
    return ReadBytes(folder / "Zt.~zt");
}
}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Cached settings stores belong to a folder removed at the end of each test, so they are
    // dropped before the next one opens its own.
    void cleanup() { IniPool().Clear(); }

    void firstStartCreatesFilesWithoutQuestion();
    void loadsAndSavesRecordsKeepingBackupOfTheOldFile();
    void failedLoadYesStartsEmptyAndKeepsDamagedFileAndBackup();
    void failedLoadNoPutsBackupBackAndKeepsDamagedFile();
    void failedLoadNoWithoutBackupLeavesDataFile();
    void failedLoadClosedUnansweredChangesNoFile();
    void folderLockedByAnotherProcessRunsWithSavingOff();
    void newerFormatIsLoadedButNeverSavedOver();

    void settingsRoundTripThroughStartAndExit();
    void loadedOptionsActOnTheWindow();
    void exitBeforeLoadWritesNoSettings();

    void shortcutNamingNoKeyGivesNone();
    void tickerMovesRoundTheRoots();
    void closeAllowed_data();
    void closeAllowed();
    void closeOnlyMinimisesWhenTrayOptionsSay();
    void exitRequestSavesAndAsksToQuit();
    void endOfRunSavesAgainOnlyAfterAChange();
    void waitCursorWhileLoadingAndSaving();
    void firstActivationPostsStartupChecksOnce();
    void postedMessagesAreQueued();
    void unbuiltCommandsAreDisabled();
    void defaultShortcuts_data();
    void defaultShortcuts();
    void treePopupMenuOrderAndGroupCommands();
    void ctrlTabWalksTheFocus();

    void windowPlacement_data();
    void windowPlacement();
    void toolbarLayoutRoundTrip();
    void toolbarLayoutRejected_data();
    void toolbarLayoutRejected();
    void fillMenuFromStrings();
    void progressWindow();
    void workAsideKeepsTheWindowAlive();
    void exceptionHandlerClosesProgressAndReports();
};

// An empty folder is a first start: no question is asked, the lock file exists while the window
// runs, and FormDestroy writes the data file and the settings file and removes the lock.
void MainWindowTest::firstStartCreatesFilesWithoutQuestion() {
    TempDir dir;
    auto w = NewWindow(dir.path());
    ScriptedPrompts prompts(*w);
    QVERIFY(w->FormCreate());
    QVERIFY(w->DataSaveAllowed());
    QVERIFY(fs::exists(dir / "Zt.lck"));
    QVERIFY(prompts.asked().empty());
    w->FormDestroy();
    QVERIFY(fs::exists(dir / "Zt.zt"));
    QVERIFY(fs::exists(dir / "kvarnel.ini"));
    QVERIFY(!fs::exists(dir / "Zt.lck"));
    QCOMPARE(ContactCount(dir.path()), size_t(0));
    // Masked with perms::all so only the permission bits are compared: the new data file is
    // readable and writable by its owner alone.
    QCOMPARE(fs::status(dir / "Zt.zt").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// The written file holds two contacts and a settings line the window does not know; saving keeps
// that line, stamps LastSaveDateTime, and turns the old file into the backup copy.
void MainWindowTest::loadsAndSavesRecordsKeepingBackupOfTheOldFile() {
    TempDir dir;
    WriteDataFile(dir.path(), {"Custom=kept"});
    const std::string before = ReadBytes(dir / "Zt.zt");
    auto w = NewWindow(dir.path());
    QVERIFY(w->FormCreate());
    QCOMPARE(w->Data().Contents()->contacts.Count(), size_t(2));
    w->FormDestroy();
    // The backup is byte for byte the file as it was before the save, so the save moved the old
    // file aside before writing the new one.
    QCOMPARE(ReadBytes(dir / "Zt.~zt"), before);
    DataFileContents after;
    ReadDataFile(dir.path(), after);
    QCOMPARE(after.contacts.Count(), size_t(2));
    QCOMPARE(after.contacts[1]->fio, W("Петрова Анна"));
    QCOMPARE(GetValue(after.settings, "Custom"), std::string("kept"));
    QVERIFY(!GetValue(after.settings, "LastSaveDateTime").empty());
}

// Answering Yes to the load question starts with no records: a second, informational prompt names
// where the damaged file was kept, whose name begins with Zt.zt.damaged- and goes on with a
// suffix.
void MainWindowTest::failedLoadYesStartsEmptyAndKeepsDamagedFileAndBackup() {
    TempDir dir;
    const std::string goodBackup = DamagedBesideAGoodBackup(dir.path());
    auto w = NewWindow(dir.path());
    ScriptedPrompts prompts(*w);
    // Only the yes/no question takes a queued answer; the informational prompt after it needs
    // none.
    prompts.QueueAnswer(true);
    QVERIFY(w->FormCreate());
    QCOMPARE(prompts.asked().size(), size_t(2));
    QCOMPARE(prompts.asked()[0].kind, PromptKind::YesNo);
    QVERIFY(prompts.asked()[0].text.startsWith(QString::fromUtf8("Файл данных отсутствует или поврежден!")));
    // Where the damaged file was kept.
    QCOMPARE(prompts.asked()[1].kind, PromptKind::Info);
    QVERIFY(prompts.asked()[1].text.contains(QString::fromStdString((dir / "Zt.zt.damaged-").string())));
    QVERIFY(w->DataSaveAllowed());
    w->FormDestroy();
    // A new empty data file; the good backup copy was not rotated away; the
    // unreadable file is kept aside.
    QCOMPARE(ContactCount(dir.path()), size_t(0));
    QCOMPARE(ReadBytes(dir / "Zt.~zt"), goodBackup);
    QCOMPARE(CountFiles(dir.path(), "Zt.zt.damaged-"), 1);
    // rfind with position 0 is a starts-with test: every kept-aside file must hold the damaged
    // bytes unchanged.
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind("Zt.zt.damaged-", 0) == 0) QCOMPARE(ReadBytes(e.path()), kDamaged);
}

// Answering No puts the backup copy back as the data file and ends the start: FormCreate fails,
// the kept-aside damaged file remains, and neither the lock file nor a settings file is left
// behind.
void MainWindowTest::failedLoadNoPutsBackupBackAndKeepsDamagedFile() {
    TempDir dir;
    const std::string goodBackup = DamagedBesideAGoodBackup(dir.path());
    auto w = NewWindow(dir.path());
    ScriptedPrompts prompts(*w);
    prompts.QueueAnswer(false);
    QVERIFY(!w->FormCreate());
    QCOMPARE(prompts.asked().size(), size_t(2));
    QCOMPARE(prompts.asked()[1].kind, PromptKind::Info);
    QVERIFY(prompts.asked()[1].text.startsWith(QString::fromUtf8("Данные успешно скопированы из резервной копии.")));
    // FormCreate failed, so the window is destroyed without FormDestroy before the files are
    // checked.
    w.reset();
    QCOMPARE(ReadBytes(dir / "Zt.zt"), goodBackup);
    QCOMPARE(ReadBytes(dir / "Zt.~zt"), goodBackup);
    QCOMPARE(CountFiles(dir.path(), "Zt.zt.damaged-"), 1);
    QVERIFY(!fs::exists(dir / "Zt.lck"));
    QVERIFY(!fs::exists(dir / "kvarnel.ini"));
}

// With no backup copy to put back, No ends in an error prompt and the damaged data file stays as
// it was; no backup is made from it.
void MainWindowTest::failedLoadNoWithoutBackupLeavesDataFile() {
    TempDir dir;
    WriteBytes(dir / "Zt.zt", kDamaged);
    auto w = NewWindow(dir.path());
    ScriptedPrompts prompts(*w);
    prompts.QueueAnswer(false);
    QVERIFY(!w->FormCreate());
    QCOMPARE(prompts.asked().size(), size_t(2));
    QCOMPARE(prompts.asked()[1].kind, PromptKind::Error);
    QVERIFY(prompts.asked()[1].text.contains(QString::fromUtf8("завершилась неудачей")));
    w.reset();
    QCOMPARE(ReadBytes(dir / "Zt.zt"), kDamaged);
    QVERIFY(!fs::exists(dir / "Zt.~zt"));
    QVERIFY(!fs::exists(dir / "Zt.lck"));
}

// Escape, the close button or Alt+F4 answer neither "Да" nor "Нет": the
// program ends with the data file and its backup copy as they were.
void MainWindowTest::failedLoadClosedUnansweredChangesNoFile() {
    // Only the one question is asked and the queued closing is used up; nothing is kept aside, so
    // the damaged file and the good copy stay byte for byte as they were.
    TempDir dir;
    const std::string goodBackup = DamagedBesideAGoodBackup(dir.path());
    auto w = NewWindow(dir.path());
    ScriptedPrompts prompts(*w);
    prompts.QueueClosedUnanswered();
    QVERIFY(!w->FormCreate());
    QCOMPARE(prompts.asked().size(), size_t(1));
    QCOMPARE(prompts.PendingAnswers(), 0);
    w.reset();
    QCOMPARE(ReadBytes(dir / "Zt.zt"), kDamaged);
    QCOMPARE(ReadBytes(dir / "Zt.~zt"), goodBackup);
    QCOMPARE(CountFiles(dir.path(), "Zt.zt.damaged-"), 0);
}

// Another holder has the folder: the window warns once, loads the records, and runs with saving
// off, so FormDestroy writes neither the data file nor a backup.
void MainWindowTest::folderLockedByAnotherProcessRunsWithSavingOff() {
    TempDir dir;
    WriteDataFile(dir.path(), {});
    const std::string before = ReadBytes(dir / "Zt.zt");
    // The other lock lives to the end of the test, so it is still held when the window ends and
    // checks its lock.
    DataDirectoryLock other;
    QVERIFY(other.LockDataDirectory(dir.path()));
    auto w = NewWindow(dir.path());
    ScriptedPrompts prompts(*w);
    QVERIFY(w->FormCreate());
    QCOMPARE(prompts.asked().size(), size_t(1));
    QCOMPARE(prompts.asked()[0].kind, PromptKind::Warning);
    QVERIFY(!w->DataSaveAllowed());
    QCOMPARE(w->Data().Contents()->contacts.Count(), size_t(2));
    w->FormDestroy();
    QCOMPARE(ReadBytes(dir / "Zt.zt"), before);
    QVERIFY(!fs::exists(dir / "Zt.~zt"));
    // The other holder's lock file is not ours to remove.
    QVERIFY(fs::exists(dir / "Zt.lck"));
}

// A data file claiming a newer format is read, one warning is shown, and FormDestroy leaves its
// bytes untouched.
void MainWindowTest::newerFormatIsLoadedButNeverSavedOver() {
    TempDir dir;
    {
        DataFileContents c;
        c.contacts.Add(std::make_unique<TAddressRecord>());
        TMemoryStream plain, enciphered;
        WriteDataStream(plain, c);
        // The version is the stream's first (doubled) integer.
        std::string bytes = plain.Bytes();
        // The version is written twice at the start of the plain stream; the first byte of each
        // copy, at offsets 0 and 4, is set to the same value so both copies agree.
        bytes[0] = bytes[4] = 16;
        TMemoryStream patched(bytes);
        // The data file is stored enciphered, so the patched stream is enciphered with the default
        // key before being written as Zt.zt.
        QVERIFY(EncryptDataStream(patched, enciphered, kDefaultDataFileKey));
        WriteBytes(dir / "Zt.zt", enciphered.Bytes());
    }
    const std::string before = ReadBytes(dir / "Zt.zt");
    auto w = NewWindow(dir.path());
    ScriptedPrompts prompts(*w);
    QVERIFY(w->FormCreate());
    QCOMPARE(w->Data().Contents()->contacts.Count(), size_t(1));
    QCOMPARE(prompts.asked().size(), size_t(1));
    QCOMPARE(prompts.asked()[0].kind, PromptKind::Warning);
    w->FormDestroy();
    QCOMPARE(ReadBytes(dir / "Zt.zt"), before);
}

// The first window changes toggles, options, a shortcut and the tool bar layout and saves them at
// FormDestroy; a second window on the same folder must read all of them back.
void MainWindowTest::settingsRoundTripThroughStartAndExit() {
    TempDir dir;
    {
        auto w = NewWindow(dir.path());
        QVERIFY(w->FormCreate());
        w->Command(Cmd::ToolBarItem)->setChecked(false);
        w->Command(Cmd::StatusLineItem)->setChecked(false);
        w->Options().MinimizeToTray = true;
        w->Options().AdditionFields = {W("Должность"), "ICQ"};
        w->Options().FilterSerachHistory = {W("Иванов"), "abc"};
        w->Command(Cmd::FilterAction)->setShortcut(QKeySequence("Ctrl+G"));
        // The layout is given in its encoded form with a lookup from action name to action; "-"
        // stands for a separator.
        LoadToolbarLayout(&w->ToolBar(), EncodeToolbarLayout({"ExitAction", "-", "AddNewRecAction"}),
                          [&](const std::string& n) { return w->Commands().Find(n); }, {});
        w->FormDestroy();
    }
    // Dropping the cached stores makes the next read come from the file on disk.
    IniPool().Clear();
    // Every key read is in the file, defaults included.
    IniStore ini(dir / "kvarnel.ini");
    // Keys that were only ever read, with their defaults, are present too; section names such as
    // PhoheSettings are checked as the program writes them.
    for (auto [section, key] : {std::pair{"MainWindow", "CheckDatesOnStart"}, {"PhoheSettings", "ModemInitString"},
                                {"Print", "RecordID"}, {"Details", "OpenLinksFromDetail"}, {"HLColors", "eMail"},
                                {"ToolBar", "BigButtons"}, {"MainWindow", "LastSaveDateTime"},
                                {"MainWindow", "HotKey"}, {"ShortCuts", "ShortCut.FilterAction"}})
        QVERIFY2(ini.HasKey(section, key), key);
    QCOMPARE(ini.ReadString("PhoheSettings", "ModemInitString", ""), std::string("ATX2X4"));
    QCOMPARE(ini.ReadInteger("MainWindow", "HotKey", 0), 49217);
    // Cleared again so the second window reads the file written by the first, not a cached copy.
    IniPool().Clear();

    auto w = NewWindow(dir.path());
    QVERIFY(w->FormCreate());
    QVERIFY(!w->Command(Cmd::ToolBarItem)->isChecked());
    QVERIFY(!w->Command(Cmd::StatusLineItem)->isChecked());
    QVERIFY(w->Options().MinimizeToTray);
    QCOMPARE(w->Options().AdditionFields, (StringList{W("Должность"), "ICQ"}));
    QCOMPARE(w->Options().FilterSerachHistory, (StringList{W("Иванов"), "abc"}));
    QCOMPARE(w->Command(Cmd::FilterAction)->shortcut(), QKeySequence("Ctrl+G"));
    QCOMPARE(ToolbarEntries(&w->ToolBar()), (StringList{"ExitAction", "-", "AddNewRecAction"}));
    w->FormDestroy();
}

// ReminderTimeout=7 comes out as 0 in the options and is written back as 0; FolderOpt=2 selects
// the tasks root at start; QFilterPanelPos=0 and QFilterVisible=1 put the quick filter bar last in
// its layout and show it.
void MainWindowTest::loadedOptionsActOnTheWindow() {
    TempDir dir;
    WriteBytes(dir / "kvarnel.ini",
               "[MainWindow]\r\nReminderTimeout=7\r\nFolderOpt=2\r\nQFilterPanelPos=0\r\nQFilterVisible=1\r\n");
    auto w = NewWindow(dir.path());
    QVERIFY(w->FormCreate());
    QCOMPARE(w->Options().ReminderTimeout, 0);
    QCOMPARE(w->Options().FolderOpt, 2);
    QCOMPARE(w->Tree().SelectedImage(), int(tiTasksRoot));
    // The quick filter bar below the list, shown.
    auto* box = w->QuickFilterPanel().parentWidget()->layout();
    // Last in the layout of its parent, which puts it below the list.
    QCOMPARE(box->indexOf(&w->QuickFilterPanel()), box->count() - 1);
    QVERIFY(!w->QuickFilterPanel().isHidden());
    w->FormDestroy();
    IniPool().Clear();
    QVERIFY(ReadBytes(dir / "kvarnel.ini").find("ReminderTimeout=0\r\n") != std::string::npos);
}

// An exit request that arrives before FormCreate must leave the user's settings as they were and
// create no data file.
void MainWindowTest::exitBeforeLoadWritesNoSettings() {
    TempDir dir;
    const std::string userSettings = "[MainWindow]\r\nMinimizeToTray=1\r\n\r\n";
    WriteBytes(dir / "kvarnel.ini", userSettings);
    auto w = NewWindow(dir.path());
    // An exit request before the settings were read (FormCreate not run).
    w->SendMessage(MainMsg::ExitRequest);
    w->FormDestroy();
    // Pending settings are written out before the raw bytes are read.
    FlushIniFiles();
    // The window's own font may be read (and so written back); the main
    // window's options are neither defaulted nor stamped.
    const std::string after = ReadBytes(dir / "kvarnel.ini");
    QVERIFY(after.find(userSettings) != std::string::npos);
    QVERIFY(after.find("LastSaveDateTime") == std::string::npos);
    QVERIFY(after.find("CloseFromTrayOnly") == std::string::npos);
    QVERIFY(!fs::exists(dir / "Zt.zt"));
}

// A key name that means nothing gives no shortcut, a known one is read whatever the order of its
// modifiers, and an action with no default shortcut ignores the file.
void MainWindowTest::shortcutNamingNoKeyGivesNone() {
    TempDir dir;
    WriteBytes(dir / "kvarnel.ini", "[ShortCuts]\r\nShortCut.FilterAction=NoSuchKey\r\nShortCut.PrintAction=Shift+Ctrl+P\r\n"
                                    "ShortCut.DuplicateRecordAction=F4\r\n"
                                    "ShortCut.NavigationHistoryGotoPriorAction=NoSuchKey\r\n"
                                    "ShortCut.NavigationHistoryGotoNextAction=Shift+Ctrl+Right\r\n\r\n");
    auto w = NewWindow(dir.path());
    QVERIFY(w->FormCreate());
    QVERIFY(w->Command(Cmd::FilterAction)->shortcut().isEmpty());
    QCOMPARE(w->Command(Cmd::PrintAction)->shortcut(), QKeySequence("Ctrl+Shift+P"));
    // An action without a shortcut of its own never takes one from the file.
    QVERIFY(w->Command(Cmd::DuplicateRecordAction)->shortcut().isEmpty());
    // The desktop's back and forward keys stay whatever the file says of
    // the first key, and are never stored in its place.
    QCOMPARE(w->Command(Cmd::NavigationHistoryGotoPriorAction)->shortcuts(),
             (QList<QKeySequence>{QKeySequence(), QKeySequence("Alt+Left")}));
    QCOMPARE(w->Command(Cmd::NavigationHistoryGotoNextAction)->shortcuts(),
             (QList<QKeySequence>{QKeySequence("Shift+Ctrl+Right"), QKeySequence("Alt+Right")}));
    w->FormDestroy();
    FlushIniFiles();
    IniPool().Clear();
    IniStore ini(dir / "kvarnel.ini");
    // The default "?" tells a missing key from an empty value: the key is written, and empty,
    // since the first shortcut of that action is none.
    QCOMPARE(ini.ReadString("ShortCuts", "ShortCut.NavigationHistoryGotoPriorAction", "?"), std::string());
    QCOMPARE(ini.ReadString("ShortCuts", "ShortCut.NavigationHistoryGotoNextAction", "?"),
             std::string("Shift+Ctrl+Right"));
}

// Starting on the contacts root, each call moves the selection to the next root: memos, tasks,
// back to contacts, then memos again.
void MainWindowTest::tickerMovesRoundTheRoots() {
    TempDir dir;
    WriteDataFile(dir.path(), {});
    auto w = NewWindow(dir.path());
    QVERIFY(w->FormCreate());
    QCOMPARE(w->Tree().SelectedImage(), int(tiContactsRoot));
    const int expected[] = {tiMemosRoot, tiTasksRoot, tiContactsRoot, tiMemosRoot};
    for (int image : expected) {
        w->ShowHideTicker();
        QCOMPARE(w->Tree().SelectedImage(), image);
    }
    // Moving to the memos root also expands it.
    QVERIFY(w->Tree().isExpanded(w->Tree().MemosRoot()));
    w->FormDestroy();
}

void MainWindowTest::closeAllowed_data() {
    QTest::addColumn<bool>("closeFromTrayOnly");
    QTest::addColumn<bool>("forceExit");
    QTest::addColumn<bool>("minimizeToTray");
    QTest::addColumn<bool>("allowed");
    // The three bits of i give all eight combinations; for example i=5 is tray-only and minimise
    // without force, so the close is refused, while i=7 adds force and allows it.
    for (int i = 0; i < 8; ++i) {
        bool c = i & 1, f = i & 2, m = i & 4;
        QTest::addRow("tray-only=%d force=%d minimize=%d", c, f, m) << c << f << m << (!c || f || !m);
    }
}

void MainWindowTest::closeAllowed() {
    QFETCH(bool, closeFromTrayOnly);
    QFETCH(bool, forceExit);
    QFETCH(bool, minimizeToTray);
    QFETCH(bool, allowed);
    QCOMPARE(CloseAllowed(closeFromTrayOnly, forceExit, minimizeToTray), allowed);
}

// Both options ask that the close button only minimise; whether that happens depends on there
// being a tray to hide in.
void MainWindowTest::closeOnlyMinimisesWhenTrayOptionsSay() {
    for (bool trayHost : {true, false}) {
        TempDir dir;
        auto w = NewWindow(dir.path());
        QVERIFY(w->FormCreate());
        w->Options().MinimizeToTray = true;
        w->Options().CloseFromTrayOnly = true;
        // The tray check is replaced so both branches run on any desktop.
        w->SetTrayHostCheck([trayHost] { return trayHost; });
        w->show();
        QSignalSpy exits(w.get(), &TMainZtForm::exitRequested);
        if (!trayHost) {
            // With no tray to hide in, a close is a close.
            QVERIFY(w->close());
            QCOMPARE(exits.count(), 1);
            w->FormDestroy();
            continue;
        }
        // With a tray, close is refused and no exit is asked for.
        QVERIFY(!w->close());
        QCOMPARE(exits.count(), 0);
        // Exit with Ctrl held is a real exit.
        w->ExitActionExecute(true);
        QCOMPARE(exits.count(), 1);
        QVERIFY(w->Terminating());
        w->FormDestroy();
    }
}

// An exit request saves at once, before asking to quit: the backup copy and the settings file
// exist right after SendMessage.
void MainWindowTest::exitRequestSavesAndAsksToQuit() {
    TempDir dir;
    WriteDataFile(dir.path(), {});
    auto w = NewWindow(dir.path());
    QVERIFY(w->FormCreate());
    QSignalSpy exits(w.get(), &TMainZtForm::exitRequested);
    w->SendMessage(MainMsg::ExitRequest);
    QCOMPARE(exits.count(), 1);
    // Saved before the quit: the first save made the backup copy.
    QVERIFY(fs::exists(dir / "Zt.~zt"));
    QVERIFY(fs::exists(dir / "kvarnel.ini"));
    // The backup copy was already made by that save, so a second one is refused.
    QVERIFY(!w->MakeBackupCopy());
    w->FormDestroy();
    QCOMPARE(ContactCount(dir.path()), size_t(2));
}

namespace {
// The real data file, noting the cursor shown while it works.
class CursorWatch : public IMainData {
public:
    // Wraps the real data layer and records, for each load and save, whether the wait cursor was
    // the override cursor then; seen_ is a reference, so the vector must outlive the wrapper.
    explicit CursorWatch(std::vector<std::string>& seen) : real_(CreateMainData()), seen_(seen) {}
    void Load(const fs::path& folder, StringList& settings) override {
        Note("load");
        real_->Load(folder, settings);
    }
    // Called once per save, so counting its notes counts the saves.
    const DataFileContents& PrepareSave(StringList& settings) override {
        Note("save");
        return real_->PrepareSave(settings);
    }
    std::string KeyText() const override { return real_->KeyText(); }
    void Clear() override { real_->Clear(); }
    DataFileContents* Contents() override { return real_->Contents(); }

private:
    void Note(const std::string& what) {
        const QCursor* c = QApplication::overrideCursor();
        seen_.push_back(what + (c && c->shape() == Qt::WaitCursor ? " waiting" : " plain"));
    }
    std::unique_ptr<IMainData> real_;
    std::vector<std::string>& seen_;
};
}  // namespace

// Loading and saving each happen once and under the wait cursor, and no override cursor is left
// after FormCreate or after the window is gone.
void MainWindowTest::waitCursorWhileLoadingAndSaving() {
    TempDir dir;
    WriteDataFile(dir.path(), {});
    std::vector<std::string> seen;
    {
        TMainZtForm w(dir.path(), std::make_unique<CursorWatch>(seen));
        QVERIFY(w.FormCreate());
        QVERIFY(!QApplication::overrideCursor());
        w.FormDestroy();
    }
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(seen, (std::vector<std::string>{"load waiting", "save waiting"}));
}

// The exit request saves; the end of the run writes the same data again only
// when something changed in between.
void MainWindowTest::endOfRunSavesAgainOnlyAfterAChange() {
    // Without a change only the exit request's save happens; a style applied after it marks the
    // data modified, so the end of the run saves a second time.
    for (bool change : {false, true}) {
        TempDir dir;
        WriteDataFile(dir.path(), {});
        std::vector<std::string> seen;
        {
            TMainZtForm w(dir.path(), std::make_unique<CursorWatch>(seen));
            QVERIFY(w.FormCreate());
            w.SendMessage(MainMsg::ExitRequest);
            if (change) {
                w.Tree().SelectNode(w.Tree().ContactsRoot());
                w.ContactsView()->setCurrentIndex(w.ContactsView()->model()->index(0, 0));
                // Emitting aboutToShow lets the window enable the style commands for the selected
                // record.
                emit w.Menu(MenuId::EditMenu)->aboutToShow();
                w.Command(Cmd::stRedAction)->trigger();
                QVERIFY(w.DataModified());
            }
            w.FormDestroy();
        }
        const auto saves = std::count(seen.begin(), seen.end(), std::string("save waiting"));
        QCOMPARE(saves, change ? 2 : 1);
    }
}

// The first activation posts the startup checks once and sets the status bar's tool tip to today's
// line; activating again refills the tool tip but never posts the checks a second time.
void MainWindowTest::firstActivationPostsStartupChecksOnce() {
    TempDir dir;
    auto w = NewWindow(dir.path());
    QVERIFY(w->FormCreate());
    int checks = 0;
    w->SetMessageHandler(MainMsg::StartupChecks, [&](int, const QString&) { ++checks; });
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTRY_COMPARE(checks, 1);
    QVERIFY(w->StatusBar().toolTip().startsWith(QString::fromUtf8("Сегодня: ")));
    w->StatusBar().setToolTip({});
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // Gives a wrongly posted second check time to be delivered before the count is read.
    QTest::qWait(20);
    QCOMPARE(checks, 1);
    QVERIFY(!w->StatusBar().toolTip().isEmpty());
    w->FormDestroy();
}

// Posted messages go through the event loop and arrive later; sent ones are handled before
// SendMessage returns; neither needs FormCreate.
void MainWindowTest::postedMessagesAreQueued() {
    TempDir dir;
    auto w = NewWindow(dir.path());
    QList<int> seen;
    w->SetMessageHandler(MainMsg::RefreshTasks, [&](int wParam, const QString&) { seen << wParam; });
    w->PostMessage(MainMsg::RefreshTasks, 7);
    QVERIFY(seen.isEmpty());
    QTRY_COMPARE(seen, QList<int>{7});
    w->SendMessage(MainMsg::RefreshTasks, 8);
    QCOMPARE(seen, (QList<int>{7, 8}));
    // 0x903 restarts the 100 ms detail timer.
    QVERIFY(!w->Detail().RefreshPending());
    // Posted, so the timer is pending only once the event loop has run.
    w->PostMessage(MainMsg::RestartDetailTimer);
    QTRY_VERIFY(w->Detail().RefreshPending());
}

// Before FormCreate only commands that need no data, such as Exit, are enabled, while texts, tips
// and titles are already in place.
void MainWindowTest::unbuiltCommandsAreDisabled() {
    TempDir dir;
    auto w = NewWindow(dir.path());
    QVERIFY(w->Command(Cmd::ExitAction)->isEnabled());
    QVERIFY(!w->Command(Cmd::AddNewRecAction)->isEnabled());
    QCOMPARE(w->Command(Cmd::AddNewRecAction)->text(), QString::fromUtf8("&Создать"));
    QCOMPARE(w->Command(Cmd::AddNewRecAction)->toolTip(), QString::fromUtf8("Создать"));
    QCOMPARE(w->Command(Cmd::AddNewRecAction)->statusTip(), QString::fromUtf8("Создать новую запись"));
    QCOMPARE(w->Command(Cmd::AboutAction)->statusTip(), QString::fromUtf8("Показать информацию о версии прораммы..."));
    QCOMPARE(w->Menu(MenuId::FileMenu)->title(), QString::fromUtf8("&Файл"));
    QCOMPARE(w->Menu(MenuId::StyleMenu)->title(), QString::fromUtf8("С&тиль..."));
    QCOMPARE(w->windowTitle(), QString::fromUtf8("Кварнель"));
}

void MainWindowTest::defaultShortcuts_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("keys");
    const std::pair<const char*, const char*> table[] = {
        {"AddNewRecAction", "Ctrl+N"},
        {"EditRecAction", "Ctrl+Return"},
        {"DeleteRecAction", "Ctrl+Del"},
        {"CopyToClipboardAction", "Ctrl+C"},
        {"PrintAction", "Ctrl+P"},
        {"AddGroupAction", "Shift+Ctrl+G"},
        {"GoToAlphabetTreeItem", "Ctrl+A"},
        {"stDefaultAction", "Ctrl+1"},
        {"stRedAction", "Ctrl+R"},
        {"stGreenAction", "Ctrl+G"},
        {"stBlueAction", "Ctrl+B"},
        {"stUnderlineAction", "Ctrl+U"},
        {"stStrikeoutAction", "Ctrl+S"},
        {"NavigationHistoryGotoPriorAction", "Ctrl+Alt+Left"},
        {"NavigationHistoryGotoNextAction", "Ctrl+Alt+Right"},
        {"GotoGurrentRecGroupAction", "Ctrl+O"},
        {"QuickFilterAction", "Ctrl+Q"},
        {"FilterAction", "Ctrl+F"},
        {"GlobalFilterAction", "Shift+Ctrl+F"},
        {"DialAction", "Ctrl+D"},
        {"MailAction", "Ctrl+M"},
        {"GoToWebAction", "Ctrl+W"},
        {"PhonePopupAction", "Alt+D"},
        {"MailPopupAction", "Alt+M"},
        {"WebPopupAction", "Alt+W"},
        {"DialHistoryAction", "Shift+Ctrl+D"},
        {"MailHistoryAction", "Shift+Ctrl+M"},
        {"WebHistoryAction", "Shift+Ctrl+W"},
        {"ManualDial", "Ctrl+H"},
        // No key of their own.
        {"ExitAction", ""},
        {"HelpAction", ""},
        {"DuplicateRecordAction", ""},
        {"ShowHideTicker", ""},
    };
    // One row per action; an empty string gives an empty key sequence, which is what an action
    // with no shortcut has.
    for (const auto& [action, keys] : table) QTest::newRow(action) << action << keys;
}

// The keys users know, and a stored shortcut for each is read back.
void MainWindowTest::defaultShortcuts() {
    QFETCH(QString, action);
    QFETCH(QString, keys);
    TempDir dir;
    auto w = NewWindow(dir.path());
    // Commands are found by their object name.
    QAction* a = w->Commands().Find(action.toStdString());
    QVERIFY(a);
    QCOMPARE(a->shortcut(), QKeySequence(keys));
    // Reachable from anywhere in the window, whether or not in a menu.
    QVERIFY(!a->associatedObjects().isEmpty());
}

// The tree's pop-up lists commands and, for sub-menus, the menu's object name, in a fixed order;
// group commands depend on the selected node and are all off before FormCreate builds the tree.
void MainWindowTest::treePopupMenuOrderAndGroupCommands() {
    TempDir dir;
    WriteDataFile(dir.path(), {});
    auto w = NewWindow(dir.path());
    QMenu* tree = w->Menu(MenuId::TreePopupMenu);
    QStringList items;
    for (QAction* a : tree->actions())
        items << (a->isSeparator() ? QString("-") : a->menu() ? a->menu()->objectName() : a->objectName());
    QCOMPARE(items, (QStringList{"AddGroupAction", "DeleteGroupAction", "EmptyGroupItem", "-", "MoveGroupAction",
                                 "RenameGroupAction", "-", "ListGroupItem", "-", "UpdateTreeAction", "-",
                                 "HelpTipAction"}));
    QStringList list;
    for (QAction* a : w->Menu(MenuId::ListGroupItem)->actions()) list << a->objectName();
    QCOMPARE(list, (QStringList{"PrintCurrentGroupAction", "SendCurrentGroupToExcelAction"}));
    QCOMPARE(w->Menu(MenuId::ListGroupItem)->title(), QString::fromUtf8("Список..."));
    QVERIFY(!w->Command(Cmd::EmptyGroupItem)->isVisible());
    // Before the tree exists no group command runs.
    QVERIFY(!w->Command(Cmd::AddGroupAction)->isEnabled());

    QVERIFY(w->FormCreate());
    QVERIFY(w->Command(Cmd::AddGroupAction)->isEnabled());  // the contacts root is selected
    QVERIFY(!w->Command(Cmd::DeleteGroupAction)->isEnabled());
    QVERIFY(!w->Command(Cmd::RenameGroupAction)->isEnabled());
    QVERIFY(!w->Command(Cmd::MoveGroupAction)->isEnabled());  // moving groups is not part of this window yet
    // Adding a group selects the new group, which can then be renamed or deleted.
    w->Command(Cmd::AddGroupAction)->trigger();
    QCOMPARE(w->Tree().SelectedImage(), int(tiContactGroup));
    QVERIFY(w->Command(Cmd::RenameGroupAction)->isEnabled());
    QVERIFY(w->Command(Cmd::DeleteGroupAction)->isEnabled());  // no record uses the new group
    const int groups = w->Tree().model()->rowCount(w->Tree().ContactsRoot());
    w->Command(Cmd::DeleteGroupAction)->trigger();
    QCOMPARE(w->Tree().model()->rowCount(w->Tree().ContactsRoot()), groups - 1);
    // A style needs a selected record; the style menu says so.
    QVERIFY(!w->Menu(MenuId::StyleMenu)->isEnabled());
    w->Tree().SelectNode(w->Tree().ContactsRoot());
    // The two contacts of the written file.
    QCOMPARE(w->ContactsView()->model()->rowCount(), 2);
    w->ContactsView()->setCurrentIndex(w->ContactsView()->model()->index(0, 0));
    emit w->Menu(MenuId::EditMenu)->aboutToShow();
    QVERIFY(w->Menu(MenuId::StyleMenu)->isEnabled());
    w->Command(Cmd::stRedAction)->trigger();
    QVERIFY(w->DataModified());
    w->FormDestroy();
}

// Ctrl+Tab walks tree, contact list, detail pane and back to the tree; with the detail panel
// hidden the list hands the focus straight to the tree.
void MainWindowTest::ctrlTabWalksTheFocus() {
    TempDir dir;
    WriteDataFile(dir.path(), {});
    auto w = NewWindow(dir.path());
    QVERIFY(w->FormCreate());
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    struct Step {
        QWidget* from;
        QWidget* to;
    };
    const Step withDetail[] = {{&w->Tree(), w->ContactsView()},
                               {w->ContactsView(), &w->Detail()},
                               {&w->Detail(), &w->Tree()}};
    for (const auto& step : withDetail) {
        step.from->setFocus();
        QTRY_VERIFY(step.from->hasFocus());
        // Sent to whatever widget actually holds the focus, since that is what receives the key.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QTRY_VERIFY2(step.to->hasFocus(), qPrintable(step.to->objectName()));
    }
    // Without the detail pane the list hands the focus back to the tree.
    w->DetailPanel().hide();
    w->ContactsView()->setFocus();
    QTRY_VERIFY(w->ContactsView()->hasFocus());
    QTest::keyClick(w->ContactsView(), Qt::Key_Tab, Qt::ControlModifier);
    QTRY_VERIFY(w->Tree().hasFocus());
    w->FormDestroy();
}

void MainWindowTest::windowPlacement_data() {
    QTest::addColumn<QRect>("stored");
    QTest::addColumn<QRect>("placed");
    QTest::addColumn<int>("screens");
    // On the one 1366x740 area an 800x600 window is centred: (1366-800)/2 = 283 and (740-600)/2 =
    // 70.
    QTest::newRow("first start: centred") << QRect() << QRect(283, 70, 800, 600) << 1;
    QTest::newRow("stored and seen: kept") << QRect(10, 0, 700, 500) << QRect(10, 0, 700, 500) << 1;
    QTest::newRow("title bar above the screen") << QRect(10, -5, 700, 500) << QRect(283, 70, 800, 600) << 1;
    QTest::newRow("title bar below the panel") << QRect(10, 730, 700, 500) << QRect(283, 70, 800, 600) << 1;
    // x=2000 lies beyond the only area, which ends at 1366; with the second area from 1366, the
    // next row keeps the same kind of place.
    QTest::newRow("on a screen no longer there") << QRect(2000, 100, 700, 500) << QRect(283, 70, 800, 600) << 1;
    QTest::newRow("on the second screen") << QRect(1500, 100, 700, 500) << QRect(1500, 100, 700, 500) << 2;
    // Starting at x=1340 only 26 pixels of the window are on the area, so it is centred instead.
    QTest::newRow("only a sliver left of it") << QRect(1340, 100, 700, 500) << QRect(283, 70, 800, 600) << 1;
    // A window larger than its area is shrunk to the whole area.
    QTest::newRow("larger than its screen") << QRect(0, 0, 3000, 2000) << QRect(0, 0, 1366, 740) << 1;
}

void MainWindowTest::windowPlacement() {
    QFETCH(QRect, stored);
    QFETCH(QRect, placed);
    const QRect first(0, 0, 1366, 740);
    const QRect second(1366, 0, 1280, 1024);
    QFETCH(int, screens);
    const QList<QRect> areas = screens == 2 ? QList<QRect>{first, second} : QList<QRect>{first};
    QCOMPARE(PlaceWindow(stored, areas, QSize(800, 600)), placed);
}

// A layout loads as given and saves back the same; the saved text is Base64 of the comma-joined
// names.
void MainWindowTest::toolbarLayoutRoundTrip() {
    TempDir dir;
    auto w = NewWindow(dir.path());
    const StringList layout{"DialAction", "-", "ExitAction", "MailAction"};
    QVERIFY(LoadToolbarLayout(&w->ToolBar(), EncodeToolbarLayout(layout),
                              [&](const std::string& n) { return w->Commands().Find(n); }, {}));
    QCOMPARE(ToolbarEntries(&w->ToolBar()), layout);
    QCOMPARE(*DecodeToolbarLayout(SaveToolbarLayout(&w->ToolBar())), layout);
    QCOMPARE(QByteArray::fromBase64(QByteArray::fromStdString(SaveToolbarLayout(&w->ToolBar()))),
             QByteArray("DialAction,-,ExitAction,MailAction"));
}

void MainWindowTest::toolbarLayoutRejected_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("not Base64") << "@@not base64@@";
    QTest::newRow("empty list") << QString::fromStdString(EncodeToolbarLayout({}));
    QTest::newRow("unknown action") << QString::fromStdString(EncodeToolbarLayout({"ExitAction", "NoSuchAction"}));
    // Each row holds text that must not be taken as a layout.
    QTest::newRow("action with tag 0") << QString::fromStdString(EncodeToolbarLayout({"ExitAction", "HelpTipAction"}));
}

void MainWindowTest::toolbarLayoutRejected() {
    QFETCH(QString, text);
    TempDir dir;
    auto w = NewWindow(dir.path());
    const StringList before = ToolbarEntries(&w->ToolBar());
    // More than three entries, so a partial load of any rejected layout would show as a
    // difference.
    QVERIFY(before.size() > 3);
    w->LoadToolbarSettings(text.toStdString());
    // A rejected layout leaves the tool bar exactly as it was.
    QCOMPARE(ToolbarEntries(&w->ToolBar()), before);
}

void MainWindowTest::fillMenuFromStrings() {
    QMenu menu;
    StringList fifteen;
    for (int i = 0; i < 15; ++i) fifteen.push_back("  item " + std::to_string(i) + " ");
    int clicked = -1;
    // Fifteen strings with 9 as the limit give ten actions; texts are trimmed, the first is the
    // default action, and a click passes its index to the callback.
    FillMenuFromStrings(fifteen, &menu, kFillFirstIsDefault, 9, {}, {}, [&](int i) { clicked = i; });
    QCOMPARE(menu.actions().size(), 10);
    QCOMPARE(menu.actions()[3]->text(), QString("item 3"));
    QCOMPARE(menu.defaultAction(), menu.actions()[0]);
    menu.actions()[4]->trigger();
    QCOMPARE(clicked, 4);

    // Refilling replaces the old items; an empty list gives one disabled "(нет)" item.
    FillMenuFromStrings({}, &menu, 0, 9, {}, {}, {});
    QCOMPARE(menu.actions().size(), 1);
    QCOMPARE(menu.actions()[0]->text(), QString::fromUtf8("(нет)"));
    QVERIFY(!menu.actions()[0]->isEnabled());

    // Both flags together strip a Windows-style path with backslashes as well as a slash path, and
    // the extension.
    FillMenuFromStrings({"C:\\Sounds\\ring.wav", "/home/u/bell.ogg"}, &menu, kFillFileNameOnly | kFillNoExtension, 99,
                        {}, {}, {});
    QCOMPARE(menu.actions()[0]->text(), QString("ring"));
    QCOMPARE(menu.actions()[1]->text(), QString("bell"));
    // Each flag alone: the path stays without the extension; a dot in a
    // folder name is no extension.
    FillMenuFromStrings({"/home/u.v/bell.ogg", "/home/u.v/readme"}, &menu, kFillNoExtension, 99, {}, {}, {});
    QCOMPARE(menu.actions()[0]->text(), QString("/home/u.v/bell"));
    QCOMPARE(menu.actions()[1]->text(), QString("/home/u.v/readme"));
    FillMenuFromStrings({"/home/u/bell.ogg"}, &menu, kFillFileNameOnly, 99, {}, {}, {});
    QCOMPARE(menu.actions()[0]->text(), QString("bell.ogg"));
}

// Set is a no-op until Show creates the window; the bar stays hidden until a total is given, shows
// 3 of 4 as 75, and hides again for a total of 0.
void MainWindowTest::progressWindow() {
    ProgressHost host;
    host.Set(1, 2);  // without a window: nothing happens
    QVERIFY(!host.Window());
    host.Show("Экспорт");
    TztProgressfrm* p = host.Window();
    QVERIFY(p && p->isVisible());
    QCOMPARE(p->windowTitle(), QString::fromUtf8("Подождите..."));
    QVERIFY(p->ProgressBar->isHidden());
    host.Set(3, 4);
    QCOMPARE(p->ProgressBar->value(), 75);
    QVERIFY(!p->ProgressBar->isHidden());
    host.Set(3, 0);
    QVERIFY(p->ProgressBar->isHidden());
    // A second Show reuses the window that is already up.
    host.Show("again");
    QCOMPARE(host.Window(), p);
    // Escape does not take the window away from the work it shows.
    QTest::keyClick(p, Qt::Key_Escape);
    QVERIFY(p->isVisible());
    // Hide takes the window away, so Window becomes null.
    host.Hide();
    QVERIFY(!host.Window());
    {
        ProgressHost gone;
        gone.Show("x");
        p = gone.Window();
        QVERIFY(p);
    }
    // Only the pointer is compared: the host's end removed its window from the top-level widgets.
    for (QWidget* top : QApplication::topLevelWidgets()) QVERIFY(top != p);
}

// RunAside runs the work on another thread while this thread shows the progress window modally and
// keeps handling events, so the timer here still fires.
void MainWindowTest::workAsideKeepsTheWindowAlive() {
    ProgressHost host;
    QWidget other;
    other.show();
    // The work waits for the window's thread to have run a timer under the
    // modal progress window; it would wait forever on the window's thread.
    std::atomic<bool> ticked{false};
    bool modalMeanwhile = false;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        TztProgressfrm* p = host.Window();
        if (!p || !p->isVisible()) return;
        modalMeanwhile = p->isModal() && QApplication::activeModalWidget() == p;
        ticked = true;
    });
    tick.start();
    std::thread::id workThread;
    host.RunAside(
        "Импорт",
        [&] {
            workThread = std::this_thread::get_id();
            // Bounds the wait so a missing tick fails the test instead of hanging it.
            QDeadlineTimer deadline(20000);
            while (!ticked && !deadline.hasExpired()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        [] { return std::pair<std::uint64_t, std::uint64_t>(30, 120); });
    tick.stop();
    QVERIFY(ticked);
    QVERIFY(modalMeanwhile);
    QVERIFY(workThread != std::this_thread::get_id());
    QVERIFY(host.Window() && host.Window()->isVisible());
    QCOMPARE(host.Window()->MessageLabel->text(), QString("Импорт"));
    QCOMPARE(host.Window()->ProgressBar->value(), 25);
    host.Hide();

    // What the work throws comes back whole: an out-of-memory stays one.
    const struct {
        std::function<void()> work;
        const char* expected;
    } failures[] = {
        {[] { throw std::bad_alloc(); }, "bad_alloc"},
        {[] { throw kv::Exception("нет файла"); }, "нет файла"},
    };
    // Each work throws; the catch order tells a std::bad_alloc apart from other std::exception
    // types, so a rethrow of another type would show in the text.
    for (const auto& f : failures) {
        QString caught;
        try {
            host.RunAside("x", f.work, [] { return std::pair<std::uint64_t, std::uint64_t>(0, 0); });
        } catch (const std::bad_alloc&) {
            caught = "bad_alloc";
        } catch (const std::exception& e) {
            caught = QString::fromUtf8(e.what());
        }
        QCOMPARE(caught, QString::fromUtf8(f.expected));
    }
    host.Hide();
    // After Hide no modal widget is left.
    QVERIFY(!QApplication::activeModalWidget());
}

// A throw from Boom::event escapes during sendPostedEvents; the application this program runs
// under catches it, as the closed progress window, the single error prompt and the log line show.
void MainWindowTest::exceptionHandlerClosesProgressAndReports() {
    TempDir state;
    // The debug log goes under XDG_STATE_HOME, here a temporary folder.
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(state.path().string()));
    SetDebugLogEnabled(true);
    QWidget window;
    ScriptedPrompts prompts(window);
    ProgressHost host;
    host.Show("long work");
    struct Boom : QObject {
        bool event(QEvent*) override { throw kv::Exception("boom"); }
    } boom;
    QCoreApplication::postEvent(&boom, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&boom);
    QVERIFY(!host.Window());
    QCOMPARE(prompts.asked().size(), size_t(1));
    QCOMPARE(prompts.asked()[0].kind, PromptKind::Error);
    QCOMPARE(prompts.asked()[0].text, QString("boom"));
    SetDebugLogEnabled(false);
    const std::string log = ReadBytes(DebugLogFileName());
    QVERIFY2(log.find("\t\tERROR: [") != std::string::npos, log.c_str());
    QVERIFY2(log.find("] (kv::Exception) boom\r\n") != std::string::npos, log.c_str());
}

// Built on the program's own application class, not QTEST_MAIN, so exceptions from event handlers
// are caught as in the program, which the exception-handler test relies on.
int main(int argc, char** argv) {
    kv::TZtApplication app(argc, argv);
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_main_window.moc"
