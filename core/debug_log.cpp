#include "core/debug_log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/text1251.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

std::atomic<bool> g_debugEnabled{false};

// Serialises the writers of this process; flock serialises the processes.
std::mutex& DebugWriteLock() {
    static std::mutex lock;
    return lock;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Holds the file open and exclusively locked for one line.
class LockedFile {
public:
    explicit LockedFile(const fs::path& name)
        : fd_(::open(name.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600)) {
        if (fd_ >= 0) {
            int rc;
            do rc = ::flock(fd_, LOCK_EX);
            while (rc != 0 && errno == EINTR);
            locked_ = rc == 0;
        }
    }
    ~LockedFile() {
        if (fd_ >= 0) ::close(fd_);  // closing drops the lock
    }
    bool ok() const { return fd_ >= 0 && locked_; }
    int fd() const { return fd_; }

private:
    int fd_;
    bool locked_ = false;
};

fs::path StateHome() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state && fs::path(state).is_absolute()) return state;
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / ".local" / "state";
}

}  // namespace

std::string CleanLogText(std::string_view text, uint8_t flags) {
    std::string_view cut = text.substr(0, std::min(text.size(), kLogTextLimit));
    if (flags & kLogRawText) return std::string(cut);
    std::string out;
    out.reserve(cut.size());
    for (char c : cut) {
        char ch = static_cast<unsigned char>(c) < 32 ? ' ' : c;
        if (ch == ' ' && !out.empty() && out.back() == ' ') continue;
        out.push_back(ch);
    }
    return Trim(out);
}

std::string FormatLogLine(TDateTime stamp, uint8_t flags, uint64_t threadId, uint64_t processId,
                          std::string_view text) {
    // The separators are quoted: unquoted "/" and ":" would be the locale's.
    const std::string time =
        FormatDateTime("yyyy\"/\"mm\"/\"dd hh\":\"nn\":\"ss\".\"zzz", stamp);
    const std::string body = CleanLogText(text, flags);
    if (!(flags & kLogThreadId)) return Format("%s\t\t%s", {time, body});
    if (flags & kLogProcessId)
        return Format("%s\t($%.6x)@($%.6x)\t\t%s", {time, threadId, processId, body});
    return Format("%s\t($%.6x)\t\t%s", {time, threadId, body});
}

TFileLogger::TFileLogger(fs::path fileName, uint8_t flags, int64_t maxSize)
    : fileName_(std::move(fileName)), flags_(flags), maxSize_(maxSize) {}

TFileLogger::~TFileLogger() {
    if (!(flags_ & kLogKeepFile)) {
        std::error_code ec;
        fs::remove(fileName_, ec);
    }
}

bool TFileLogger::Log(std::string_view text) {
    try {
        const std::string line =
            Cp1251ToUtf8(FormatLogLine(Now(), flags_, static_cast<uint64_t>(::gettid()),
                                       static_cast<uint64_t>(::getpid()), text)) +
            "\r\n";
        if (flags_ & kLogToDebugger) std::fputs(line.c_str(), stderr);

        LockedFile file(fileName_);
        if (!file.ok()) return false;
        if (flags_ & kLogEmptyEachTime) {
            if (::ftruncate(file.fd(), 0) != 0) return false;
        }
        struct stat st {};
        if (::fstat(file.fd(), &st) != 0) return false;
        if (st.st_size > maxSize_) {
            // Keep the full file as the one older copy; a copy that fails
            // leaves the log untouched rather than losing it.
            fs::path bak = fileName_;
            bak += ".bak";
            std::error_code ec;
            fs::copy_file(fileName_, bak, fs::copy_options::overwrite_existing, ec);
            if (ec) return false;
            ::chmod(bak.c_str(), 0600);
            if (::ftruncate(file.fd(), 0) != 0) return false;
        }
        return WriteAll(file.fd(), line);
    } catch (...) {
        return false;
    }
}

void SetDebugLogEnabled(bool on) { g_debugEnabled = on; }
bool DebugLogEnabled() { return g_debugEnabled; }

fs::path DebugLogFileName() { return StateHome() / "kvarnel" / "kvarnel.dlog"; }

bool LogDebug(std::string_view text) {
    if (!DebugLogEnabled()) return false;
    std::lock_guard<std::mutex> guard(DebugWriteLock());
    const fs::path name = DebugLogFileName();
    std::error_code ec;
    if (!fs::exists(name.parent_path(), ec)) {
        fs::create_directories(name.parent_path(), ec);
        if (ec) return false;
        ::chmod(name.parent_path().c_str(), 0700);
    }
    TFileLogger logger(name, kDebugLogFlags, kDebugLogMaxSize);
    return logger.Log(text);
}

bool LogDebugFmt(std::string_view pattern, std::initializer_list<FormatArg> args) {
    if (!DebugLogEnabled()) return false;
    std::string text;
    try {
        text = Format(pattern, args);
    } catch (const std::exception&) {
        // Logging is called from error paths too; it must not raise there.
        return false;
    }
    return LogDebug(text);
}

}  // namespace kv
