#include "platform/process_spawn.h"

#include <QFile>
#include <QObject>
#include <QStandardPaths>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <future>
#include <memory>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/syscall.h>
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

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A descriptor that is readable once the process has ended; -1 where the
// kernel has none to give.
int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));  // close-on-exec by default
#else
    (void)pid;
    return -1;
#endif
}

// Whether a descriptor this high leaves too few below the limit: the last
// quarter of them is left to the rest of the program (descriptors are
// handed out lowest first, so the number tells how many are in use).
bool DescriptorsShort(int fd) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
    return rlim_t(fd) >= limit.rlim_cur - limit.rlim_cur / 4;
}

// One program the reaper watches.  With `done` set its output is read, and
// it is ended with its process group once `deadline` passes.
struct Child {
    pid_t pid = -1;
    int pidFd = -1;
    int outFd = -1;  // our end of its standard output; -1 when none or at its end
    int64_t started = 0;
    int64_t deadline = -1;
    int64_t nextCheck = 0;  // without a pidfd: when to ask again whether it ended
    std::function<void(const SpawnedOutput&)> done;
    QByteArray output;
    bool reaped = false;
    bool killed = false;
    int status = 0;
};

// The one thread that collects every program we start.  Each is waited for
// by its own pid (never waitpid(-1): children that other code starts and
// waits for are not ours to take).  The reaper holds no descriptor per
// program: a thousand programs left running must not take the descriptors
// the rest of the program opens files with.  A helper whose answer someone
// awaits wakes it through a pidfd, a few of them at most and only while
// descriptors are plentiful; every other program is asked after now and
// then: often while it is young (most helpers end within moments), seldom
// once it has run a while.
class Reaper {
public:
    static Reaper& Get() {
        // Never destroyed: detached programs may outlive every static object.
        static Reaper* reaper = new Reaper;
        return *reaper;
    }

    // Takes the child into the watch; false (nothing taken) when the thread
    // could not be started.
    bool Watch(Child child) {
        child.started = NowMs();
        if (child.done) child.pidFd = TakePidFd(child.pid);
        std::lock_guard lock(mutex_);
        if (!started_) {
            if (wake_ < 0) wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
            try {
                if (wake_ >= 0) std::thread([this] { Run(); }).detach();
                started_ = wake_ >= 0;
            } catch (const std::system_error&) {
            }
            if (!started_) {
                ClosePidFd(child);
                return false;
            }
            std::atexit([] { Get().EndHelpers(); });
        }
        if (child.deadline >= 0) helpers_.push_back(child.pid);
        incoming_.push_back(std::move(child));
        const uint64_t one = 1;
        (void)!::write(wake_, &one, sizeof one);
        return true;
    }

private:
    static constexpr int kMaxPidFds = 16;
    // How often a program without a pidfd is asked whether it has ended.
    static constexpr int64_t kYoungMs = 2000, kAskYoungMs = 100, kAskOldMs = 1000;

    Reaper() = default;

    // A pidfd for the child, or -1 when enough are held or descriptors run
    // short.
    int TakePidFd(pid_t pid) {
        if (pidFds_.fetch_add(1) >= kMaxPidFds) {
            --pidFds_;
            return -1;
        }
        int fd = OpenPidFd(pid);
        if (fd >= 0 && DescriptorsShort(fd)) {
            ::close(fd);
            fd = -1;
        }
        if (fd < 0) --pidFds_;
        return fd;
    }

    void ClosePidFd(Child& c) {
        if (c.pidFd < 0) return;
        ::close(c.pidFd);
        c.pidFd = -1;
        --pidFds_;
    }

    // A helper whose answer nobody waits for any more must not outlive us:
    // one that hangs would run on with nothing left to end it.  Each pid
    // here is not yet collected, so it still names our helper's group.
    void EndHelpers() {
        std::lock_guard lock(mutex_);
        for (const pid_t pid : helpers_) ::kill(-pid, SIGKILL);
    }

