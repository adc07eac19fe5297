#include "platform/instance_channel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {
const char kLockName[] = "kvarnel.lock";
const char kSocketName[] = "kvarnel.sock";
// A request is one short line; a sender that says more is not another copy
// of this program, and what it sends is not kept.
constexpr qint64 kMaxRequestBytes = 64;
// How soon a lost listening socket is made again.
constexpr int kRelistenMs = 1000;

bool PeerIsSameUser(QLocalSocket* socket) {
    ucred cred{};
    socklen_t len = sizeof cred;
    int fd = static_cast<int>(socket->socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::getuid();
}

bool ParseRequest(const QByteArray& line, InstanceRequest& out) {
    const QByteArray t = line.trimmed();
    if (t == "EXIT") out = InstanceRequest::Exit;
    else if (t == "FIND") out = InstanceRequest::Find;
    else if (t == "SHOW") out = InstanceRequest::Show;
    else return false;
    return true;
}

void Answer(QLocalSocket* socket, const char* answer) {
    if (!socket || socket->state() != QLocalSocket::ConnectedState) return;
    socket->write(answer);
    socket->flush();
    socket->waitForBytesWritten(1000);
}
}  // namespace

QByteArray InstanceRequestText(InstanceRequest r) {
    switch (r) {
    case InstanceRequest::Exit: return "EXIT";
    case InstanceRequest::Find: return "FIND";
    case InstanceRequest::Show: return "SHOW";
    }
    return {};
}

QString InstanceRuntimeFolder(QString* error) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && runtime.startsWith('/')) return QString::fromLocal8Bit(runtime);
    // No login session (a CI job as root, a cron start): a folder of our own.
    const QString folder = QDir::tempPath() + QStringLiteral("/kvarnel-%1").arg(::getuid());
    const QByteArray path = QFile::encodeName(folder);
    ::mkdir(path.constData(), 0700);
    struct stat st{};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0) {
        if (error) *error = QStringLiteral("unsafe runtime folder %1").arg(folder);
        return {};
    }
    return folder;
}

InstanceChannel::InstanceChannel(QObject* parent) : QObject(parent) {
    connect(&server_, &QLocalServer::newConnection, this, &InstanceChannel::OnNewConnection);
    relisten_.setInterval(kRelistenMs);
    connect(&relisten_, &QTimer::timeout, this, [this] {
        if (!server_.isListening()) Listen();
    });
}

InstanceChannel::~InstanceChannel() {
    // The senders still connected are cut off with the server; nothing here
    // is left to hear them go.
    for (QLocalSocket* socket : server_.findChildren<QLocalSocket*>()) socket->disconnect(this);
    Release();
}

void InstanceChannel::StopListening() {
    ending_ = true;
    relisten_.stop();
    server_.close();
    // A copy that is ending shows nothing more.
    std::erase_if(pending_, [](const Pending& p) { return p.request != InstanceRequest::Exit; });
}

void InstanceChannel::Release() {
    relisten_.stop();
    server_.close();
    if (lockFd_ >= 0) ::close(lockFd_);  // closing drops the flock
    lockFd_ = -1;
}

bool InstanceChannel::WaitToBecomeFirst(int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (TryBecomeFirst()) return true;
        if (waited.elapsed() >= timeoutMs) return false;
        QThread::msleep(50);
    }
}

bool InstanceChannel::TryBecomeFirst(QString* error) {
    folder_ = InstanceRuntimeFolder(error);
    if (folder_.isEmpty()) return false;
    const QByteArray lockPath = QFile::encodeName(folder_ + '/' + kLockName);
    lockFd_ = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) {
        if (error) *error = QStringLiteral("cannot open %1").arg(QString::fromLocal8Bit(lockPath));
        return false;
    }
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(lockFd_);
        lockFd_ = -1;
        return false;
    }
    return true;
}

bool InstanceChannel::Listen() {
    const QString name = folder_ + '/' + kSocketName;
    // Whatever socket is left there belongs to a copy that no longer holds
    // the lock, so it is dead.
    QLocalServer::removeServer(name);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    const bool listening = server_.listen(name);
    if (!ending_ && !relisten_.isActive()) relisten_.start();
    return listening;
}

void InstanceChannel::SetHandler(Handler handler, Serving serving) {
    handler_ = std::move(handler);
    serving_ = serving;
    Serve();
}

void InstanceChannel::ServeAll() {
    serving_ = Serving::All;
    Serve();
}

void InstanceChannel::SetExitResult(std::function<ExitOutcome()> outcome) { exitOutcome_ = std::move(outcome); }

void InstanceChannel::Forget(const QLocalSocket* socket) {
    std::erase_if(pending_, [socket](const Pending& p) { return p.socket == socket; });
}

