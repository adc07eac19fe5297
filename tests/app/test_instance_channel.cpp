// The single-instance channel in-process: the lock, requests waiting for the
// window, the order of answer and action.
#include <QLocalSocket>
#include <QtTest>
#include <future>
#include <sys/stat.h>

#include "platform/instance_channel.h"
#include "support/temp_dir.h"

using namespace kv;
Q_DECLARE_METATYPE(InstanceChannel::ExitOutcome)
Q_DECLARE_METATYPE(InstanceChannel::SendResult)

class InstanceChannelTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        runtime_ = std::make_unique<kvtest::TempDir>();
        ::chmod(runtime_->path().c_str(), 0700);
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime_->path().string()));
    }
    void oneHolderOfTheLock();
    void requestsWaitUntilTheWindowIsReady();
    void exitIsServedBeforeTheWindowIsReady();
    void waitingRequestGoesWithItsSender_data();
    void waitingRequestGoesWithItsSender();
    void findIsAnsweredBeforeItsDialogCloses();
    void unknownRequestIsDropped();
    void answeredExitWaitsForTheProcessToEnd_data();
    void answeredExitWaitsForTheProcessToEnd();
    void privateFolderWithoutRuntimeDir();

private:
    std::unique_ptr<kvtest::TempDir> runtime_;
};

