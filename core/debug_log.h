#pragma once
// The debug log: an append-only, size-capped text file that several running
// copies of the program share.  It exists only when the program was started
// with the `debug` switch.  Lines are UTF-8 with CR LF ends.
//
// Never pass a password, the data password guard or the value of the
// `password` switch to these functions: the file is plain text.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/datetime.h"
#include "core/format.h"

namespace kv {

// TFileLogger::Flags bits.
enum : uint8_t {
    kLogKeepFile = 1,      // keep the file when the logger is destroyed
    kLogProcessId = 2,     // with kLogThreadId: also the process identifier
    kLogThreadId = 4,      // write the thread identifier
    kLogRawText = 8,       // write the text unchanged (only cut to length)
    kLogToDebugger = 16,   // also copy each line to standard error
    kLogEmptyEachTime = 64 // empty the file before each line
};

inline constexpr size_t kLogTextLimit = 16384;
inline constexpr int64_t kDebugLogMaxSize = 262144;
inline constexpr uint8_t kDebugLogFlags = kLogKeepFile | kLogProcessId | kLogThreadId;

// One log file.  Writers of several processes are serialised by an exclusive
// flock on the file itself; a full file is copied to FileName + ".bak" and
// truncated in place (not renamed), so the lock other writers wait on stays
// on the same file.
class TFileLogger {
public:
    TFileLogger(std::filesystem::path fileName, uint8_t flags, int64_t maxSize);
    ~TFileLogger();
    TFileLogger(const TFileLogger&) = delete;
    TFileLogger& operator=(const TFileLogger&) = delete;

    // Text is Windows-1251.  False when the file could not be written.
    bool Log(std::string_view text);

    const std::filesystem::path& FileName() const { return fileName_; }
    uint8_t Flags() const { return flags_; }
    int64_t MaxSize() const { return maxSize_; }

private:
    std::filesystem::path fileName_;
    uint8_t flags_;
    int64_t maxSize_;
};

// The line as the flags shape it, without the CR LF; Windows-1251 in and out.
// Cleaning (no kLogRawText): cut to 16384 characters, control characters to
// blanks, runs of blanks to one, trimmed.
std::string CleanLogText(std::string_view text, uint8_t flags);
std::string FormatLogLine(TDateTime stamp, uint8_t flags, uint64_t threadId, uint64_t processId,
                          std::string_view text);

// Set once by the start code from the `debug` switch (any case, "-" or "/").
void SetDebugLogEnabled(bool on);
bool DebugLogEnabled();

// $XDG_STATE_HOME/kvarnel/kvarnel.dlog, the default state folder being
// ~/.local/state.  Read from the environment at each call.
std::filesystem::path DebugLogFileName();

// With the switch: one line in the debug log (folder created as needed);
// true when written.  Without it: false, and no file is touched.  Any thread.
bool LogDebug(std::string_view text);
// As LogDebug; the text is formatted only when the log is on.  A pattern
// that does not fit its arguments gives false instead of raising.
bool LogDebugFmt(std::string_view pattern, std::initializer_list<FormatArg> args);

}  // namespace kv
