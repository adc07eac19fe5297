#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/debug_log.h"
#include "core/durable_file.h"
#include "support/cp1251.h"
#include "support/temp_dir.h"

using namespace kv;
using kvtest::ReadFileBytes;
using kvtest::TempDir;
namespace fs = std::filesystem;

namespace {

mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st.st_mode & 0777;
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
    FILE* f = std::fopen(p.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The debug log of one test, in a state folder of its own.
class DebugLogHere {
public:
    DebugLogHere() {
        ::setenv("XDG_STATE_HOME", dir_.path().c_str(), 1);
        SetDebugLogEnabled(true);
    }
    ~DebugLogHere() {
        SetDebugLogEnabled(false);
        ::unsetenv("XDG_STATE_HOME");
    }
    std::string Text() const {
        std::error_code ec;
        return fs::exists(DebugLogFileName(), ec) ? ReadFileBytes(DebugLogFileName()) : std::string();
    }

private:
    TempDir dir_;
};

const std::string kBig(100000, 'n');

}  // namespace

TEST(DurableFile, ReplacesTheWholeFileOwnerOnly) {
    TempDir dir;
    const fs::path file = dir / "settings.ini";
    WriteBytes(file, "old contents that are longer than the new ones");
    ::chmod(file.c_str(), 0644);
    WriteWholeFile(file, std::string_view("new"));
    EXPECT_EQ(ReadFileBytes(file), "new");
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"settings.ini"});

    // A writer streams the bytes in pieces.
    WriteWholeFile(file, [](ByteSink& out) {
        out.Write("a");
        out.Write(kBig);
    });
    EXPECT_EQ(ReadFileBytes(file), "a" + kBig);
}

// Whatever step fails, the old file keeps every byte, no temporary file is
// left, the caller learns which step failed and why, and so does the log.
TEST(DurableFile, EveryFailureLeavesTheOldFileAsItWas) {
    struct Case {
        const char* what;
        FileFault fault;
        const char* step;
    };
    const Case cases[] = {
        {"read-only folder", {FileStep::Open, EACCES, "data.bin"}, "Cannot create"},
        {"disk full at byte 4096", {FileStep::Write, ENOSPC, "data.bin", 4096}, "Cannot write"},
        {"disk full at once", {FileStep::Write, ENOSPC, "data.bin"}, "Cannot write"},
        {"flush", {FileStep::Sync, EIO, "data.bin"}, "Cannot flush"},
        {"close", {FileStep::Close, EIO, "data.bin"}, "Cannot close"},
        {"rename", {FileStep::Rename, EXDEV, "data.bin"}, "Cannot replace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        DebugLogHere log;
        const fs::path file = dir / "data.bin";
        WriteBytes(file, "the old bytes");
        try {
            ScopedFileFaults faults{c.fault};
            WriteWholeFile(file, kBig);
            ADD_FAILURE() << "no error raised";
        } catch (const EFileError& e) {
            EXPECT_EQ(e.Error(), c.fault.error);
            EXPECT_EQ(std::string(e.what()),
                      std::string(c.step) + " \"" + file.string() + "\": " + std::strerror(c.fault.error));
            EXPECT_NE(log.Text().find(e.what()), std::string::npos) << log.Text();
        }
        EXPECT_EQ(ReadFileBytes(file), "the old bytes");
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"data.bin"});
    }
}

TEST(DurableFile, AWriterThatFailsHalfWayLeavesTheOldFile) {
    TempDir dir;
    const fs::path file = dir / "export.txt";
    WriteBytes(file, "old");
    EXPECT_THROW(WriteWholeFile(file,
                                [](ByteSink& out) {
                                    out.Write(kBig);
                                    throw std::runtime_error("record 7 cannot be written");
                                }),
                 std::runtime_error);
    EXPECT_EQ(ReadFileBytes(file), "old");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"export.txt"});
}

TEST(DurableFile, RealReadOnlyFolderIsReported) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders; the injected case covers it";
    TempDir dir;
    const fs::path file = dir / "data.bin";
    WriteBytes(file, "old");
    ::chmod(dir.path().c_str(), 0500);
    try {
        WriteWholeFile(file, std::string_view("new"));
        ADD_FAILURE() << "no error raised";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.Error(), EACCES);
    }
    ::chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(ReadFileBytes(file), "old");
}

