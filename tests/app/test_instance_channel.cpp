// The single-instance channel in-process: the lock, requests waiting for the
// window, the order of answer and action.
#include <QLocalSocket>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <future>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <fcntl.h>
#include <unistd.h>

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
    void senderSayingMoreThanOneRequestIsDropped_data();
    void senderSayingMoreThanOneRequestIsDropped();
    void endsWithARequestWaitingAndItsSenderConnected_data();
    void endsWithARequestWaitingAndItsSenderConnected();
    void listensAgainAfterRunningOutOfDescriptors();
    void answeredExitWaitsForTheProcessToEnd_data();
    void answeredExitWaitsForTheProcessToEnd();
    void privateFolderWithoutRuntimeDir();

private:
    QString SocketPath() const { return QString::fromStdString((runtime_->path() / "kvarnel.sock").string()); }
    std::unique_ptr<kvtest::TempDir> runtime_;
};

namespace {
std::future<InstanceChannel::SendResult> SendAsync(InstanceRequest r, int timeoutMs = 10000) {
    return std::async(std::launch::async, [r, timeoutMs] { return InstanceChannel::Send(r, timeoutMs); });
}
// While it lives, every descriptor below a low limit is in use.
class DescriptorsUsedUp {
public:
    DescriptorsUsedUp() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit low = saved_;
        low.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 1024);
        ::setrlimit(RLIMIT_NOFILE, &low);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken_.push_back(fd);
        full_ = errno == EMFILE;
    }
    ~DescriptorsUsedUp() {
        for (int fd : taken_) ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }
    bool Full() const { return full_; }

private:
    rlimit saved_{};
    std::vector<int> taken_;
    bool full_ = false;
};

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
// SHOW are answered at once and carried out when the window is up, unless
// the copy ends first.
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
    QVERIFY(WaitFor(find, 10000));
    QCOMPARE(find.get(), InstanceChannel::SendResult::Delivered);
    QCOMPARE(first.Waiting(), size_t(1));
    auto exit = SendAsync(InstanceRequest::Exit, 30000);
    QVERIFY(WaitFor(exit, 10000));
    QCOMPARE(exit.get(), InstanceChannel::SendResult::Delivered);
    QCOMPARE(seen, QList<InstanceRequest>{InstanceRequest::Exit});
    QCOMPARE(first.Waiting(), size_t(0));

    // Not ending: the window, once up, serves what waited.
    InstanceChannel again;
    first.Release();
    QVERIFY(again.TryBecomeFirst());
    QVERIFY(again.Listen());
    seen.clear();
    again.SetHandler([&](InstanceRequest r) { seen << r; }, InstanceChannel::Serving::ExitOnly);
    find = SendAsync(InstanceRequest::Find, 30000);
    QVERIFY(WaitFor(find, 10000));
    QCOMPARE(find.get(), InstanceChannel::SendResult::Delivered);
    QCOMPARE(again.Waiting(), size_t(1));
    QVERIFY(seen.isEmpty());
    again.ServeAll();
    QCOMPARE(seen, QList<InstanceRequest>{InstanceRequest::Find});
}

void InstanceChannelTest::waitingRequestGoesWithItsSender_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QList<InstanceRequest>>("served");
    QTest::newRow("show, answered") << QByteArray("SHOW\n")
                                    << QList<InstanceRequest>{InstanceRequest::Show, InstanceRequest::Find};
    QTest::newRow("exit, unanswered") << QByteArray("EXIT\n") << QList<InstanceRequest>{InstanceRequest::Find};
}

