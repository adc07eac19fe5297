// The single-instance channel in-process: the lock, requests waiting for the
// window, the order of answer and action.
#include <QLocalSocket>
#include <QtTest>
#include <future>
#include <sys/stat.h>

#include "platform/instance_channel.h"
#include "support/temp_dir.h"

using namespace kv;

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
    void findIsAnsweredBeforeItsDialogCloses();
    void unknownRequestIsDropped();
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

// The copy that saved keeps the connection until its process is gone: this
// test process goes on, so the exit start gives up after its wait, saying
// the copy is still running; a failed save is answered at once.
void InstanceChannelTest::answeredExitWaitsForTheProcessToEnd() {
    InstanceChannel first;
    QVERIFY(first.TryBecomeFirst());
    QVERIFY(first.Listen());
    bool saved = true;
    first.SetExitResult([&] { return saved; });
    first.SetHandler([](InstanceRequest) {});
    QElapsedTimer took;
    took.start();
    auto exit = std::async(std::launch::async, [] { return InstanceChannel::Send(InstanceRequest::Exit, 5000, 700); });
    QVERIFY(WaitFor(exit, 5000));
    QCOMPARE(exit.get(), InstanceChannel::SendResult::StillRunning);
    QVERIFY(took.elapsed() >= 700);
    first.Release();  // the lock goes; the answered connection stays with the process
    saved = false;
    InstanceChannel again;
    QVERIFY(again.TryBecomeFirst());
    QVERIFY(again.Listen());
    again.SetExitResult([&] { return saved; });
    again.SetHandler([](InstanceRequest) {});
    exit = std::async(std::launch::async, [] { return InstanceChannel::Send(InstanceRequest::Exit, 5000, 60000); });
    QVERIFY(WaitFor(exit, 3000));
    QCOMPARE(exit.get(), InstanceChannel::SendResult::NotSaved);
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