// A user may keep the file elsewhere (a synchronised folder) and leave a link
// in its place: the link stays, the file it names gets the bytes, and the
// temporary file is made beside that file.
TEST(DurableFile, ALinkIsWrittenThroughAndStaysALink) {
    TempDir here, elsewhere;
    const fs::path real = elsewhere / "kept.bin";
    WriteBytes(real, "old");
    const fs::path link = here / "data.bin";
    fs::create_symlink(real, link);
    {
        DurableFileWriter w(link);
        EXPECT_EQ(w.Target(), fs::canonical(real));
        EXPECT_EQ(w.TempFile().parent_path(), fs::canonical(elsewhere.path()));
        w.Write("new");
        w.Commit();
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(real), "new");
    EXPECT_EQ(Names(here.path()), std::vector<std::string>{"data.bin"});
    EXPECT_EQ(Names(elsewhere.path()), std::vector<std::string>{"kept.bin"});
}

TEST(DurableFile, ALinkToNowhereIsRefused) {
    TempDir dir;
    const fs::path link = dir / "data.bin";
    fs::create_symlink(dir / "missing" / "file", link);
    try {
        WriteWholeFile(link, std::string_view("new"));
        ADD_FAILURE() << "no error raised";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.Error(), ENOENT);
        EXPECT_EQ(e.Step(), "Cannot follow the link");
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST(DurableFile, CopyWholeFile) {
    TempDir dir;
    WriteBytes(dir / "from", kBig + "end");
    WriteBytes(dir / "to", "old");
    CopyWholeFile(dir / "from", dir / "to");
    EXPECT_EQ(ReadFileBytes(dir / "to"), kBig + "end");
    EXPECT_EQ(ModeOf(dir / "to"), 0600u);

    EXPECT_THROW(CopyWholeFile(dir / "missing", dir / "to"), EFileError);
    EXPECT_THROW(CopyWholeFile(dir.path(), dir / "to"), EFileError);  // a folder is no file
    {
        ScopedFileFaults full{{FileStep::Write, ENOSPC, "", 10}};
        EXPECT_THROW(CopyWholeFile(dir / "from", dir / "to"), EFileError);
    }
    EXPECT_EQ(ReadFileBytes(dir / "to"), kBig + "end");
}

TEST(DurableFile, ReadWholeFileSaysWhy) {
    TempDir dir;
    std::string out;
    EXPECT_EQ(ReadWholeFile(dir / "missing", out), ENOENT);
    EXPECT_EQ(ReadWholeFile(dir.path(), out), EISDIR);
    WriteBytes(dir / "f", "12345");
    EXPECT_EQ(ReadWholeFile(dir / "f", out, 4), EFBIG);
    EXPECT_EQ(ReadWholeFile(dir / "f", out), 0);
    EXPECT_EQ(out, "12345");
}

TEST(DurableFile, LeftoverTemporariesAreRemovedAndNothingElse) {
    TempDir dir;
    {
        // A write killed after its temporary file was made.
        DurableFileWriter w(dir / "kvarnel.ini");
        w.Write("half");
        fs::copy_file(w.TempFile(), dir / w.TempFile().filename().string().append("x"));  // not ours: 7 chars
        fs::create_hard_link(w.TempFile(), dir / ("." + std::string("Zt.zt") + ".tmpAbC123"));
    }
    for (const char* keep : {"kvarnel.ini", ".hidden", "notes.tmp", "Zt.zt.tmp"}) WriteBytes(dir / keep, "x");
    RemoveLeftoverTemporaries(dir.path());
    auto names = Names(dir.path());
    EXPECT_EQ(names.size(), 5u);
    for (const auto& n : names) EXPECT_NE(n, ".Zt.zt.tmpAbC123");
}

TEST(LockedAppend, ALinkInPlaceOfTheLogIsRefused) {
    TempDir dir;
    WriteBytes(dir / "precious", "keep me");
    fs::create_symlink(dir / "precious", dir / "task.log");
    EXPECT_EQ(AppendLocked(dir / "task.log", "line\r\n"), ELOOP);
    EXPECT_EQ(ReadFileBytes(dir / "precious"), "keep me");
}

TEST(LockedAppend, RotatesAFullLogAndKeepsItWhenTheCopyFails) {
    TempDir dir;
    const fs::path log = dir / "d.log";
    AppendOptions options;
    options.maxSize = 10;
    options.rotateTo = dir / "d.log.bak";
    EXPECT_EQ(AppendLocked(log, "0123456789AB", options), 0);  // not full before the line
    {
        ScopedFileFaults full{{FileStep::Write, ENOSPC, ".bak"}};
        EXPECT_EQ(AppendLocked(log, "next", options), ENOSPC);
    }
    EXPECT_EQ(ReadFileBytes(log), "0123456789AB");
    EXPECT_FALSE(fs::exists(options.rotateTo));
    EXPECT_EQ(AppendLocked(log, "next", options), 0);
    EXPECT_EQ(ReadFileBytes(log), "next");
    EXPECT_EQ(ReadFileBytes(options.rotateTo), "0123456789AB");
    EXPECT_EQ(ModeOf(log), 0600u);
}
