// What the main window writes into the data folder when it must not, and
// what it says when the folder cannot be taken or the damaged file kept.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

#include "app/data_password.h"
#include "app/main_data.h"
#include "app/main_window.h"
#include "app/window_feature.h"
#include "command_fixture.h"
#include "dialogs/contact_editor.h"
#include "core/durable_file.h"
#include "core/lock_file.h"
#include "core/settings_pool.h"
#include "core/task_log.h"
#include "main_fixture.h"
#include "support/temp_dir.h"
#include "ui/ask.h"

using namespace kv;
using namespace kvtest;
namespace fs = std::filesystem;

class DataFolderSafetyTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        IniPool().Clear();
        SetLogTasksExecution(false);
    }
    void secondCopyWritesNothingInTheDataFolder();
    void lockFailureOfAnotherKindSaysWhatItIs();
    void runThatMayNotSaveSaysSoAndAsksBeforeDroppingChanges();
    void damagedFileThatCannotBeKeptIsNotEmptied();
    void dataFileLinkIsSavedThrough();
    void upgradedPasswordLeavesNoClearCopyInTheBackup();
};

// A copy that found the folder in use writes neither the data file nor the
// settings nor the task log: the first copy's files stay as they are.
void DataFolderSafetyTest::secondCopyWritesNothingInTheDataFolder() {
    TempDir dir;
    WriteDataFile(dir.path(), {});
    WriteBytes(dir / "kvarnel.ini", "[MainWindow]\r\nToolBar=0\r\n\r\n");
    DataDirectoryLock first;
    QVERIFY(first.LockDataDirectory(dir.path()));
    const auto before = [&] {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(dir.path())) files[e.path().filename()] = ReadBytes(e.path());
        return files;
    };
    const auto atStart = before();
    SetTaskLogFolder(dir.path());
    SetLogTasksExecution(true);
    {
        TMainZtForm w(dir.path(), CreateMainData());
        ScriptedPrompts prompts(w);
        QVERIFY(w.FormCreate());
        QVERIFY(!w.DataSaveAllowed());
        QVERIFY(!WriteTaskLog("task fired"));
        w.FormDestroy();
        FlushIniFiles();
    }
    IniPool().Clear();
    QCOMPARE(before(), atStart);
}

// A folder whose lock file cannot be made is not "used by another copy".
void DataFolderSafetyTest::lockFailureOfAnotherKindSaysWhatItIs() {
    TempDir dir, elsewhere;
    WriteDataFile(dir.path(), {});
    WriteBytes(elsewhere / "precious", "keep me");
    fs::create_symlink(elsewhere / "precious", dir / "Zt.lck");
    TMainZtForm w(dir.path(), CreateMainData());
    ScriptedPrompts prompts(w);
    QVERIFY(w.FormCreate());
    QCOMPARE(prompts.asked().size(), size_t(1));
    QCOMPARE(prompts.asked()[0].kind, PromptKind::Warning);
    QVERIFY2(prompts.asked()[0].text.startsWith(QString::fromUtf8("Невозможно заблокировать каталог данных")),
             qPrintable(prompts.asked()[0].text));
    QVERIFY(!w.DataSaveAllowed());
    w.FormDestroy();
    QCOMPARE(ReadBytes(elsewhere / "precious"), std::string("keep me"));
}

// A run whose folder another copy holds marks its caption, and ending it
// after a new contact asks first: "No" keeps it running.  A run that saves
// neither marks nor asks.
void DataFolderSafetyTest::runThatMayNotSaveSaysSoAndAsksBeforeDroppingChanges() {
    const QString mark = QString::fromUtf8(" [только чтение]");
    for (bool heldByAnother : {true, false}) {
        TempDir dir;
        WriteDataFile(dir.path(), {});
        DataDirectoryLock other;
        if (heldByAnother) QVERIFY(other.LockDataDirectory(dir.path()));
        TMainZtForm w(dir.path(), CreateMainData());
        ScriptedPrompts prompts(w);
        QVERIFY(w.FormCreate());
        QCOMPARE(w.windowTitle().endsWith(mark), heldByAnother);
        QCOMPARE(w.DataSaveAllowed(), !heldByAnother);
        prompts.Clear();
        int ended = 0;
        QObject::connect(&w, &TMainZtForm::exitRequested, [&] { ++ended; });

        WhenModal<TRecordsPropertiesDialog>([](TRecordsPropertiesDialog* d) {
            d->FIOEdit->setText(QString::fromUtf8("Сидоров Павел"));
            d->OKBtn->click();
        });
        QVERIFY(Run(w, Cmd::AddNewRecAction));
        QCOMPARE(w.Data().Contents()->contacts.Count(), size_t(3));
        // The group tree's new caption keeps the mark.
        QCOMPARE(w.windowTitle().endsWith(mark), heldByAnother);
        // The automatic save writes nothing in such a run, and says nothing
        // was saved.
        QLabel* status = w.statusBar()->findChildren<QLabel*>().value(0);
        QVERIFY(status);
        status->clear();
        w.Timers().AutoSave();
        QTRY_VERIFY(!w.DataModified());
        if (heldByAnother) QCOMPARE(status->text().trimmed(), QString());
        else QCOMPARE(status->text(), QString::fromUtf8("Автосохранение завершено."));

        if (heldByAnother) {
            prompts.QueueAnswer(false);
            w.ExitActionExecute(true);
            QCOMPARE(prompts.asked().size(), size_t(1));
            QCOMPARE(prompts.asked()[0].kind, PromptKind::YesNo);
            QVERIFY2(prompts.asked()[0].text.contains(QString::fromUtf8("будут потеряны")),
                     qPrintable(prompts.asked()[0].text));
            QCOMPARE(ended, 0);
            prompts.QueueAnswer(true);
        }
        w.ExitActionExecute(true);
        QCOMPARE(ended, 1);
        QCOMPARE(prompts.asked().size(), size_t(heldByAnother ? 2 : 0));
        QCOMPARE(prompts.Unanswered(), 0);
        w.FormDestroy();
        QCOMPARE(ContactCount(dir.path()), size_t(heldByAnother ? 2 : 3));
    }
}

