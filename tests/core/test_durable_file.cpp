#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/debug_log.h"
#include "core/durable_file.h"
#include "support/cp1251.h"
#include "kv_strings.h"
#include "support/other_users.h"
#include "support/temp_dir.h"

using namespace kv;
using kvtest::ReadFileBytes;
using kvtest::U;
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
        w.Write("new");
        w.Flush();
        EXPECT_EQ(w.TempFile().parent_path(), fs::canonical(elsewhere.path()));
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

// What a killed write left is swept at the next start, however recently it
// was killed; a name of this program's mark is all that is ever swept.
TEST(DurableFile, LeftoverTemporariesAreRemovedAndNothingElse) {
    TempDir dir;
    fs::path killed;
    {
        // A write killed after its temporary file was named.
        DurableFileWriter w(dir / "kvarnel.ini");
        w.Write("half");
        w.Flush();
        killed = dir / ("." + std::string("Zt.zt") + ".kvarnel-tmp.AbC123");
        fs::create_hard_link(w.TempFile(), killed);
        fs::copy_file(w.TempFile(), dir / w.TempFile().filename().string().append("x"));  // not ours: 7 chars
    }
    const std::vector<std::string> kept = {"kvarnel.ini", ".hidden", "notes.tmp", "Zt.zt.tmp", ".Zt.zt.tmpAbC123",
                                           ".Zt.zt.kvarnel-tmp."};
    for (const std::string& keep : kept) WriteBytes(dir / keep, "x");
    RemoveLeftoverTemporaries(dir.path());
    EXPECT_FALSE(fs::exists(killed));
    const auto names = Names(dir.path());
    EXPECT_EQ(names.size(), kept.size() + 1) << "the one with 7 random characters stays too";
    for (const std::string& keep : kept) EXPECT_NE(std::find(names.begin(), names.end(), keep), names.end()) << keep;
}

// Another user on the same machine: the one a shared folder holds links of.
uid_t OtherUser() {
    const passwd* nobody = ::getpwnam("nobody");
    return nobody ? nobody->pw_uid : 65534;
}

// Makes the link `link` -> `to` as the other user, from a child process that
// changes to that user.  Only root can do it; false elsewhere.
bool PlantLinkAsOtherUser(const fs::path& to, const fs::path& link) {
    if (::geteuid() != 0) return false;
    const uid_t uid = OtherUser();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(2);
        ::_exit(::symlink(to.c_str(), link.c_str()) == 0 ? 0 : 3);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return false;
    struct stat st {};
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && ::lstat(link.c_str(), &st) == 0 && st.st_uid == uid;
}