    // The helper has ended (it is not collected yet): it leaves the list
    // before its pid may go to another process.
    void Forget(pid_t pid) {
        std::lock_guard lock(mutex_);
        std::erase(helpers_, pid);
    }

    void Run() {
        std::vector<Child> children;
        std::vector<pollfd> fds;
        std::vector<size_t> owners;  // the child each descriptor after the first is of
        std::vector<char> stirred;   // per child: one of its descriptors woke us
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                for (Child& c : incoming_) children.push_back(std::move(c));
                incoming_.clear();
            }
            fds.assign(1, pollfd{wake_, POLLIN, 0});
            owners.assign(1, 0);
            int64_t now = NowMs();
            int64_t wakeAt = -1;
            auto wakeBy = [&wakeAt](int64_t at) { wakeAt = wakeAt < 0 ? at : std::min(wakeAt, at); };
            for (size_t i = 0; i < children.size(); ++i) {
                const Child& c = children[i];
                if (c.pidFd >= 0) {
                    fds.push_back({c.pidFd, POLLIN, 0});
                    owners.push_back(i);
                } else {
                    wakeBy(c.nextCheck);
                }
                if (c.outFd >= 0) {
                    fds.push_back({c.outFd, POLLIN, 0});
                    owners.push_back(i);
                }
                if (c.deadline >= 0 && !c.killed) wakeBy(c.deadline);
            }
            const int timeout = wakeAt < 0 ? -1 : static_cast<int>(std::clamp<int64_t>(wakeAt - now, 0, 60000));
            if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) ::usleep(10000);
            if (fds[0].revents) {
                uint64_t count;
                (void)!::read(wake_, &count, sizeof count);
            }
            stirred.assign(children.size(), 0);
            for (size_t f = 1; f < fds.size(); ++f) {
                if (!fds[f].revents) continue;
                Child& c = children[owners[f]];
                stirred[owners[f]] = 1;
                if (fds[f].fd == c.outFd) ReadSome(c);
            }
            now = NowMs();
            for (size_t i = 0; i < children.size(); ++i) {
                Child& c = children[i];
                const bool due = stirred[i] || (c.deadline >= 0 && !c.killed && now >= c.deadline) ||
                                 (c.pidFd < 0 && now >= c.nextCheck);
                if (!due) continue;
                Check(c);
                if (!c.reaped && c.pidFd < 0)
                    c.nextCheck = now + (now - c.started < kYoungMs ? kAskYoungMs : kAskOldMs);
            }
            std::erase_if(children, [](const Child& c) { return c.reaped; });
        }
    }

    // Whether the child has ended, leaving it to be collected.
    static bool Ended(pid_t pid) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno != EINTR;
        return info.si_pid == pid;
    }

    // Reads what is there; false once the output has ended.
    static bool ReadSome(Child& c) {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(c.outFd, buffer, sizeof buffer);
            if (n > 0) {
                c.output.append(buffer, n);
                if (size_t(n) < sizeof buffer) return true;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) return true;
            ::close(c.outFd);
            c.outFd = -1;
            return false;
        }
    }

    // Ends one past its time, collects one that has ended, and hands over
    // its result.
    void Check(Child& c) {
        if (!c.killed && c.deadline >= 0 && NowMs() >= c.deadline) {
            // Not yet collected, so its pid, which is its group's, is still
            // ours to signal.
            ::kill(-c.pid, SIGKILL);
            c.killed = true;
        }
        if (c.deadline >= 0) {
            if (!Ended(c.pid)) return;
            Forget(c.pid);
        }
        int status = 0;
        const pid_t waited = ::waitpid(c.pid, &status, WNOHANG);
        if (waited == 0 || (waited < 0 && errno == EINTR)) return;
        c.reaped = true;
        c.status = waited == c.pid ? status : -1;
        ClosePidFd(c);
        if (c.outFd >= 0) {
            // What it wrote before it ended is in the pipe; what others it
            // left behind might still write is not waited for.
            ReadSome(c);
            if (c.outFd >= 0) ::close(c.outFd);
        }
        if (!c.done) return;
        SpawnedOutput result;
        result.finished = !c.killed && waited == c.pid && WIFEXITED(status);
        if (result.finished) result.exitCode = WEXITSTATUS(status);
        result.output = std::move(c.output);
        c.done(result);
    }

    std::mutex mutex_;
    std::vector<Child> incoming_;
    std::vector<pid_t> helpers_;  // captured helpers not yet collected
    std::atomic<int> pidFds_{0};  // pidfds held, or being opened
    int wake_ = -1;
    bool started_ = false;
};

