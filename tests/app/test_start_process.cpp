// The real program as a process: first start, the single instance and the
// hand-over of a second start's request, the files left on disk.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <thread>

#include <QProcess>
#include <QtTest>

#include "app/data_password.h"
#include "main_fixture.h"
#include "support/owned_process.h"
#include "support/temp_dir.h"
#include "testdata/datagen.h"

using namespace kv;
using namespace kvtest;
namespace fs = std::filesystem;

namespace {

using Proc = kvtest::OwnedProcess;

// One user's world: HOME, XDG folders and a runtime folder of its own.
class Sandbox {
public:
    Sandbox() {
        for (const char* sub : {"home", "rt", "rt-other", "state", "data", "wd"}) fs::create_directories(root_ / sub);
        for (const char* rt : {"rt", "rt-other"})
            fs::permissions(root_ / rt, fs::perms::owner_all, fs::perm_options::replace);
    }
    fs::path operator/(const std::string& sub) const { return root_ / sub; }
    fs::path Wd() const { return root_ / "wd"; }
    fs::path DebugLog() const { return root_ / "state" / "kvarnel" / "kvarnel.dlog"; }

    // `runtime` "rt-other" stands for another login of the same user.
    std::unique_ptr<Proc> Start(const QStringList& args, const std::string& runtime = "rt",
                                QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel) const {
        auto p = std::make_unique<Proc>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", Q(root_ / "home"));
        env.insert("XDG_RUNTIME_DIR", Q(root_ / runtime));
        env.insert("XDG_STATE_HOME", Q(root_ / "state"));
        env.insert("XDG_DATA_HOME", Q(root_ / "data"));
        env.insert("XDG_CONFIG_HOME", Q(root_ / "home" / ".config"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(channels);
        p->start(QString(KV_BINARY_DIR) + "/kvarnel", args);
        return p;
    }
    // Runs a second start to its end; its exit code, and in *said what it
    // wrote to standard error.
    int Run(const QStringList& args, QString* said = nullptr) const {
        auto p = Start(args, "rt", said ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
        if (!p->waitForFinished(60000)) return -1;
        if (said) *said = QString::fromUtf8(p->readAllStandardError());
        return p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -2;
    }
    // The first copy is ready once it listens.
    bool WaitUntilListening(const std::string& runtime = "rt") const {
        for (int i = 0; i < 300; ++i) {
            if (fs::exists(root_ / runtime / "kvarnel.sock") && LogHas("START")) return true;
            QTest::qWait(50);
        }
        return false;
    }
    bool LogHas(const std::string& text) const { return ReadBytes(DebugLog()).find(text) != std::string::npos; }

    static QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

private:
    TempDir dir_;
    fs::path root_ = dir_.path();
};

// Gone, or a zombie that has closed every file and waits for its parent.
bool ProcessEnded(qint64 pid) {
    const std::string stat = ReadBytes("/proc/" + std::to_string(pid) + "/stat");
    if (stat.empty()) return true;
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() &&
           (stat[close + 2] == 'Z' || stat[close + 2] == 'X');
}

}  // namespace

class StartProcessTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartCreatesItsFilesInTheXdgFolder();
    void secondStartWithExitMakesFirstSaveAndQuit();
    void findAndPlainSecondStartsArriveAtTheFirst();
    void exitWithNoneRunningEndsAtOnce();
    void startRightAfterExitTakesOverFromTheEndingCopy();
    void exitToACopyThatAnswersNoMore_data();
    void exitToACopyThatAnswersNoMore();
    void exitReturnsOnlyOnceTheRunningCopyHasEnded();
    void exitEndsACopyStillAskingAtItsStart_data();
    void exitEndsACopyStillAskingAtItsStart();
    void passwordFromStandardInput();
    void nothingWrittenWhileThePasswordIsAsked();
};

void StartProcessTest::firstStartCreatesItsFilesInTheXdgFolder() {
    Sandbox box;
    auto first = box.Start({"-debug"});
    QVERIFY(box.WaitUntilListening());
    const fs::path data = box / "data" / "kvarnel";
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(data / "Zt.lck"), 15000);
    QCOMPARE(box.Run({"-exit"}), 0);
    QVERIFY(first->waitForFinished(30000));
    QCOMPARE(first->exitCode(), 0);
    QVERIFY(fs::exists(data / "Zt.zt"));
    QVERIFY(fs::exists(data / "kvarnel.ini"));
    QVERIFY(!fs::exists(data / "Zt.lck"));
    QCOMPARE(ContactCount(data), size_t(0));
    QVERIFY(box.LogHas("REQUEST: EXIT"));
    QVERIFY(box.LogHas("STOP: "));
}

void StartProcessTest::secondStartWithExitMakesFirstSaveAndQuit() {
    Sandbox box;
    WriteDataFile(box.Wd(), {"Custom=kept"});
    const std::string original = ReadBytes(box.Wd() / "Zt.zt");
    auto first = box.Start({"-wd", Sandbox::Q(box.Wd()), "-debug"});
    QVERIFY(box.WaitUntilListening());
    QVERIFY(!fs::exists(box.Wd() / "Zt.~zt"));
    QCOMPARE(box.Run({"-EXIT", "-find"}), 0);
    // The second start came back only after the first had saved.
    QCOMPARE(ReadBytes(box.Wd() / "Zt.~zt"), original);
    QVERIFY(!box.LogHas("REQUEST: FIND"));
    QVERIFY(first->waitForFinished(30000));
    DataFileContents saved;
    ReadDataFile(box.Wd(), saved);
    QCOMPARE(saved.contacts.Count(), size_t(2));
    QCOMPARE(saved.contacts[0]->fio, W("Иванов Иван"));
    QCOMPARE(saved.contacts[1]->phones, (StringList{"+7 495 123-45-67\t" + W("рабочий")}));
    QCOMPARE(GetValue(saved.settings, "Custom"), std::string("kept"));
    QVERIFY(!fs::exists(box.Wd() / "Zt.lck"));
}

void StartProcessTest::findAndPlainSecondStartsArriveAtTheFirst() {
    Sandbox box;
    auto first = box.Start({"-wd", Sandbox::Q(box.Wd()), "-debug"});
    QVERIFY(box.WaitUntilListening());
    // FIND and SHOW are answered on receipt and acted on right after.
    QCOMPARE(box.Run({"/find"}), 0);
    QTRY_VERIFY(box.LogHas("REQUEST: FIND"));
    QCOMPARE(box.Run({}), 0);
    QTRY_VERIFY(box.LogHas("REQUEST: SHOW"));
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(box.Run({"-exit"}), 0);
    QVERIFY(first->waitForFinished(30000));
}

// A start made while the copy asked to exit is still ending (its lists are
// large) waits for it and becomes the running copy, instead of calling it
// already running.
void StartProcessTest::startRightAfterExitTakesOverFromTheEndingCopy() {
    Sandbox box;
    {
        DataFileContents data;
        kvtestdata::DataGenerator().Fill(data, 20000);
        bool backup = false;
        SaveDataFile(box.Wd(), kDefaultDataFileKey, data, backup);
    }
    auto first = box.Start({"-wd", Sandbox::Q(box.Wd()), "-debug"});
    QVERIFY(box.WaitUntilListening());
    QCOMPARE(box.Run({"-exit"}), 0);
    auto second = box.Start({"-wd", Sandbox::Q(box.Wd()), "-debug"});
    QVERIFY(first->waitForFinished(30000));
    QCOMPARE(first->exitCode(), 0);
    // The second copy runs and answers: its own exit ends it.
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(box.Wd() / "Zt.lck"), 20000);
    QCOMPARE(second->state(), QProcess::Running);
    QCOMPARE(box.Run({"-exit"}), 0);
    QVERIFY(second->waitForFinished(30000));
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(ContactCount(box.Wd()), size_t(20000));
}