// An export into a shared folder such as /tmp: a link another user left
// under the file's name must not turn the export into a write over a file
// of the user's own, while the user's own links, and links in folders only
// their owner may change, are followed as before.
TEST(UserChosenPlace, ALinkOfAnotherUserInASharedFolderIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "planting a link as another user needs root (to change user)";
    TempDir dir;
    const fs::path shared = dir / "shared", home = dir / "home", held = dir / "held";
    fs::create_directories(shared);
    fs::create_directories(home);
    fs::create_directories(held);
    ::chmod(shared.c_str(), 01777);  // like /tmp
    ::chmod(held.c_str(), 01777);
    const fs::path precious = home / "precious.txt";
    WriteBytes(precious, "keep me");

    ASSERT_TRUE(PlantLinkAsOtherUser(precious, shared / "export.txt"));
    ASSERT_TRUE(PlantLinkAsOtherUser(home, shared / "folder"));
    ASSERT_TRUE(PlantLinkAsOtherUser(precious, held / "export.txt"));
    ::chmod(held.c_str(), 0755);  // the same link in a folder no one else may change
    fs::create_symlink(precious, shared / "mine.txt");

    const struct {
        const char* what;
        fs::path target;
        bool refused;
    } cases[] = {
        {"other user's link to the file", shared / "export.txt", true},
        {"other user's link to a folder on the way", shared / "folder" / "precious.txt", true},
        {"own link in the shared folder", shared / "mine.txt", false},
        {"other user's link in a closed folder", held / "export.txt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(precious, "keep me");
        try {
            WriteUserFile(c.target, "exported");
            EXPECT_FALSE(c.refused) << "written through the link";
            EXPECT_EQ(ReadFileBytes(precious), "exported");
        } catch (const EFileError& e) {
            EXPECT_TRUE(c.refused) << e.what();
            EXPECT_EQ(e.Error(), EACCES);
            EXPECT_NE(U(e.what()).find("символическую ссылку"), std::string::npos) << U(e.what());
            EXPECT_EQ(ReadFileBytes(precious), "keep me");
        }
        EXPECT_TRUE(fs::is_symlink(shared / "export.txt"));
    }
    EXPECT_EQ(Names(home), std::vector<std::string>{"precious.txt"}) << "a temporary file was left";
}

// A failed write to a place the user chose is told in the user's words, as
// the data file's are, at whatever step it fails; the log keeps the step.
TEST(UserChosenPlace, FailuresAreToldInTheUsersWords) {
    const struct {
        const char* what;
        std::optional<FileFault> fault;
        const char* folder;
        std::string reason;  // UTF-8
        const char* logged;
    } cases[] = {
        {"missing folder", std::nullopt, "missing", "файл или каталог не существует", "Cannot create"},
        {"no access", FileFault{FileStep::Open, EACCES, "list.txt"}, "", "нет прав доступа", "Cannot create"},
        {"disk full", FileFault{FileStep::Write, ENOSPC, "list.txt", 10}, "", "на диске нет свободного места", "Cannot write"},
        {"read-only at the rename", FileFault{FileStep::Rename, EROFS, "list.txt"}, "", "файловая система доступна только для чтения",
         "Cannot replace"},
        {"the disk fails", FileFault{FileStep::Sync, EIO, "list.txt"}, "",
         "ошибка ввода-вывода (возможно, диск неисправен или отключен)", "Cannot flush"},
        {"a reason with no words of its own", FileFault{FileStep::Sync, EPROTO, "list.txt"}, "",
         "системная ошибка " + std::to_string(EPROTO), "Cannot flush"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        DebugLogHere log;
        const fs::path file = dir.path() / c.folder / "list.txt";
        try {
            std::optional<ScopedFileFaults> fault;
            if (c.fault) fault.emplace(std::initializer_list<FileFault>{*c.fault});
            WriteUserFile(file, kBig);
            ADD_FAILURE() << "no error raised";
        } catch (const EFileError& e) {
            EXPECT_EQ(U(e.what()), "Файл \"" + file.string() + "\" не записан: " + c.reason + ".");
            EXPECT_NE(log.Text().find(std::string(c.logged) + " \"" + file.string()),
                      std::string::npos)
                << log.Text();
        }
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{}) << "a file or a temporary one was left";
    }
}

// Runs `fn` in a child process (for limits that must not stay on this
// one) and returns what it returned.
std::string InChild(const std::function<std::string()>& fn) {
    int out[2];
    if (::pipe(out) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        const std::string result = fn();
        (void)!::write(out[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(out[1]);
    std::string result;
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) result.append(buf, std::size_t(n));
    ::close(out[0]);
    ::waitpid(pid, nullptr, 0);
    return result;
}

// The reasons a write meets are told in Russian: those that can be made
// here for real are, and every other the system may give has words too.
TEST(UserChosenPlace, RealFailuresAreToldInRussian) {
    TempDir dir;
    WriteBytes(dir / "plain", "x");
    fs::create_directories(dir / "folder");
    fs::create_symlink("loop2", dir / "loop1");
    fs::create_symlink("loop1", dir / "loop2");
    const auto write = [](const fs::path& target) {
        try {
            WriteUserFile(target, std::string(100, 'x'));
            return std::string("written");
        } catch (const EFileError& e) {
            return U(e.what());
        }
    };
    const struct {
        const char* what;
        fs::path target;
        std::function<void()> limit;  // in the child that writes
        std::string reason;           // UTF-8
    } cases[] = {
        {"a file where a folder should be", dir / "plain" / "list.txt", {}, "часть пути к файлу не является папкой"},
        {"a folder where the file should be", dir / "folder", {}, "на месте файла находится папка"},
        {"a 300-byte name", dir / std::string(300, 'n'), {}, "слишком длинное имя файла или путь к нему"},
        {"links in a circle", dir / "loop1", {}, "на месте файла находится символическая ссылка"},
        {"a file larger than allowed", dir / "big.txt",
         [] {
             ::signal(SIGXFSZ, SIG_IGN);
             const rlimit size{10, 10};
             ::setrlimit(RLIMIT_FSIZE, &size);
         },
         "файл слишком велик"},
#if !defined(__SANITIZE_ADDRESS__)
        // The sanitizers' runtime checks memory through a pipe of its own:
        // with no descriptor left it reports a fault of ours that is none.
        {"too many open files", dir / "list.txt",
         [] {
             const int free = ::dup(0);
             ::close(free);
             const rlimit files{rlim_t(free), rlim_t(free)};
             ::setrlimit(RLIMIT_NOFILE, &files);
         },
         "открыто слишком много файлов"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string told = InChild([&] {
            if (c.limit) c.limit();
            return write(c.target);
        });
        EXPECT_EQ(told, "Файл \"" + c.target.string() + "\" не записан: " + c.reason + ".");
    }
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"folder", "loop1", "loop2", "plain"}));

    for (int error : {EEXIST, EXDEV, EBUSY, ETXTBSY, EMFILE, ENFILE, EDQUOT, EINVAL, EIO, ENOSPC, EROFS, EACCES,
                      EPERM, ENOENT, EOPNOTSUPP, ENOMEM, ESTALE, ENODEV, EMLINK, EAGAIN, ENOTEMPTY}) {
        SCOPED_TRACE(std::strerror(error));
        const std::string text = U(SystemErrorText(error));
        EXPECT_EQ(text.find("системная ошибка"), std::string::npos) << text;
    }
}

TEST(UserChosenPlace, AReplacedFileKeepsItsModeANewOneIsOwnerOnly) {
    TempDir dir;
    struct Umask {
        mode_t was = ::umask(0);
        ~Umask() { ::umask(was); }
    } anyUmask;
    for (mode_t mode : {0644u, 0640u, 0600u, 0664u}) {
        SCOPED_TRACE(mode);
        const fs::path file = dir / "shared.txt";
        WriteBytes(file, "old");
        ::chmod(file.c_str(), mode);
        WriteUserFile(file, "new");
        EXPECT_EQ(ModeOf(file), mode);
        EXPECT_EQ(ReadFileBytes(file), "new");
    }
    WriteUserFile(dir / "fresh.txt", "new");
    EXPECT_EQ(ModeOf(dir / "fresh.txt"), 0600u);
    // The program's own files stay the user's alone whatever they were.
    ::chmod((dir / "shared.txt").c_str(), 0644);
    WriteWholeFile(dir / "shared.txt", std::string_view("own"));
    EXPECT_EQ(ModeOf(dir / "shared.txt"), 0600u);
}

// The sweep before a write to a place the user chose takes what killed
// writes of this program left, fresh or not, and nothing else: not a user's file that only
// looks like a temporary one, not another program's write in progress, not
// a write of ours still going on or one that has just begun (another export
// into the same folder), not another user's file, not a link.
TEST(DurableFile, TheSweepLeavesEverythingButOurLeftoversAlone) {
    TempDir dir;
    const bool root = ::geteuid() == 0;
    const std::string stale = ".list.txt.kvarnel-tmp.AbC123", foreign = ".list.txt.kvarnel-tmp.XyZ789",
                      link = ".list.txt.kvarnel-tmp.LnK000";
    WriteBytes(dir / stale, "half");
    WriteBytes(dir / foreign, "theirs");
    if (root) ::chown((dir / foreign).c_str(), OtherUser(), OtherUser());
    fs::create_symlink(dir / "list.txt", dir / link);
    // A user's own files and another program's write in progress, named in
    // the common ways.
    const std::vector<std::string> users = {".list.txt.tmpAbC123", ".list.txt.tmpQw3rTy", "list.txt.tmpAbC123",
                                            ".list.txt.swp", ".~lock.list.txt#", ".list.txt.kvarnel-tmp.Ab"};
    for (const std::string& name : users) WriteBytes(dir / name, "the user's");
    DurableFileWriter inProgress(dir / "list.txt");
    inProgress.Write("going on");
    inProgress.Flush();  // named, not yet renamed: still being written
    {
        // Another export into the folder has just made its file.
        const ScopedFileFaults noUnnamed{{FileStep::Unnamed, EOPNOTSUPP}};
        DurableFileWriter begun(dir / "other.txt", kUserChosenPlace);
        WriteUserFile(dir / "other.txt", "exported");
        EXPECT_TRUE(fs::exists(begun.TempFile())) << "a write that has just begun was removed";
    }
    RemoveLeftoverTemporaries(dir.path());
    const auto names = Names(dir.path());
    auto has = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
    EXPECT_FALSE(has(stale));
    EXPECT_TRUE(has(inProgress.TempFile().filename().string())) << "a write in progress was removed";
    EXPECT_TRUE(has(link));
    for (const std::string& name : users) EXPECT_TRUE(has(name)) << name << " was removed";
    if (root) {
        EXPECT_TRUE(has(foreign)) << "another user's file was removed";
    }
    inProgress.Commit();
    EXPECT_EQ(ReadFileBytes(dir / "list.txt"), "going on");
    EXPECT_EQ(ReadFileBytes(dir / "other.txt"), "exported");
}

// Where the file system has no unnamed files, the temporary file is named
// with the program's mark from the start and locked all along: a sweep
// leaves it while it is written, the write ends as any other, and what
// killed ones left goes at the next sweep, however young, while a write
// still going on in another process keeps its file.
TEST(DurableFile, WithoutUnnamedFilesANamedLockedOneServes) {
    TempDir dir;
    const ScopedFileFaults noUnnamed{{FileStep::Unnamed, EOPNOTSUPP}};
    WriteBytes(dir / "list.txt", "old");
    ::chmod((dir / "list.txt").c_str(), 0644);
    {
        DurableFileWriter w(dir / "list.txt", kUserChosenPlace);
        const std::string name = w.TempFile().filename().string();
        EXPECT_EQ(name.rfind(".list.txt.kvarnel-tmp.", 0), 0u) << name;
        EXPECT_EQ(ModeOf(w.TempFile()), 0600u);
        w.Write("new");
        RemoveLeftoverTemporaries(dir.path());
        EXPECT_TRUE(fs::exists(w.TempFile())) << "a write in progress was swept";
        w.Commit();
    }
    EXPECT_EQ(ReadFileBytes(dir / "list.txt"), "new");
    EXPECT_EQ(ModeOf(dir / "list.txt"), 0644u);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"list.txt"});

    constexpr int kKilled = 20;
    for (int i = 0; i < kKilled; ++i) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            DurableFileWriter w(dir / (i % 2 ? "list.txt" : "Zt.zt"));
            w.Write(kBig);
            ::_exit(0);  // killed: nothing cleans up
        }
        ::waitpid(child, nullptr, 0);
    }
    // A write going on in another process, waiting for word to finish.
    int go[2], ready[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        DurableFileWriter w(dir / "list.txt");
        w.Write("from the live writer");
        (void)!::write(ready[1], "r", 1);
        char byte;
        (void)!::read(go[0], &byte, 1);
        w.Commit();
        ::_exit(0);
    }
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_EQ(Names(dir.path()).size(), 1u + kKilled + 1);
    RemoveLeftoverTemporaries(dir.path());
    EXPECT_EQ(Names(dir.path()).size(), 2u) << "killed writes' files were kept, or the live one was swept";
    (void)!::write(go[1], "g", 1);
    int status = 0;
    ::waitpid(writer, &status, 0);
    for (int fd : {go[0], go[1], ready[0], ready[1]}) ::close(fd);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"list.txt"});
    EXPECT_EQ(ReadFileBytes(dir / "list.txt"), "from the live writer");
}

