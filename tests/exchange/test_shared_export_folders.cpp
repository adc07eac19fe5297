// Exports and backups into folders other users share, and several exports
// into one folder at once.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/durable_file.h"
#include "core/text1251.h"
#include "exchange/backup_file.h"
#include "exchange/text_export.h"
#include "export_fixture.h"
#include "support/other_users.h"

using namespace kv;
using namespace kvtest;
namespace fs = std::filesystem;

namespace {

// Creates the folder with any missing parents and gives it the owner, group and mode passed in.
void MakeFolder(const fs::path& p, uid_t uid, gid_t gid, mode_t mode) {
    fs::create_directories(p);
    ASSERT_EQ(::chown(p.c_str(), uid, gid), 0);
    ASSERT_EQ(::chmod(p.c_str(), mode), 0);
}

// Writes the bytes and makes the file belong to the user, readable and writable by that user
// alone.
void MakeFile(const fs::path& p, const std::string& bytes, const TestUser& user) {
    WriteCp1251File(p, bytes);
    ASSERT_EQ(::chown(p.c_str(), user.uid, user.gid), 0);
    ASSERT_EQ(::chmod(p.c_str(), 0600), 0);
}

// Runs the whole export sequence for one plain contact into file, either as one whole write or in
// pieces. It returns "written" only when no exception leaves the sequence.
std::string ExportList(const fs::path& file, bool whole) {
    const auto c = PlainContact("Secret Contact");
    TTextListExportClass format;
    FakeOwner owner;
    RunExportSequence(format, {kExportTextList, {c.get()}, file}, owner, nullptr,
                      whole ? TExportPieces::Whole() : TExportPieces{});
    return "written";
}

}  // namespace

// An export (whole or in pieces), a backup and the daily automatic backup
// into a folder the user shares with a group: the other member's link at
// the file's name, or in place of a folder on the way, is not followed.
TEST(SharedExportFolder, AGroupMembersLinkRedirectsNoExportOrBackup) {
    // Creating a link as one user and writing as another needs the right to switch users.
    if (!CanChangeUser()) GTEST_SKIP() << "becoming another user needs root";
    TempDir dir;
    const fs::path home = dir / "home", shared = dir / "team", precious = home / "private.txt";
    MakeFolder(home, Owner().uid, Owner().gid, 0700);
    // Mode 02770 gives owner and group full access plus the setgid bit, so the group member can
    // put links into the folder.
    MakeFolder(shared, Owner().uid, kSharedGroup, 02770);
    // A fixed date fixes the daily backup's name, and a file of that name in home must survive
    // every case.
    const TDateTime today = At(2024, 5, 6, 7, 8, 9);
    const std::string daily = Cp1251ToUtf8(DailyBackupFileName(today));
    MakeFile(home / daily, "keep me", Owner());
    // The link either stands at the name being written and points to private.txt, or stands in
    // place of a folder on the way and points to home, where private.txt and the daily backup name
    // both lie.
    const struct {
        const char* what;
        fs::path link, to;
        std::function<std::string()> write;
    } cases[] = {
        {"export whole", shared / "list.txt", precious, [&] { return ExportList(shared / "list.txt", true); }},
        {"export in pieces", shared / "list.txt", precious, [&] { return ExportList(shared / "list.txt", false); }},
        {"export through a folder", shared / "out", home,
         [&] { return ExportList(shared / "out" / "private.txt", true); }},
        {"backup", shared / "copy.ztb", precious,
         [&] {
             SaveTransportableFile(shared / "copy.ztb", "<backup/>");
             return std::string("written");
         }},
        {"daily backup", shared / "auto", home,
         [&] {
             const fs::path file = BackupFileName(Utf8ToCp1251((shared / "auto").string()), dir / "data", today);
             SaveTransportableFile(file, "<backup/>");
             return file.string();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every round starts from the same precious file and a fresh link made by the other user.
        MakeFile(precious, "keep me", Owner());
        fs::remove(c.link);
        ASSERT_EQ(RunAs(Stranger(), [&] { return std::string(::symlink(c.to.c_str(), c.link.c_str()) == 0 ? "ok" : "no"); }),
                  "ok");
        // The owner's write must end in an exception that names a symbolic link, leave both files
        // in home as they were, and leave the link standing.
        const std::string result = RunAs(Owner(), c.write);
        EXPECT_NE(result.find("exception: "), std::string::npos) << result;
        EXPECT_NE(U(result).find("символическую ссылку"), std::string::npos) << U(result);
        EXPECT_EQ(ReadFileBytes(precious), "keep me");
        EXPECT_EQ(ReadFileBytes(home / daily), "keep me");
        EXPECT_TRUE(fs::is_symlink(c.link));
    }
    // Home must hold only its two files, so no write left a file there through a link.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(home)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{daily, "private.txt"}));
}

// Exports into one folder at the same time, again and again: each
// finishes, and each file is whole.  (Each export sweeps the folder first;
// another's temporary file must never look like a leftover to it.)
TEST(SharedExportFolder, ExportsIntoOneFolderAtOnceAllSucceed) {
    // Each of three child processes exports its own contact 300 times into the same folder. The
    // expected bytes come from one export each, made before the children start.
    TempDir dir;
    constexpr int kWriters = 3, kRounds = 300;
    std::string expected[kWriters];
    const auto name = [](int k) { return "list" + std::to_string(k); };
    for (int k = 0; k < kWriters; ++k) {
        const auto c = PlainContact(name(k));
        TTextListExportClass format;
        ASSERT_TRUE(Export(format, {c.get()}, dir / ("expected" + std::to_string(k))));
        expected[k] = ReadFileBytes(dir / ("expected" + std::to_string(k)));
    }
    pid_t children[kWriters];
    for (int k = 0; k < kWriters; ++k) {
        children[k] = ::fork();
        ASSERT_GE(children[k], 0);
        if (children[k] == 0) {
            // Any false return, wrong bytes or exception counts as a failure. The count becomes
            // the exit status, capped at 100 so it fits the status byte, and _exit leaves without
            // running the test framework's exit handlers.
            int failures = 0;
            const auto c = PlainContact(name(k));
            const fs::path file = dir / (name(k) + ".txt");
            for (int i = 0; i < kRounds; ++i) {
                try {
                    TTextListExportClass format;
                    if (!Export(format, {c.get()}, file) || ReadFileBytes(file) != expected[k]) ++failures;
                } catch (const std::exception&) {
                    ++failures;
                }
            }
            ::_exit(failures > 100 ? 100 : failures);
        }
    }
    // The parent expects each child to exit normally with no failures, and each file to hold its
    // expected bytes.
    for (int k = 0; k < kWriters; ++k) {
        int status = 0;
        ASSERT_EQ(::waitpid(children[k], &status, 0), children[k]);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "exports that failed in child " << k;
        EXPECT_EQ(ReadFileBytes(dir / (name(k) + ".txt")), expected[k]);
    }
    // The folder must hold exactly the three reference files and the three exported files; any
    // further regular file is a temporary file left behind.
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2u * kWriters) << "a temporary file was left";
}
