// A second start with "exit" learns whether the running copy could save.
#include <QProcess>
#include <QtTest>
#include <future>
#include <sys/stat.h>

#include "main_fixture.h"
#include "platform/instance_channel.h"
#include "support/temp_dir.h"

using namespace kv;
using namespace kvtest;
namespace fs = std::filesystem;

// Runs an instance channel inside the test and then two real program processes, checking that a
// failed save in the running copy is reported back to the copy that asked it to exit.
class ExitReportTest : public QObject {
    Q_OBJECT
private slots:
    void channelCarriesTheSaveResult();
    void exitReportsARunningCopyThatCouldNotSave();
};

// The first channel listens on this thread while each Send runs on another thread. The exit
// callback reads saved by reference, so each loop pass controls the outcome of the next Exit
// request.
void ExitReportTest::channelCarriesTheSaveResult() {
    TempDir runtime;
    ::chmod(runtime.path().c_str(), 0700);
    // Points the channel at this test's own runtime directory instead of the user's.
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.path().string()));
    InstanceChannel first;
    QVERIFY(first.TryBecomeFirst());
    QVERIFY(first.Listen());
    bool saved = false;
    first.SetExitResult([&] {
        return saved ? InstanceChannel::ExitOutcome::Saved : InstanceChannel::ExitOutcome::NotSavedUserAsked;
    });
    // Requests are ignored here; only the exit outcome is checked.
    first.SetHandler([](InstanceRequest) {});
    for (bool outcome : {false, true}) {
        saved = outcome;
        // Send blocks for up to 10000 ms, so it runs on a separate thread.
        auto exit = std::async(std::launch::async, [] { return InstanceChannel::Send(InstanceRequest::Exit, 10000); });
        // Keeps this thread's events running while Send waits, so the first channel, created here,
        // can take the request and answer.
        while (exit.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Saved maps to Delivered, and NotSavedUserAsked maps to NotSaved.
        QCOMPARE(exit.get(), outcome ? InstanceChannel::SendResult::Delivered : InstanceChannel::SendResult::NotSaved);
    }
}

// The running copy's data file is a link to a folder that is gone, so its
// save fails: "kvarnel -exit" ends with status 1 and says so on stderr.
void ExitReportTest::exitReportsARunningCopyThatCouldNotSave() {
    TempDir dir;
    const fs::path root = dir.path();
    for (const char* sub : {"home", "rt", "state", "data", "wd"}) fs::create_directories(root / sub);
    fs::permissions(root / "rt", fs::perms::owner_all, fs::perm_options::replace);
    // "gone" is never created, so the link dangles and writing through it fails.
    fs::create_symlink(root / "gone" / "Zt.zt", root / "wd" / "Zt.zt");
    // Both processes get the same private home, runtime, state and data directories, so they meet
    // on one socket, and the offscreen platform means no display is needed.
    auto start = [&](const QStringList& args) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", QString::fromStdString((root / "home").string()));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString((root / "rt").string()));
        env.insert("XDG_STATE_HOME", QString::fromStdString((root / "state").string()));
        env.insert("XDG_DATA_HOME", QString::fromStdString((root / "data").string()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p->setProcessEnvironment(env);
        p->start(QString(KV_BINARY_DIR) + "/kvarnel", args);
        return p;
    };
    auto first = start({"-wd", QString::fromStdString((root / "wd").string())});
    // Waits up to 15 s for the socket and the lock file beside the data file, which mark the first
    // copy as running.
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(root / "rt" / "kvarnel.sock") && fs::exists(root / "wd" / "Zt.lck"),
                             15000);
    // "-exit" sends the exit request to the first copy.
    auto second = start({"-exit"});
    QVERIFY(second->waitForFinished(60000));
    QCOMPARE(second->exitCode(), 1);
    QVERIFY2(QString::fromUtf8(second->readAllStandardError())
                 .contains(QString::fromUtf8("не смогла сохранить файл данных")),
             "no message on stderr");
    // The running copy still tells its own user (a box nobody answers here).
    first->kill();
    first->waitForFinished(5000);
}

QTEST_MAIN(ExitReportTest)
#include "test_exit_report.moc"