void InstanceChannel::OnNewConnection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        if (!PeerIsSameUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // An EXIT still waiting goes with its sender: nobody is left to
        // answer, and the socket is freed.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { Forget(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        socket->setReadBufferSize(kMaxRequestBytes);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, received = false]() mutable {
            // One request a connection, and nothing after it.
            if (received || (!socket->canReadLine() && socket->bytesAvailable() >= kMaxRequestBytes)) {
                socket->abort();
                return;
            }
            if (!socket->canReadLine()) return;
            InstanceRequest request;
            if (!ParseRequest(socket->readLine(kMaxRequestBytes), request) || socket->bytesAvailable() > 0) {
                socket->abort();
                return;
            }
            received = true;
            if (request != InstanceRequest::Exit) {
                // Answered at once, even while the start still asks its
                // questions: the start that asked has nothing to wait for,
                // and the request is carried out once the window is up.
                if (ending_) {
                    socket->abort();
                    return;
                }
                Answer(socket, "OK\n");
                pending_.push_back({nullptr, request});
            } else {
                pending_.push_back({socket, request});
            }
            // Served from the event loop, not from inside the socket's own
            // signal: what a request opens (a search dialog) runs a loop of
            // its own, in which the socket may go when its sender hangs up.
            QMetaObject::invokeMethod(this, &InstanceChannel::Serve, Qt::QueuedConnection);
        });
    }
}

void InstanceChannel::Serve() {
    while (handler_) {
        // The handler may run a loop of its own (a search dialog), in which
        // requests come and go: the list is looked at afresh each time.
        const auto next = std::find_if(pending_.begin(), pending_.end(), [this](const Pending& p) {
            return serving_ == Serving::All || p.request == InstanceRequest::Exit;
        });
        if (next == pending_.end()) return;
        const Pending p = *next;
        pending_.erase(next);
        if (p.request != InstanceRequest::Exit) {
            // Answered on receipt: what it opens (a search dialog) may stay
            // on screen for long.
            if (!ending_) handler_(p.request);
            continue;
        }
        const QPointer<QLocalSocket>& socket = p.socket;
        if (!socket) continue;
        // EXIT is answered once the save is done.
        handler_(p.request);
        const ExitOutcome outcome = exitOutcome_ ? exitOutcome_() : ExitOutcome::Saved;
        Answer(socket, outcome == ExitOutcome::Saved ? "OK\n" : "NOT SAVED\n");
        if (!socket) continue;
        if (outcome == ExitOutcome::NotSavedUserAsked) {
            // This copy stays until its user has decided: the start that
            // asked has its answer and need not wait for that.
            socket->disconnectFromServer();
            continue;
        }
        // The start that asked waits for this connection to close.  Our own
        // socket object goes with the channel, before the last settings are
        // written, so a copy of its descriptor keeps the connection open
        // until the kernel closes it as the process ends.
        const int held = ::fcntl(static_cast<int>(socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
        if (held >= 0) heldUntilProcessEnd_.push_back(held);
    }
}

InstanceChannel::SendResult InstanceChannel::Send(InstanceRequest request, int replyTimeoutMs, int endTimeoutMs) {
    const QString folder = InstanceRuntimeFolder();
    if (folder.isEmpty()) return SendResult::Unreachable;
    // The first copy may hold the lock a moment before it listens.
    QLocalSocket socket;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        socket.connectToServer(folder + '/' + kSocketName);
        if (socket.waitForConnected(500)) break;
        if (waited.elapsed() > 3000) return SendResult::Unreachable;
        QThread::msleep(100);
    }
    socket.write(InstanceRequestText(request) + '\n');
    if (!socket.waitForBytesWritten(2000)) return SendResult::Unreachable;
    QElapsedTimer replyWait;
    replyWait.start();
    while (!socket.canReadLine()) {
        int left = replyTimeoutMs - static_cast<int>(replyWait.elapsed());
        if (left <= 0 || !socket.waitForReadyRead(left)) return SendResult::Unreachable;
    }
    const QByteArray answer = socket.readLine().trimmed();
    const bool saved = answer == "OK";
    if (!saved && answer != "NOT SAVED") return SendResult::Unreachable;
    const SendResult told = saved ? SendResult::Delivered : SendResult::NotSaved;
    if (request != InstanceRequest::Exit || endTimeoutMs <= 0) return told;
    // A copy that ends closes nothing itself: the end of its process does.
    QElapsedTimer endWait;
    endWait.start();
    while (socket.state() != QLocalSocket::UnconnectedState) {
        const int left = endTimeoutMs - static_cast<int>(endWait.elapsed());
        if (left <= 0) return saved ? SendResult::StillRunning : SendResult::NotSavedStillRunning;
        socket.waitForDisconnected(left);
    }
    return told;
}

}  // namespace kv
