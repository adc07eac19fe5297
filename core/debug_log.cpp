/*
 * Turns text into timestamped log lines and appends them to a shared, size-capped file.
 * FormatLogLine builds the Windows-1251 line from the flags. TFileLogger::Log stamps that line,
 * converts it to UTF-8 and hands it to AppendLocked, which locks the file and copies it to the
 * .bak file before truncating it when it is full. LogDebug acts only while the switch is on, and
 * builds a fresh logger for each line under a process-wide mutex.
 */
#include "core/debug_log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/durable_file.h"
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

// A relative or empty XDG_STATE_HOME is ignored, and with no HOME either the folder falls back to
// /tmp/.local/state.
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
        // The cast keeps bytes 128 and up, the Cyrillic letters, as they are; only 0..31 turn to
        // blanks. So "a\t\tb " becomes "a  b ", then "a b " after collapsing, then "a b" after
        // Trim.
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
    // Without kLogThreadId the process identifier is left out even when kLogProcessId is set.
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
        // Cleaning runs on the Windows-1251 text before the conversion, so the cut to length and
        // the control test count single bytes.
        const std::string line =
            Cp1251ToUtf8(FormatLogLine(Now(), flags_, static_cast<uint64_t>(::gettid()),
                                       static_cast<uint64_t>(::getpid()), text)) +
            "\r\n";
        if (flags_ & kLogToDebugger) std::fputs(line.c_str(), stderr);

        fs::path bak = fileName_;
        bak += ".bak";
        AppendOptions options;
        options.maxSize = maxSize_;
        options.rotateTo = bak;
        options.truncateFirst = (flags_ & kLogEmptyEachTime) != 0;
        return AppendLocked(fileName_, line, options) == 0;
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
    // The 0700 mode is set only on a folder this call had to create; an existing one keeps its
    // rights.
    if (!fs::exists(name.parent_path(), ec)) {
        fs::create_directories(name.parent_path(), ec);
        if (ec) return false;
        ::chmod(name.parent_path().c_str(), 0700);
    }
    // kDebugLogFlags include kLogKeepFile, so destroying this logger at the return leaves the file
    // in place.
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
