/*
 * Tests the debug log and the task log, end to end. First it checks how one log line is built: the
 * time stamp, the thread and process ids picked by flag bits, and the text, which is cut to a
 * limit and then cleaned. Then it checks a TFileLogger writing to a file: line endings, file mode,
 * deleting the file, copying lines to standard error and rotating to a ".bak" file. Last come the
 * global debug switch, which writes under XDG_STATE_HOME, and the task log folder. Tests that
 * compare exact text pin the clock with SetClockOverride and release it with kNoDate, so no fixed
 * stamp leaks into later tests.
 */
#include "core/debug_log.h"
#include "core/task_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/cp1251.h"
#include "support/temp_dir.h"

namespace {

using namespace kv;
using kvtest::ReadFileBytes;
using kvtest::TempDir;
using kvtest::W;
namespace fs = std::filesystem;

// A fixed moment that every exact expected line starts with; its 89 milliseconds print as ".089",
// so milliseconds are zero-padded to three digits.
TDateTime FixedStamp() { return EncodeDate(2026, 12, 12) + EncodeTime(19, 5, 7, 89); }

// Splits on CR LF and requires every line, the last one included, to end with it. For example,
// "a\r\nb\r\n" gives {"a","b"} with start ending at 6, the size. Any text after the last break
// fails the test and is dropped.
std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t pos; (pos = text.find("\r\n", start)) != std::string::npos; start = pos + 2)
        lines.push_back(text.substr(start, pos - start));
    EXPECT_EQ(start, text.size()) << "text after the last CR LF";
    return lines;
}

// Returns only the permission bits; if stat fails, the zero-initialised struct makes the result 0
// after the failure is recorded.
unsigned FileMode(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0);
    return st.st_mode & 0777;
}

// Points the state folder at a temporary one and the switch on, for one test.
class DebugLogEnv : public ::testing::Test {
protected:
    // Overwrites XDG_STATE_HOME (the 1) so the debug log file lands in this test's folder; dir_ is
    // already made by then because members are built before SetUp runs.
    void SetUp() override {
        ::setenv("XDG_STATE_HOME", dir_.path().c_str(), 1);
        SetDebugLogEnabled(true);
    }
    // Turns the switch off and releases the clock, so tests that run afterwards start from the
    // defaults.
    void TearDown() override {
        SetDebugLogEnabled(false);
        SetClockOverride(kNoDate);
        ::unsetenv("XDG_STATE_HOME");
    }
    TempDir dir_;
};

