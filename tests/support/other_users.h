#pragma once
// Real second users for tests of files in shared folders: code run in a
// child process that has become another user.  Changing user takes root;
// CanChangeUser() says whether this run may (tests skip, saying so, when not).
#include <cerrno>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvtest {

struct TestUser {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;  // supplementary
};

// A group the two users below share, as a team sharing a folder would.
inline constexpr gid_t kSharedGroup = 40100;

// Whoever plants links: the system's "nobody", also in the shared group.
inline TestUser Stranger() {
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t id = nobody ? nobody->pw_uid : 65534;
    return {id, nobody ? nobody->pw_gid : 65534, {kSharedGroup}};
}

// The user of the program: an ordinary account with no name on this
// machine, so that nothing of root's leniency remains.
inline TestUser Owner() { return {40001, 40001, {kSharedGroup}}; }

inline bool CanChangeUser() { return ::geteuid() == 0; }

// Runs `fn` as `user` in a child process and returns what it returned (or
// "exception: ..." / "ended abnormally").  `fn` must not touch gtest.
inline std::string RunAs(const TestUser& user, const std::function<std::string()>& fn) {
    int out[2];
    if (::pipe(out) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        ::close(out[0]);
        std::string result;
        if (::setgroups(user.groups.size(), user.groups.data()) != 0 ||
            ::setresgid(user.gid, user.gid, user.gid) != 0 || ::setresuid(user.uid, user.uid, user.uid) != 0) {
            result = "cannot change user";
        } else {
            try {
                result = fn();
            } catch (const std::exception& e) {
                result = std::string("exception: ") + e.what();
            }
        }
        for (std::size_t done = 0; done < result.size();) {
            const ssize_t n = ::write(out[1], result.data() + done, result.size() - done);
            if (n <= 0) break;
            done += std::size_t(n);
        }
        ::_exit(0);
    }
    ::close(out[1]);
    std::string result;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        result.append(buf, std::size_t(n));
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) return "ended abnormally";
    return result;
}

// A child that runs `fn` as `user` until Stop(); Stop returns what fn
// returned.  `fn` is handed a flag to poll that turns true on Stop.
class BackgroundAs {
public:
    BackgroundAs(const TestUser& user, std::function<std::string(const volatile sig_atomic_t& stop)> fn) {
        int go[2];
        if (::pipe(go) != 0 || ::pipe(out_) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(go[1]);
            ::close(out_[0]);
            // The stop flag lives in the child; a signal sets it.
            static volatile sig_atomic_t stop = 0;
            struct sigaction sa {};
            sa.sa_handler = [](int) { stop = 1; };
            ::sigaction(SIGUSR1, &sa, nullptr);
            std::string result = "cannot change user";
            if (::setgroups(user.groups.size(), user.groups.data()) == 0 &&
                ::setresgid(user.gid, user.gid, user.gid) == 0 && ::setresuid(user.uid, user.uid, user.uid) == 0) {
                ::close(go[0]);  // tells the parent it runs
                try {
                    result = fn(stop);
                } catch (const std::exception& e) {
                    result = std::string("exception: ") + e.what();
                }
            }
            (void)!::write(out_[1], result.data(), result.size());
            ::_exit(0);
        }
        ::close(go[1]);
        ::close(out_[1]);
        char byte;
        while (::read(go[0], &byte, 1) < 0 && errno == EINTR) {
        }
        ::close(go[0]);
    }
    ~BackgroundAs() { Stop(); }
    BackgroundAs(const BackgroundAs&) = delete;
    BackgroundAs& operator=(const BackgroundAs&) = delete;

    std::string Stop() {
        if (pid_ <= 0) return result_;
        ::kill(pid_, SIGUSR1);
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(out_[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            result_.append(buf, std::size_t(n));
        }
        ::close(out_[0]);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return result_;
    }

private:
    pid_t pid_ = -1;
    int out_[2] = {-1, -1};
    std::string result_;
};

}  // namespace kvtest