// An EXIT waiting for the handler whose sender hangs up is dropped with its
// socket: nobody is left to be told the outcome.  A SHOW was answered on
// receipt and is carried out all the same.  The requests after them are
// served as usual.
void InstanceChannelTest::waitingRequestGoesWithItsSender() {
    QFETCH(QByteArray, line);
    QFETCH(QList<InstanceRequest>, served);
    InstanceChannel first;
    QVERIFY(first.TryBecomeFirst());
    QVERIFY(first.Listen());
    {
        QLocalSocket gone;
        gone.connectToServer(SocketPath());
        QVERIFY(gone.waitForConnected(2000));
        gone.write(line);
        QVERIFY(gone.waitForBytesWritten(2000));
        QTRY_COMPARE(first.Waiting(), size_t(1));
    }
    QTRY_COMPARE(first.Waiting(), size_t(served.size() - 1));
    auto find = SendAsync(InstanceRequest::Find);
    QTRY_COMPARE(first.Waiting(), size_t(served.size()));
    QList<InstanceRequest> seen;
    first.SetHandler([&](InstanceRequest r) { seen << r; });
    QVERIFY(WaitFor(find, 5000));
    QCOMPARE(find.get(), InstanceChannel::SendResult::Delivered);
    QCOMPARE(seen, served);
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
    raw.connectToServer(SocketPath());
    QVERIFY(raw.waitForConnected(2000));
    raw.write("DELETE EVERYTHING\n");
    raw.flush();
    QTRY_COMPARE(raw.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(handled, 0);
}

void InstanceChannelTest::senderSayingMoreThanOneRequestIsDropped_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("no line end") << QByteArray(4 << 20, 'S');
    QTest::newRow("more after the request") << QByteArray("EXIT\n") + QByteArray(4 << 20, 'S');
}

// A request is one short line: a sender that goes on is cut off rather than
// kept in memory, and what it asked is not carried out.
void InstanceChannelTest::senderSayingMoreThanOneRequestIsDropped() {
    QFETCH(QByteArray, bytes);
    InstanceChannel first;
    QVERIFY(first.TryBecomeFirst());
    QVERIFY(first.Listen());
    QLocalSocket raw;
    raw.connectToServer(SocketPath());
    QVERIFY(raw.waitForConnected(2000));
    raw.write(bytes);
    QTRY_COMPARE_WITH_TIMEOUT(raw.state(), QLocalSocket::UnconnectedState, 20000);
    QTRY_COMPARE(first.Waiting(), size_t(0));
    int handled = 0;
    first.SetHandler([&](InstanceRequest) { ++handled; });
    QCoreApplication::processEvents();
    QCOMPARE(handled, 0);
}

void InstanceChannelTest::endsWithARequestWaitingAndItsSenderConnected_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("exit") << QByteArray("EXIT\n");
    QTest::newRow("show") << QByteArray("SHOW\n");
}

// The program may end while a request waits for its window (a question of
// the start is answered so that the run ends): the senders still connected
// are cut off and nothing of the channel is touched after it is gone.
void InstanceChannelTest::endsWithARequestWaitingAndItsSenderConnected() {
    QFETCH(QByteArray, line);
    QLocalSocket sender;
    {
        InstanceChannel first;
        QVERIFY(first.TryBecomeFirst());
        QVERIFY(first.Listen());
        sender.connectToServer(SocketPath());
        QVERIFY(sender.waitForConnected(2000));
        sender.write(line);
        QVERIFY(sender.waitForBytesWritten(2000));
        QTRY_COMPARE(first.Waiting(), size_t(1));
    }
    QTRY_COMPARE(sender.state(), QLocalSocket::UnconnectedState);
}

// When a connection comes while no descriptor is left to accept it with,
// the toolkit closes the listening socket: the copy listens again once it
// can, and later starts reach it.
void InstanceChannelTest::listensAgainAfterRunningOutOfDescriptors() {
    InstanceChannel first;
    QVERIFY(first.TryBecomeFirst());
    QVERIFY(first.Listen());
    QList<InstanceRequest> seen;
    first.SetHandler([&](InstanceRequest r) { seen << r; });

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(SocketPath());
    QVERIFY(size_t(path.size()) < sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int early = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(early >= 0);
    {
        DescriptorsUsedUp usedUp;
        QVERIFY(usedUp.Full());
        QCOMPARE(::connect(early, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        QTRY_VERIFY(!QFile::exists(SocketPath()));
    }
    ::close(early);
    auto show = std::async(std::launch::async, [] { return InstanceChannel::Send(InstanceRequest::Show, 10000); });
    QVERIFY(WaitFor(show, 30000));
    QCOMPARE(show.get(), InstanceChannel::SendResult::Delivered);
    QTRY_COMPARE(seen, QList<InstanceRequest>{InstanceRequest::Show});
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