// "Yes" to the failed-load question would save an empty data set over the
// damaged file: not while its bytes are kept nowhere else.
void DataFolderSafetyTest::damagedFileThatCannotBeKeptIsNotEmptied() {
    TempDir dir;
    const std::string damaged = "this is no data file at all";
    WriteBytes(dir / "Zt.zt", damaged);
    auto w = std::make_unique<TMainZtForm>(dir.path(), CreateMainData());
    ScriptedPrompts prompts(*w);
    prompts.QueueAnswer(true);
    {
        ScopedFileFaults noRoom{{FileStep::Link, EPERM}, {FileStep::Open, ENOSPC, "damaged"}};
        QVERIFY(!w->FormCreate());
        QVERIFY(!w->DataSaveAllowed());
        w.reset();
    }
    QCOMPARE(prompts.asked().size(), size_t(2));
    QCOMPARE(prompts.asked()[1].kind, PromptKind::Error);
    QVERIFY(prompts.asked()[1].text.startsWith(QString::fromUtf8("Поврежденный файл данных не удалось сохранить")));
    QCOMPARE(ReadBytes(dir / "Zt.zt"), damaged);
    QCOMPARE(CountFiles(dir.path(), "Zt.zt.damaged-"), 0);
}

// A user keeping the data in a synchronised folder with a link in the data
// folder: the run saves into the linked file, the link stays, and the backup
// copy is a file of its own.
void DataFolderSafetyTest::dataFileLinkIsSavedThrough() {
    TempDir dir, synced;
    WriteDataFile(synced.path(), {"Custom=kept"});
    const std::string atStart = ReadBytes(synced / "Zt.zt");
    fs::create_symlink(synced / "Zt.zt", dir / "Zt.zt");
    auto w = std::make_unique<TMainZtForm>(dir.path(), CreateMainData());
    ScriptedPrompts prompts(*w);
    QVERIFY(w->FormCreate());
    QVERIFY(w->DataSaveAllowed());
    w->FormDestroy();
    w.reset();
    QVERIFY(prompts.asked().empty());
    QVERIFY(fs::is_symlink(dir / "Zt.zt"));
    QVERIFY(fs::is_regular_file(fs::symlink_status(dir / "Zt.~zt")));
    QCOMPARE(ReadBytes(dir / "Zt.~zt"), atStart);
    DataFileContents saved;
    ReadDataFile(synced.path(), saved);
    QCOMPARE(saved.contacts.Count(), size_t(2));
    QCOMPARE(GetValue(saved.settings, "Custom"), std::string("kept"));
    QVERIFY(!GetValue(saved.settings, "LastSaveDateTime").empty());
}

// The run that replaces a clear password by its hash keeps the file it
// started with as the backup copy: that copy holds the hash too.
void DataFolderSafetyTest::upgradedPasswordLeavesNoClearCopyInTheBackup() {
    TempDir dir;
    WriteDataFile(dir.path(), {"onGuard=1", "PWD=old clear"});
    {
        TMainZtForm w(dir.path(), CreateMainData());
        ScriptedPrompts prompts(w);
        w.SetPasswordAsker([](const PasswordCheck& check, QString& entered) {
            entered = "old clear";
            return check(entered);
        });
        QVERIFY(w.FormCreate());
        w.FormDestroy();
    }
    TempDir copy;
    fs::copy_file(dir / "Zt.~zt", copy / "Zt.zt");
    DataFileContents backup;
    ReadDataFile(copy.path(), backup);
    const std::string pwd = GetValue(backup.settings, "PWD");
    QVERIFY(IsPasswordHash(pwd));
    QVERIFY(DataPasswordMatches(pwd, "old clear"));
    QCOMPARE(backup.contacts.Count(), size_t(2));
}

QTEST_MAIN(DataFolderSafetyTest)
#include "test_data_folder_safety.moc"
