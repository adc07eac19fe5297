#include "platform/process_spawn.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kv {

namespace {

// The encoded program path and argument vector, alive while the spawn runs.
class ArgumentVector {
public:
    ArgumentVector(const QByteArray& path, const QStringList& arguments) {
        texts_.push_back(path.toStdString());
        for (const QString& a : arguments) texts_.push_back(QFile::encodeName(a).toStdString());
        for (std::string& t : texts_) pointers_.push_back(t.data());
        pointers_.push_back(nullptr);
    }
    char* const* Get() { return pointers_.data(); }

private:
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;
};

// The resolved path, or empty with errno set.
QByteArray ResolvedPath(const QString& program) {
    if (program.isEmpty()) {
        errno = ENOENT;
        return {};
    }
    const QString path = program.contains('/') ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty()) errno = ENOENT;
    return QFile::encodeName(path);
}

// What the child is started with: its own session, no blocked signals, every
// signal at its default (one we ignore, such as SIGPIPE, would stay ignored
// across the exec otherwise), and no descriptor of ours above the standard
// three.
class SpawnSetup {
public:
    explicit SpawnSetup(const QString& workingDirectory) {
        posix_spawnattr_init(&attr_);
        posix_spawn_file_actions_init(&actions_);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        sigdelset(&all, SIGKILL);
        sigdelset(&all, SIGSTOP);
        posix_spawnattr_setsigmask(&attr_, &none);
        posix_spawnattr_setsigdefault(&attr_, &all);
        posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        if (!workingDirectory.isEmpty()) {
            dir_ = QFile::encodeName(workingDirectory);
            posix_spawn_file_actions_addchdir_np(&actions_, dir_.constData());
        }
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attr_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t& Actions() { return actions_; }

    // The child's pid, or -1 with errno set.
    pid_t Spawn(const QByteArray& path, const QStringList& arguments) {
        posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
        ArgumentVector argv(path, arguments);
        pid_t pid = -1;
        const int error = posix_spawn(&pid, path.constData(), &actions_, &attr_, argv.Get(), environ);
        if (error != 0) {
            errno = error;
            return -1;
        }
        return pid;
    }

private:
    posix_spawnattr_t attr_;
    posix_spawn_file_actions_t actions_;
    QByteArray dir_;
};

int WaitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

}  // namespace

bool SpawnDetached(const QString& program, const QStringList& arguments, const QString& workingDirectory) {
    const QByteArray path = ResolvedPath(program);
    if (path.isEmpty()) return false;
    SpawnSetup setup(workingDirectory);
    const pid_t pid = setup.Spawn(path, arguments);
    if (pid < 0) return false;
    try {
        std::thread([pid] { WaitFor(pid); }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the program still runs, and its exit status
        // waits as a zombie until we end.
    }
    return true;
}

SpawnedOutput SpawnAndRead(const QString& program, const QStringList& arguments, int timeoutMs) {
    SpawnedOutput result;
    const QByteArray path = ResolvedPath(program);
    if (path.isEmpty()) return result;
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return result;
    SpawnSetup setup({});
    posix_spawn_file_actions_addopen(&setup.Actions(), 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.Actions(), pipeEnds[1], 1);
    const pid_t pid = setup.Spawn(path, arguments);
    ::close(pipeEnds[1]);
    if (pid < 0) {
        ::close(pipeEnds[0]);
        return result;
    }
    QElapsedTimer clock;
    clock.start();
    bool ended = false;
    for (;;) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) break;
        pollfd p{pipeEnds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[4096];
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ended = true;  // every writer closed its end
            break;
        }
        result.output.append(buffer, n);
    }
    ::close(pipeEnds[0]);
    // One that closed its output may still run: it gets what is left of the
    // time to end.
    int status = 0;
    pid_t waited = 0;
    while (ended && clock.elapsed() < timeoutMs) {
        waited = ::waitpid(pid, &status, WNOHANG);
        if (waited == pid || (waited < 0 && errno != EINTR)) break;
        ::usleep(1000);
    }
    if (waited != pid) {
        ::kill(pid, SIGKILL);
        status = WaitFor(pid);
        ended = false;
    }
    result.finished = ended && WIFEXITED(status);
    if (result.finished) result.exitCode = WEXITSTATUS(status);
    return result;
}

}  // namespace kv