// Sweeps that meet named temporary files at every moment of their making
// take none of a write going on: every write lands.
TEST(DurableFile, SweepsBesideWritesTakeNoWriteInProgress) {
    TempDir dir;
    const ScopedFileFaults noUnnamed{{FileStep::Unnamed, EOPNOTSUPP}};
    std::atomic<bool> done{false};
    std::thread sweeper([&] {
        while (!done) RemoveLeftoverTemporaries(dir.path());
    });
    auto writes = [&](const std::string& leaf) {
        std::string failures;
        for (int i = 0; i < 300; ++i) {
            try {
                WriteUserFile(dir / leaf, std::to_string(i));
            } catch (const EFileError& e) {
                failures += std::string(e.what()) + "\n";
            }
        }
        return failures;
    };
    std::string other;
    std::thread second([&] { other = writes("b.txt"); });
    const std::string first = writes("a.txt");
    second.join();
    done = true;
    sweeper.join();
    EXPECT_EQ(first + other, "");
    EXPECT_EQ(ReadFileBytes(dir / "a.txt"), "299");
    EXPECT_EQ(ReadFileBytes(dir / "b.txt"), "299");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// Where the file system has them, a write in progress has no name at all,
// so a kill leaves nothing behind to sweep.
TEST(DurableFile, AKilledWriteLeavesNothingBehind) {
    TempDir dir;
    const int probe = ::open(dir.path().c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (probe < 0) GTEST_SKIP() << "this file system has no unnamed files: " << std::strerror(errno);
    ::close(probe);
    WriteBytes(dir / "list.txt", "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DurableFileWriter w(dir / "list.txt");
        w.Write(kBig);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"list.txt"});
    EXPECT_EQ(ReadFileBytes(dir / "list.txt"), "old");
}

// Runs `fn` as `user` where /proc is not there, as in some containers and
// sandboxes: in a child with a mount namespace of its own, an empty file
// system laid over /proc.  "no namespace: ..." where that cannot be had.
std::string RunAsWithoutProc(const kvtest::TestUser& user, const std::function<std::string()>& fn) {
    int out[2];
    if (::pipe(out) != 0) return "no namespace: pipe";
    const pid_t pid = ::fork();
    if (pid < 0) return "no namespace: fork";
    if (pid == 0) {
        ::close(out[0]);
        std::string result;
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
            result = std::string("no namespace: ") + std::strerror(errno);
        else
            result = kvtest::RunAs(user, fn);
        (void)!::write(out[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(out[1]);
    std::string result;
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        result.append(buf, std::size_t(n));
    }
    ::close(out[0]);
    ::waitpid(pid, nullptr, 0);
    return result;
}

// Without /proc a user who is not root cannot give an unnamed file a name,
// so the temporary file is named from the start: every kind of write still
// lands, and leaves nothing beside the file.
TEST(DurableFile, WithoutProcAUserWhoIsNotRootStillWrites) {
    if (!kvtest::CanChangeUser()) GTEST_SKIP() << "becoming another user needs root";
    TempDir dir;
    const fs::path home = dir / "home";
    fs::create_directories(home);
    ASSERT_EQ(::chown(home.c_str(), kvtest::Owner().uid, kvtest::Owner().gid), 0);
    ::chmod(home.c_str(), 0700);
    const struct {
        const char* what;
        std::function<void(const fs::path&)> write;
    } writes[] = {
        {"the program's own file", [](const fs::path& f) { WriteWholeFile(f, std::string_view("new")); }},
        {"a place the user chose", [](const fs::path& f) { WriteUserFile(f, "new"); }},
        {"in steps", [](const fs::path& f) {
             DurableFileWriter w(f);
             w.Write("new");
             w.Flush();
             w.Commit();
         }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        const fs::path file = home / "list.txt";
        WriteBytes(file, "old");
        ASSERT_EQ(::chown(file.c_str(), kvtest::Owner().uid, kvtest::Owner().gid), 0);
        const std::string result = RunAsWithoutProc(kvtest::Owner(), [&] {
            if (::access("/proc/self/fd", F_OK) == 0) return std::string("/proc is still there");
            try {
                w.write(file);
                return std::string("written");
            } catch (const EFileError& e) {
                return std::string("refused: ") + e.what();
            }
        });
        if (result.rfind("no namespace", 0) == 0) GTEST_SKIP() << result;
        EXPECT_EQ(result, "written");
        EXPECT_EQ(ReadFileBytes(file), "new");
        EXPECT_EQ(Names(home), std::vector<std::string>{"list.txt"});
    }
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