// The process id is printed only with the thread bit. Ids are uppercase hex padded to six digits,
// and longer ids are not cut, as 0x12345678 shows.
TEST(DebugLogLine, FormsFollowTheFlags) {
    struct Case {
        uint8_t flags;
        uint64_t tid, pid;
        const char* expected;
    } cases[] = {
        {0, 0x1a2b, 0x77, "2026/12/12 19:05:07.089\t\tmsg"},
        {kLogProcessId, 0x1a2b, 0x77, "2026/12/12 19:05:07.089\t\tmsg"},  // needs the thread bit
        {kLogThreadId, 0x1a2b, 0x77, "2026/12/12 19:05:07.089\t($001A2B)\t\tmsg"},
        {kDebugLogFlags, 0x1a2b, 0x77, "2026/12/12 19:05:07.089\t($001A2B)@($000077)\t\tmsg"},
        {kDebugLogFlags, 0x12345678, 0xabcdef, "2026/12/12 19:05:07.089\t($12345678)@($ABCDEF)\t\tmsg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatLogLine(FixedStamp(), c.flags, c.tid, c.pid, "msg"), c.expected)
            << "flags " << int(c.flags);
}

// Cleaning turns each run of whitespace or control characters into one space and trims both ends.
// kLogRawText leaves the text as given, and empty text stays empty.
TEST(DebugLogLine, TextIsCleanedUnlessRaw) {
    struct Case {
        std::string text;
        uint8_t flags;
        std::string expected;
    } cases[] = {
        {"first\r\nsecond", 0, "first second"},
        {"  a \t\t b  \x01 c ", 0, "a b c"},
        {W("Иванов\tПётр"), 0, W("Иванов Пётр")},
        {"first\r\nsecond", kLogRawText, "first\r\nsecond"},
        {"  keep  ", kLogRawText, "  keep  "},
        {"", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CleanLogText(c.text, c.flags), c.expected) << c.text;
}

TEST(DebugLogLine, TextIsCutBeforeCleaning) {
    EXPECT_EQ(CleanLogText(std::string(20000, 'x'), kLogRawText).size(), kLogTextLimit);
    // The cut leaves a trailing line break, which cleaning then trims away.
    std::string text = std::string(kLogTextLimit - 1, 'x') + "\nyyy";
    // Traced: kLogTextLimit-1 'x' characters plus "\n" fill the limit exactly, so "yyy" is cut
    // off; the line break left at the end is then trimmed away.
    EXPECT_EQ(CleanLogText(text, 0), std::string(kLogTextLimit - 1, 'x'));
}

TEST(FileLogger, WritesUtf8LinesWithCrLfOwnerOnly) {
    TempDir dir;
    const fs::path name = dir / "t.dlog";
    SetClockOverride(FixedStamp());
    {
        // The logger lives in the inner block, so it is destroyed and the file closed before the
        // bytes are read back; kLogKeepFile keeps the file after destruction.
        TFileLogger log(name, kLogKeepFile, 1 << 20);
        ASSERT_TRUE(log.Log(W("Запуск программы")));
        ASSERT_TRUE(log.Log("two\r\nlines"));
    }
    SetClockOverride(kNoDate);
    EXPECT_EQ(ReadFileBytes(name),
              "2026/12/12 19:05:07.089\t\tЗапуск программы\r\n"
              "2026/12/12 19:05:07.089\t\ttwo lines\r\n");
    // The log file is created owner-only, whatever the process umask allows.
    EXPECT_EQ(FileMode(name), 0600u);
}

TEST(FileLogger, FileIsDeletedWithTheLoggerUnlessKept) {
    TempDir dir;
    { TFileLogger(dir / "gone.log", 0, 1000).Log("x"); }
    { TFileLogger(dir / "kept.log", kLogKeepFile, 1000).Log("x"); }
    EXPECT_FALSE(fs::exists(dir / "gone.log"));
    EXPECT_TRUE(fs::exists(dir / "kept.log"));
}

TEST(FileLogger, EmptyEachTimeKeepsOnlyTheLastLine) {
    TempDir dir;
    TFileLogger log(dir / "last.log", kLogKeepFile | kLogEmptyEachTime, 1000);
    ASSERT_TRUE(log.Log("one"));
    ASSERT_TRUE(log.Log("two"));
    auto lines = SplitCrLf(ReadFileBytes(dir / "last.log"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with("\t\ttwo"));
}

TEST(FileLogger, DebuggerFlagCopiesTheLineToStandardError) {
    TempDir dir;
    SetClockOverride(FixedStamp());
    // Both rounds write to the same kept file, so the second logger appends; that is why two lines
    // are left in the end.
    for (uint8_t flags : {uint8_t(kLogKeepFile), uint8_t(kLogKeepFile | kLogToDebugger)}) {
        TFileLogger log(dir / "d.log", flags, 1000);
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(log.Log(W("Ошибка")));
        const std::string copied = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(copied, flags & kLogToDebugger ? "2026/12/12 19:05:07.089\t\tОшибка\r\n" : "");
    }
    SetClockOverride(kNoDate);
    EXPECT_EQ(SplitCrLf(ReadFileBytes(dir / "d.log")).size(), 2u);
}

TEST(FileLogger, FullFileMovesToBakAndRestartsWithTheNewLine) {
    TempDir dir;
    const fs::path name = dir / "r.dlog";
    const fs::path bak = dir / "r.dlog.bak";
    TFileLogger log(name, kLogKeepFile, 100);
    // Each line is 23 + 2 + 10 + 2 = 37 bytes: the check comes before the
    // write, so the file grows past the limit by one line first.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(log.Log("0123456789"));
    // Three lines of 37 bytes make 111. The size was only 74 before the third write, so no
    // rotation happened yet.
    EXPECT_EQ(fs::file_size(name), 111u);
    EXPECT_FALSE(fs::exists(bak));
    const std::string full = ReadFileBytes(name);

    // The file is now at 111 bytes, at or over the 100 limit, so this write first moves the whole
    // file to ".bak" and then starts a new file with this one line.
    ASSERT_TRUE(log.Log("after"));
    EXPECT_EQ(ReadFileBytes(bak), full);
    auto lines = SplitCrLf(ReadFileBytes(name));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with("\t\tafter"));

    // A second rotation replaces the older copy: 30 + 2 * 37 bytes is full.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(log.Log("abcdefghij"));
    // Two more lines do not yet reach a rotation, so ".bak" still holds the first full file. The
    // next write replaces it and keeps the owner-only mode.
    EXPECT_EQ(ReadFileBytes(bak), full);
    const std::string second = ReadFileBytes(name);
    ASSERT_TRUE(log.Log("again"));
    EXPECT_EQ(ReadFileBytes(bak), second);
    EXPECT_EQ(FileMode(bak), 0600u);
}

TEST(FileLogger, UnwritableFileReportsFalse) {
    // An unwritable path makes Log return false rather than throw.
    TFileLogger log("/nonexistent-folder/x.dlog", kLogKeepFile, 1000);
    EXPECT_FALSE(log.Log("x"));
}

TEST_F(DebugLogEnv, NoSwitchNoFile) {
    SetDebugLogEnabled(false);
    EXPECT_FALSE(LogDebug("START: x"));
    // A pattern that would raise when formatted: off, it is never formatted.
    EXPECT_FALSE(LogDebugFmt("%d", {"not a number"}));
    EXPECT_FALSE(fs::exists(DebugLogFileName()));
    EXPECT_FALSE(fs::exists(dir_ / "kvarnel"));
}

TEST_F(DebugLogEnv, SwitchWritesThreadAndProcessIntoTheStateFolder) {
    // The name is derived from XDG_STATE_HOME plus a "kvarnel" folder, which is created only when
    // something is actually written.
    ASSERT_EQ(DebugLogFileName(), dir_ / "kvarnel" / "kvarnel.dlog");
    ASSERT_TRUE(LogDebug("START: \"/usr/bin/kvarnel\""));
    ASSERT_TRUE(LogDebugFmt("STOP: \"%s\"", {"/usr/bin/kvarnel"}));
    auto lines = SplitCrLf(ReadFileBytes(DebugLogFileName()));
    ASSERT_EQ(lines.size(), 2u);
    char pid[16];
    // The process id is padded as the logger pads it. The regex lets the thread id have six or
    // more hex digits, since real thread ids can be longer.
    std::snprintf(pid, sizeof pid, "%06X", static_cast<unsigned>(::getpid()));
    const std::regex form(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3}\t\(\$[0-9A-F]{6,}\)@\(\$)" +
                          std::string(pid) + R"(\)\t\t(.*))");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[0], m, form)) << lines[0];
    EXPECT_EQ(m[1], "START: \"/usr/bin/kvarnel\"");
    ASSERT_TRUE(std::regex_match(lines[1], m, form)) << lines[1];
    EXPECT_EQ(m[1], "STOP: \"/usr/bin/kvarnel\"");
    // A broken pattern on an error path must not raise out of the log.
    EXPECT_FALSE(LogDebugFmt("%d", {"not a number"}));
    EXPECT_EQ(SplitCrLf(ReadFileBytes(DebugLogFileName())).size(), 2u);
    EXPECT_EQ(FileMode(DebugLogFileName()), 0600u);
}