void StartProcessTest::exitWithNoneRunningEndsAtOnce() {
    Sandbox box;
    QCOMPARE(box.Run({"-exit", "-wd", Sandbox::Q(box.Wd())}), 0);
    QVERIFY(fs::is_empty(box.Wd()));
    QVERIFY(!fs::exists(box / "data" / "kvarnel"));
}

void StartProcessTest::exitToACopyThatAnswersNoMore_data() {
    QTest::addColumn<bool>("letsGo");
    QTest::newRow("ends during the wait") << true;
    QTest::newRow("still there") << false;
}

// A copy that holds the instance lock but answers nothing (one ending its
// run, or one whose user is asked whether to try a failed save again): the
// exit start waits for it to let go, and says so when it does not.
void StartProcessTest::exitToACopyThatAnswersNoMore() {
    QFETCH(bool, letsGo);
    Sandbox box;
    int fd = ::open((box / "rt" / "kvarnel.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0);
    std::thread ending;
    if (letsGo) ending = std::thread([fd] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ::close(fd);
    });
    QString said;
    const int status = box.Run({"-exit", "-wd", Sandbox::Q(box.Wd())}, &said);
    if (ending.joinable()) ending.join();
    else ::close(fd);
    if (letsGo) {
        QCOMPARE(status, 0);
        QCOMPARE(said, QString());
    } else {
        QCOMPARE(status, 1);
        QVERIFY2(said.contains(QString::fromUtf8("не отвечает и не завершила работу")), qPrintable(said));
    }
    QVERIFY(fs::is_empty(box.Wd()));
}

// "kvarnel -exit && cp -a DATA BACKUP" must copy finished files: when the
// exit start returns, the running copy has ended, its settings file is
// written whole (a large one, of an earlier run, takes a while) and the data
// folder is let go.
void StartProcessTest::exitReturnsOnlyOnceTheRunningCopyHasEnded() {
    std::string earlier = "[Earlier Run]\r\n";
    for (int i = 0; i < 40000; ++i)
        earlier += "Key" + std::to_string(i) + "=" + std::string(40, static_cast<char>('a' + i % 26)) + "\r\n";
    for (int round = 0; round < 3; ++round) {
        Sandbox box;
        WriteDataFile(box.Wd(), {});
        WriteBytes(box.Wd() / "kvarnel.ini", earlier);
        auto first = box.Start({"-wd", Sandbox::Q(box.Wd()), "-debug"});
        QVERIFY(box.WaitUntilListening());
        const qint64 pid = first->processId();
        QCOMPARE(box.Run({"-exit"}), 0);
        QVERIFY2(ProcessEnded(pid), "the running copy was still there when -exit returned");
        QVERIFY(!fs::exists(box.Wd() / "Zt.lck"));
        const std::string ini = ReadBytes(box.Wd() / "kvarnel.ini");
        QVERIFY(ini.find("Key39999=" + std::string(40, static_cast<char>('a' + 39999 % 26))) != std::string::npos);
        // Written by this run at its very end only.
        QVERIFY(ini.find("HotKey=") != std::string::npos);
        QVERIFY(first->waitForFinished(30000));
        QCOMPARE(first->exitCode(), 0);
    }
}

void StartProcessTest::exitEndsACopyStillAskingAtItsStart_data() {
    QTest::addColumn<QString>("question");
    QTest::newRow("folder held by another login's copy") << "held";
    QTest::newRow("damaged data file") << "damaged";
    QTest::newRow("password") << "password";
    QTest::newRow("data folder of the command line missing") << "missing folder";
}

// A copy whose start-up question nobody answers has accepted nothing it
// could save: "-exit" ends it within seconds, as it ends a running copy (the
// same status, nothing said), and the data folder stays as it was.  A find
// meanwhile is answered at once, to be carried out once the window is up.
void StartProcessTest::exitEndsACopyStillAskingAtItsStart() {
    QFETCH(QString, question);
    Sandbox box;
    const QString wd = Sandbox::Q(box.Wd());
    const QString askingWd = question == "missing folder" ? Sandbox::Q(box / "missing") : wd;
    std::unique_ptr<Proc> holder;
    if (question == "held") {
        WriteDataFile(box.Wd(), {});
        holder = box.Start({"-wd", wd, "-debug"}, "rt-other");
        QVERIFY(box.WaitUntilListening("rt-other"));
        QTRY_VERIFY_WITH_TIMEOUT(fs::exists(box.Wd() / "Zt.lck"), 15000);
    } else if (question == "damaged") {
        // "No" would put this backup copy back over the damaged file.
        WriteDataFile(box.Wd(), {}, kBackupFileName);
        WriteBytes(box.Wd() / kDataFileName, "not a data file");
    } else {
        WriteDataFile(box.Wd(), {"onGuard=1", "PWD=" + HashDataPassword("s3cret")});
    }
    const std::string data = ReadBytes(box.Wd() / kDataFileName);
    const std::string backup = ReadBytes(box.Wd() / kBackupFileName);

    auto asking = box.Start({"-wd", askingWd, "-debug"});
    QVERIFY(box.WaitUntilListening());
    if (question == "damaged") QTRY_VERIFY_WITH_TIMEOUT(box.LogHas("LOAD: "), 15000);
    if (question == "password") QTRY_VERIFY_WITH_TIMEOUT(fs::exists(box.Wd() / "Zt.lck"), 15000);
    const qint64 pid = asking->processId();
    QString said;
    QCOMPARE(box.Run({"-find"}, &said), 0);
    QCOMPARE(said, QString());
    QCOMPARE(box.Run({"-wd", wd, "-exit"}, &said), 0);
    QVERIFY2(ProcessEnded(pid), "the asking copy was still there when -exit returned");
    QCOMPARE(said, QString());
    QVERIFY(asking->waitForFinished(10000));
    QCOMPARE(asking->exitCode(), 0);
    QVERIFY(box.LogHas("REQUEST: EXIT"));
    QVERIFY(!box.LogHas("REQUEST: FIND"));
    QVERIFY(!fs::exists(box / "data" / "kvarnel" / kDataFileName));

    QCOMPARE(ReadBytes(box.Wd() / kDataFileName), data);
    QCOMPARE(ReadBytes(box.Wd() / kBackupFileName), backup);
    if (holder) {
        // The other login's copy keeps the folder.
        QCOMPARE(holder->state(), QProcess::Running);
        QVERIFY(fs::exists(box.Wd() / "Zt.lck"));
    } else {
        QVERIFY(!fs::exists(box.Wd() / "kvarnel.ini"));
        QVERIFY(!fs::exists(box.Wd() / "Zt.lck"));
    }
}

void StartProcessTest::passwordFromStandardInput() {
    Sandbox box;
    WriteDataFile(box.Wd(), {"onGuard=1", "PWD=" + HashDataPassword("s3cret")});
    auto first = box.Start({"-wd", Sandbox::Q(box.Wd()), "-password", "-", "-debug"});
    first->write("s3cret\n");
    first->closeWriteChannel();
    QVERIFY(box.WaitUntilListening());
    // Loaded and past the prompt: the settings were read and saving is on.
    QCOMPARE(box.Run({"-exit"}), 0);
    QVERIFY(first->waitForFinished(30000));
    QVERIFY(fs::exists(box.Wd() / "Zt.~zt"));
    QVERIFY(fs::exists(box.Wd() / "kvarnel.ini"));
    QCOMPARE(ContactCount(box.Wd()), size_t(2));
}

// The prompt may stay open longer than the settings' delayed write: the
// values read so far must still not reach the disk before the password passed.
void StartProcessTest::nothingWrittenWhileThePasswordIsAsked() {
    Sandbox box;
    WriteDataFile(box.Wd(), {"onGuard=1", "PWD=" + HashDataPassword("s3cret")});
    const std::string original = ReadBytes(box.Wd() / "Zt.zt");
    auto first = box.Start({"-wd", Sandbox::Q(box.Wd()), "-debug"});
    QVERIFY(box.WaitUntilListening());
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(box.Wd() / "Zt.lck"), 10000);
    QTest::qWait(6500);  // past the 5-second delay of settings writes
    QCOMPARE(first->state(), QProcess::Running);
    QVERIFY(!fs::exists(box.Wd() / "kvarnel.ini"));
    QVERIFY(!fs::exists(box.Wd() / "Zt.~zt"));
    QCOMPARE(ReadBytes(box.Wd() / "Zt.zt"), original);
}

QTEST_MAIN(StartProcessTest)
#include "test_start_process.moc"