// Starts a program with its output read by the reaper; `done` is called on
// the reaper's thread, or at once with an unfinished result when the program
// did not start.
void StartCaptured(const QString& program, const QStringList& arguments, int timeoutMs,
                   std::function<void(const SpawnedOutput&)> done) {
    const QByteArray path = ResolvedPath(program);
    int pipeEnds[2];
    if (path.isEmpty() || ::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        done({});
        return;
    }
    // Only our end: the program's end stays as programs expect it.
    ::fcntl(pipeEnds[0], F_SETFL, ::fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);
    SpawnSetup setup({});
    posix_spawn_file_actions_addopen(&setup.Actions(), 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.Actions(), pipeEnds[1], 1);
    const pid_t pid = setup.Spawn(path, arguments);
    ::close(pipeEnds[1]);
    if (pid < 0) {
        ::close(pipeEnds[0]);
        done({});
        return;
    }
    Child child;
    child.pid = pid;
    child.outFd = pipeEnds[0];
    child.deadline = NowMs() + std::max(timeoutMs, 0);
    child.done = done;
    if (Reaper::Get().Watch(std::move(child))) return;
    // No thread to watch it: it is ended and collected here.
    ::close(pipeEnds[0]);
    ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    done({});
}

// Carries a result from the reaper's thread to the thread of an object, and
// drops it once the object is gone: the post happens under the lock the
// object's end takes, and Qt discards what was posted to an object that
// has since been destroyed.
class Delivery : public QObject {
public:
    struct Box {
        std::mutex mutex;
        QObject* target = nullptr;
    };
    explicit Delivery(QObject* context) : QObject(context), box_(std::make_shared<Box>()) { box_->target = this; }
    ~Delivery() override {
        std::lock_guard lock(box_->mutex);
        box_->target = nullptr;
    }
    std::shared_ptr<Box> GetBox() const { return box_; }

private:
    std::shared_ptr<Box> box_;
};

}  // namespace

bool SpawnDetached(const QString& program, const QStringList& arguments, const QString& workingDirectory) {
    const QByteArray path = ResolvedPath(program);
    if (path.isEmpty()) return false;
    SpawnSetup setup(workingDirectory);
    const pid_t pid = setup.Spawn(path, arguments);
    if (pid < 0) return false;
    Child child;
    child.pid = pid;
    // Without the reaper the program still runs, and its exit status waits
    // as a zombie until we end.
    (void)Reaper::Get().Watch(std::move(child));
    return true;
}

SpawnedOutput SpawnAndRead(const QString& program, const QStringList& arguments, int timeoutMs) {
    std::promise<SpawnedOutput> promise;
    std::future<SpawnedOutput> result = promise.get_future();
    StartCaptured(program, arguments, timeoutMs, [&promise](const SpawnedOutput& out) { promise.set_value(out); });
    return result.get();
}

void SpawnAndReadAside(const QString& program, const QStringList& arguments, int timeoutMs, QObject* context,
                       std::function<void(const SpawnedOutput&)> done) {
    auto* delivery = new Delivery(context);
    StartCaptured(program, arguments, timeoutMs,
                  [box = delivery->GetBox(), done = std::move(done)](const SpawnedOutput& out) {
                      std::lock_guard lock(box->mutex);
                      if (!box->target) return;
                      QObject* target = box->target;
                      QMetaObject::invokeMethod(
                          target,
                          [target, done, out] {
                              done(out);
                              target->deleteLater();
                          },
                          Qt::QueuedConnection);
                  });
}

}  // namespace kv