namespace {
std::future<InstanceChannel::SendResult> SendAsync(InstanceRequest r, int timeoutMs = 10000) {
    return std::async(std::launch::async, [r, timeoutMs] { return InstanceChannel::Send(r, timeoutMs); });
}
bool WaitFor(std::future<InstanceChannel::SendResult>& f, int ms) {
    QElapsedTimer t;
    t.start();
    while (f.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
}  // namespace

void InstanceChannelTest::oneHolderOfTheLock() {
    InstanceChannel first, second;
    QVERIFY(first.TryBecomeFirst());
    QVERIFY(!second.TryBecomeFirst());
}

void InstanceChannelTest::requestsWaitUntilTheWindowIsReady() {
    InstanceChannel first;
    QVERIFY(first.TryBecomeFirst());
    QVERIFY(first.Listen());
    auto exit = SendAsync(InstanceRequest::Exit);
    QVERIFY(!WaitFor(exit, 300));  // no handler yet: no answer
    QList<InstanceRequest> seen;
    first.SetHandler([&](InstanceRequest r) { seen << r; });
    QVERIFY(WaitFor(exit, 5000));
    QCOMPARE(exit.get(), InstanceChannel::SendResult::Delivered);
    QCOMPARE(seen, QList<InstanceRequest>{InstanceRequest::Exit});
}

// While the start still asks its questions an EXIT is carried out; FIND and
// SHOW wait for the window, and a copy that ends turns them away at once.
void InstanceChannelTest::exitIsServedBeforeTheWindowIsReady() {
    InstanceChannel first;
    QVERIFY(first.TryBecomeFirst());
    QVERIFY(first.Listen());
    QList<InstanceRequest> seen;
    first.SetHandler(
        [&](InstanceRequest r) {
            seen << r;
            if (r == InstanceRequest::Exit) first.StopListening();
        },
        InstanceChannel::Serving::ExitOnly);
    auto find = SendAsync(InstanceRequest::Find, 30000);
    QTRY_COMPARE(first.Waiting(), size_t(1));
    auto exit = SendAsync(InstanceRequest::Exit, 30000);
    QVERIFY(WaitFor(exit, 10000));
    QCOMPARE(exit.get(), InstanceChannel::SendResult::Delivered);
    QVERIFY(WaitFor(find, 10000));
    QCOMPARE(find.get(), InstanceChannel::SendResult::Unreachable);
    QCOMPARE(seen, QList<InstanceRequest>{InstanceRequest::Exit});

    // Not ending: the window, once up, serves what waited.
    InstanceChannel again;
    first.Release();
    QVERIFY(again.TryBecomeFirst());
    QVERIFY(again.Listen());
    seen.clear();
    again.SetHandler([&](InstanceRequest r) { seen << r; }, InstanceChannel::Serving::ExitOnly);
    find = SendAsync(InstanceRequest::Find, 30000);
    QTRY_COMPARE(again.Waiting(), size_t(1));
    QVERIFY(seen.isEmpty());
    again.ServeAll();
    QVERIFY(WaitFor(find, 10000));
    QCOMPARE(find.get(), InstanceChannel::SendResult::Delivered);
    QCOMPARE(seen, QList<InstanceRequest>{InstanceRequest::Find});
}

void InstanceChannelTest::waitingRequestGoesWithItsSender_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("show") << QByteArray("SHOW\n");
    QTest::newRow("exit") << QByteArray("EXIT\n");
}

// A request waiting for the handler whose sender hangs up is dropped with
// its socket; the requests after it are served as usual.
void InstanceChannelTest::waitingRequestGoesWithItsSender() {
    QFETCH(QByteArray, line);
    InstanceChannel first;
    QVERIFY(first.TryBecomeFirst());
    QVERIFY(first.Listen());
    {
        QLocalSocket gone;
        gone.connectToServer(QString::fromStdString((runtime_->path() / "kvarnel.sock").string()));
        QVERIFY(gone.waitForConnected(2000));
        gone.write(line);
        QVERIFY(gone.waitForBytesWritten(2000));
        QTRY_COMPARE(first.Waiting(), size_t(1));
    }
    QTRY_COMPARE(first.Waiting(), size_t(0));
    auto find = SendAsync(InstanceRequest::Find);
    QTRY_COMPARE(first.Waiting(), size_t(1));
    QList<InstanceRequest> seen;
    first.SetHandler([&](InstanceRequest r) { seen << r; });
    QVERIFY(WaitFor(find, 5000));
    QCOMPARE(find.get(), InstanceChannel::SendResult::Delivered);
    QCOMPARE(seen, QList<InstanceRequest>{InstanceRequest::Find});
}

void InstanceChannelTest::findIsAnsweredBeforeItsDialogCloses() {
    InstanceChannel first;
    QVERIFY(first.TryBecomeFirst());
    QVERIFY(first.Listen());
    bool answeredWhileOpen = false;
    std::future<InstanceChannel::SendResult> find;
    first.SetHandler([&](InstanceRequest r) {
        if (r != InstanceRequest::Find) return;
        // The search dialog: a loop of its own that the user ends later.
        answeredWhileOpen = WaitFor(find, 5000);
    });
    find = SendAsync(InstanceRequest::Find);
    QTRY_VERIFY(answeredWhileOpen);
    QCOMPARE(find.get(), InstanceChannel::SendResult::Delivered);
}

void InstanceChannelTest::unknownRequestIsDropped() {
    InstanceChannel first;
    QVERIFY(first.TryBecomeFirst());
    QVERIFY(first.Listen());
    int handled = 0;
    first.SetHandler([&](InstanceRequest) { ++handled; });
    QLocalSocket raw;
    raw.connectToServer(QString::fromStdString((runtime_->path() / "kvarnel.sock").string()));
    QVERIFY(raw.waitForConnected(2000));
    raw.write("DELETE EVERYTHING\n");
    raw.flush();
    QTRY_COMPARE(raw.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(handled, 0);
}

void InstanceChannelTest::answeredExitWaitsForTheProcessToEnd_data() {
    QTest::addColumn<InstanceChannel::ExitOutcome>("outcome");
    QTest::addColumn<InstanceChannel::SendResult>("result");
    QTest::addColumn<bool>("waited");
    QTest::newRow("saved") << InstanceChannel::ExitOutcome::Saved << InstanceChannel::SendResult::StillRunning << true;
    QTest::newRow("may not save") << InstanceChannel::ExitOutcome::NotSaved
                                  << InstanceChannel::SendResult::NotSavedStillRunning << true;
    QTest::newRow("user asked") << InstanceChannel::ExitOutcome::NotSavedUserAsked
                                << InstanceChannel::SendResult::NotSaved << false;
}

// A copy that ends after an EXIT, whether it saved or not, keeps the
// connection until its process is gone: this test process goes on, so the
// exit start gives up after its wait, saying the copy is still running.  A
// copy whose user is to decide after a failed save is not waited for.
void InstanceChannelTest::answeredExitWaitsForTheProcessToEnd() {
    QFETCH(InstanceChannel::ExitOutcome, outcome);
    QFETCH(InstanceChannel::SendResult, result);
    QFETCH(bool, waited);
    InstanceChannel first;
    QVERIFY(first.TryBecomeFirst());
    QVERIFY(first.Listen());
    first.SetExitResult([outcome] { return outcome; });
    first.SetHandler([](InstanceRequest) {});
    const int endWaitMs = waited ? 700 : 60000;
    QElapsedTimer took;
    took.start();
    auto exit = std::async(std::launch::async,
                           [endWaitMs] { return InstanceChannel::Send(InstanceRequest::Exit, 5000, endWaitMs); });
    QVERIFY(WaitFor(exit, 30000));
    QCOMPARE(exit.get(), result);
    if (waited) QVERIFY(took.elapsed() >= endWaitMs);
}

void InstanceChannelTest::privateFolderWithoutRuntimeDir() {
    qunsetenv("XDG_RUNTIME_DIR");
    QString error;
    const QString folder = InstanceRuntimeFolder(&error);
    QVERIFY2(!folder.isEmpty(), qPrintable(error));
    struct stat st{};
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0700u);
    QCOMPARE(st.st_uid, ::getuid());
}

QTEST_GUILESS_MAIN(InstanceChannelTest)
#include "test_instance_channel.moc"