// Two processes, two threads each, long lines: every line must arrive whole.
TEST_F(DebugLogEnv, ProcessesAndThreadsWriteWholeLines) {
    // Four writers with 100 lines each, about 640 bytes a line, stay below the rotation limit, as
    // checked further on; otherwise lines would be split between two files.
    constexpr int kLines = 100;
    auto writeLines = [](char mark) {
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t)
            threads.emplace_back([mark, t] {
                const std::string text = std::string(600, mark) + char('0' + t);
                for (int i = 0; i < kLines; ++i) LogDebug(text);
            });
        for (auto& th : threads) th.join();
    };
    // The fork comes before any thread starts in this process. The child leaves with _exit, which
    // skips the test framework's teardown and the exit handlers.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        writeLines('c');
        ::_exit(0);
    }
    writeLines('p');
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    ASSERT_FALSE(fs::exists(DebugLogFileName().string() + ".bak")) << "test must stay below the limit";
    std::map<std::string, int> seen;
    for (const std::string& line : SplitCrLf(ReadFileBytes(DebugLogFileName()))) {
        // The message follows the last double tab, and the messages contain no tabs.
        size_t tab = line.rfind("\t\t");
        ASSERT_NE(tab, std::string::npos) << line;
        ++seen[line.substr(tab + 2)];
    }
    // A torn or interleaved line would add a fifth key or lower a count below kLines.
    ASSERT_EQ(seen.size(), 4u);
    for (char mark : {'c', 'p'})
        for (char t : {'0', '1'}) EXPECT_EQ((seen[std::string(600, mark) + t]), kLines);
}

class TaskLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetTaskLogFolder(dir_.path());
        SetLogTasksExecution(true);
    }
    void TearDown() override {
        SetLogTasksExecution(false);
        SetTaskLogFolder({});
        SetClockOverride(kNoDate);
    }
    TempDir dir_;
};

TEST_F(TaskLogTest, AppendsTheLineInUtf8) {
    SetClockOverride(FixedStamp());
    ASSERT_TRUE(WriteTaskLog(W("SMSG (TMR):\tПозвонить")));
    ASSERT_TRUE(WriteTaskLog("EXEC (MAN):\tbackup.sh"));
    const fs::path name = dir_ / "kvarnel.tasklog.txt";
    EXPECT_EQ(TaskLogFileName(), name);
    // The task log uses its own stamp: dashes in the date, and a space before the tab.
    EXPECT_EQ(ReadFileBytes(name),
              "2026-12-12 19:05:07.089 \tSMSG (TMR):\tПозвонить\r\n"
              "2026-12-12 19:05:07.089 \tEXEC (MAN):\tbackup.sh\r\n");
    EXPECT_EQ(FileMode(name), 0600u);
}

TEST_F(TaskLogTest, OffOrNowhereWritesNothing) {
    SetLogTasksExecution(false);
    EXPECT_FALSE(WriteTaskLog("SMSG (TMR):\tx"));
    EXPECT_FALSE(fs::exists(dir_ / "kvarnel.tasklog.txt"));

    SetLogTasksExecution(true);
    // A folder that does not exist gets no file made for it; the write just returns false.
    SetTaskLogFolder(dir_ / "missing");
    EXPECT_FALSE(WriteTaskLog("SMSG (TMR):\tx"));
    SetTaskLogFolder({});
    EXPECT_FALSE(WriteTaskLog("SMSG (TMR):\tx"));
}

}  // namespace
