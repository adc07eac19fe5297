// Writes to places the user chose, with a real second user on the machine
// who shares a folder with the user (by group, or one everyone may write to)
// and plants links there or swaps folders for links while the user writes.
#include <gtest/gtest.h>

#include <chrono>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/durable_file.h"
#include "support/cp1251.h"
#include "support/other_users.h"
#include "support/temp_dir.h"

using namespace kv;
using kvtest::BackgroundAs;
using kvtest::Owner;
using kvtest::ReadFileBytes;
using kvtest::RunAs;
using kvtest::Stranger;
using kvtest::TempDir;
using kvtest::TestUser;
namespace fs = std::filesystem;

namespace {

const char kSecret[] = "secret contacts";

void Make(const fs::path& p, const std::string& bytes, const TestUser& user, mode_t mode) {
    FILE* f = std::fopen(p.c_str(), "wb");
    ASSERT_NE(f, nullptr) << p;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    ASSERT_EQ(::chown(p.c_str(), user.uid, user.gid), 0);
    ASSERT_EQ(::chmod(p.c_str(), mode), 0);
}

void MakeFolder(const fs::path& p, uid_t uid, gid_t gid, mode_t mode) {
    fs::create_directories(p);
    ASSERT_EQ(::chown(p.c_str(), uid, gid), 0);
    ASSERT_EQ(::chmod(p.c_str(), mode), 0);  // after chown, which drops the set-group bit
}

struct stat StatOf(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st;
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// What a write as the user came to, told so the parent can check it.
std::string WriteAsOwner(const fs::path& target) {
    return RunAs(Owner(), [&] {
        try {
            WriteUserFile(target, kSecret);
            return std::string("written");
        } catch (const EFileError& e) {
            return "refused " + std::to_string(e.Error()) + ": " + kvtest::U(e.what());
        }
    });
}

std::string PlantLink(const fs::path& to, const fs::path& link) {
    return RunAs(Stranger(), [&] {
        return std::string(::symlink(to.c_str(), link.c_str()) == 0 ? "ok" : std::strerror(errno));
    });
}

// The user's private folder with a private file in it: what a planted link
// aims at.
class Scene {
public:
    Scene() {
        MakeFolder(home, Owner().uid, Owner().gid, 0700);
        Make(precious, "keep me", Owner(), 0600);
    }
    TempDir dir;
    const fs::path home = dir / "home";
    const fs::path precious = home / "precious.txt";
};

#define SKIP_UNLESS_USERS_CHANGE() \
    if (!kvtest::CanChangeUser()) GTEST_SKIP() << "becoming another user needs root"

}  // namespace

// A folder someone else may write to, by group as well as by others, or one
// that is someone else's: a link the other one planted there is not
// followed, to the file or to a folder on the way, while the user's own
// link there and a link in a folder no one else may change are followed.
TEST(SharedFolder, AnotherUsersLinkIsNotFollowed) {
    SKIP_UNLESS_USERS_CHANGE();
    const struct {
        const char* what;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool othersMayWrite;
    } folders[] = {
        {"shared by group 0775", Owner().uid, kvtest::kSharedGroup, 0775, true},
        {"shared by group 2775", Owner().uid, kvtest::kSharedGroup, 02775, true},
        {"shared by group 0770", Owner().uid, kvtest::kSharedGroup, 0770, true},
        {"everyone's 1777", 0, 0, 01777, true},
        {"everyone's 0777", 0, 0, 0777, true},
        {"the other user's own 0755", Stranger().uid, Stranger().gid, 0755, true},
        {"the user's own 0755", Owner().uid, Owner().gid, 0755, false},
    };
    for (const auto& f : folders) {
        SCOPED_TRACE(f.what);
        Scene s;
        const fs::path shared = s.dir / "shared";
        MakeFolder(shared, f.owner, f.group, f.mode);
        if (f.othersMayWrite && f.owner != Owner().uid) {
            ASSERT_EQ(PlantLink(s.precious, shared / "export.txt"), "ok");
            ASSERT_EQ(PlantLink(s.home, shared / "folder"), "ok");
        } else {
            // Where the other user cannot plant it, the link is theirs all the same.
            for (const auto& [to, link] : {std::pair{s.precious, shared / "export.txt"}, {s.home, shared / "folder"}}) {
                fs::create_symlink(to, link);
                ASSERT_EQ(::lchown(link.c_str(), Stranger().uid, Stranger().gid), 0);
            }
        }
        fs::create_symlink(s.precious, shared / "mine.txt");
        ASSERT_EQ(::lchown((shared / "mine.txt").c_str(), Owner().uid, Owner().gid), 0);

        for (const fs::path& target : {shared / "export.txt", shared / "folder" / "precious.txt"}) {
            SCOPED_TRACE(target);
            Make(s.precious, "keep me", Owner(), 0600);
            const std::string result = WriteAsOwner(target);
            if (f.othersMayWrite) {
                EXPECT_EQ(result.rfind("refused 13: ", 0), 0u) << result;
                EXPECT_NE(result.find("символическую ссылку"), std::string::npos) << result;
                EXPECT_EQ(ReadFileBytes(s.precious), "keep me");
            } else {
                EXPECT_EQ(result, "written");
                EXPECT_EQ(ReadFileBytes(s.precious), kSecret);
            }
            EXPECT_TRUE(fs::is_symlink(shared / "export.txt"));
        }
        Make(s.precious, "keep me", Owner(), 0600);
        EXPECT_EQ(WriteAsOwner(shared / "mine.txt"), "written");
        EXPECT_EQ(ReadFileBytes(s.precious), kSecret);
        EXPECT_TRUE(fs::is_symlink(shared / "mine.txt"));
        EXPECT_EQ(Names(s.home), std::vector<std::string>{"precious.txt"}) << "a temporary file was left";
    }
}

// The user's own link to a folder elsewhere (a "Documents" kept on another
// disk) still leads the write there, through a shared folder too.
TEST(SharedFolder, TheUsersOwnLinksLeadTheWay) {
    SKIP_UNLESS_USERS_CHANGE();
    Scene s;
    const fs::path docs = s.home / "docs", shared = s.dir / "shared";
    MakeFolder(docs, Owner().uid, Owner().gid, 0700);
    MakeFolder(shared, 0, 0, 01777);
    for (const fs::path& link : {s.dir / "Documents", shared / "Documents"}) {
        fs::create_symlink(docs, link);
        ASSERT_EQ(::lchown(link.c_str(), Owner().uid, Owner().gid), 0);
    }
    EXPECT_EQ(WriteAsOwner(s.dir / "Documents" / "list.txt"), "written");
    EXPECT_EQ(WriteAsOwner(shared / "Documents" / ".." / "docs" / "list2.txt"), "written");
    EXPECT_EQ(ReadFileBytes(docs / "list.txt"), kSecret);
    EXPECT_EQ(ReadFileBytes(docs / "list2.txt"), kSecret);
    EXPECT_EQ(StatOf(docs / "list.txt").st_uid, Owner().uid);
    EXPECT_EQ(StatOf(docs / "list.txt").st_mode & 0777, 0600u);
}

// The other user owns a folder on the export's way and swaps it for a link
// to the user's private folder and back, again and again, while the user
// exports: every export lands in the chosen folder or is refused (as a link
// that is not followed, or the folder not there at that moment), none lands
// in the private folder, and the other user reads nothing.
TEST(SharedFolder, AFolderSwappedForALinkMeanwhileMovesNoWrite) {
    SKIP_UNLESS_USERS_CHANGE();
    Scene s;
    const fs::path theirs = s.dir / "theirs";
    MakeFolder(theirs, Stranger().uid, Stranger().gid, 0755);
    const fs::path out = theirs / "out", aside = theirs / "out.real";
    MakeFolder(out, Stranger().uid, Stranger().gid, 0777);
    Make(s.home / "list.txt", "keep me", Owner(), 0600);

    BackgroundAs swapper(Stranger(), [&](const volatile sig_atomic_t& stop) {
        int swaps = 0, reads = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!stop && std::chrono::steady_clock::now() < deadline) {
            if (::rename(out.c_str(), aside.c_str()) == 0) {
                (void)!::symlink(s.home.c_str(), out.c_str());
                ++swaps;
                for (int spin = 0; spin < 200; ++spin) asm volatile("");
                (void)!::unlink(out.c_str());
                (void)!::rename(aside.c_str(), out.c_str());
            }
            ::usleep(100);  // the folder in place for a while, so exports get through too
            // Whatever of the user's it can open, it reads.
            for (const fs::path& folder : {out, aside}) {
                for (const std::string& name : Names(folder)) {
                    const int fd = ::open((folder / name).c_str(), O_RDONLY | O_NONBLOCK);
                    if (fd < 0) continue;
                    char buf[64] = {};
                    if (::read(fd, buf, sizeof buf - 1) > 0 && std::strstr(buf, "secret")) ++reads;
                    ::close(fd);
                }
            }
        }
        return std::to_string(swaps) + " " + std::to_string(reads);
    });
    const std::string results = RunAs(Owner(), [&] {
        int written = 0, refused = 0;
        std::string other;
        for (int i = 0; i < 300; ++i) {
            try {
                WriteUserFile(out / "list.txt", kSecret);
                ++written;
            } catch (const EFileError& e) {
                const bool linkRefused =
                    e.Error() == EACCES && kvtest::U(e.what()).find("символическую ссылку") != std::string::npos;
                if (linkRefused || e.Error() == ENOENT) ++refused;
                else other = kvtest::U(e.what());
            }
        }
        return std::to_string(written) + " " + std::to_string(refused) + (other.empty() ? "" : " " + other);
    });
    const std::string swapped = swapper.Stop();
    SCOPED_TRACE("written, refused: " + results + "; swaps, reads: " + swapped);
    int written = 0, refused = 0, swaps = 0, reads = -1;
    ASSERT_EQ(std::sscanf(results.c_str(), "%d %d", &written, &refused), 2);
    ASSERT_EQ(std::sscanf(swapped.c_str(), "%d %d", &swaps, &reads), 2);
    EXPECT_EQ(written + refused, 300) << "some failed otherwise";
    EXPECT_GT(written, 0);
    EXPECT_GT(swaps, 0);
    EXPECT_EQ(reads, 0) << "the other user read an export";
    EXPECT_EQ(ReadFileBytes(s.home / "list.txt"), "keep me") << "an export landed in the private folder";
    EXPECT_EQ(Names(s.home), (std::vector<std::string>{"list.txt", "precious.txt"}));
    const fs::path landed = fs::is_directory(fs::symlink_status(out)) ? out : aside;
    EXPECT_EQ(ReadFileBytes(landed / "list.txt"), kSecret);
}

// The file at the export's name decides the new file's mode only when it is
// a file of the user's own: another user's 0666 file there (in a folder
// shared by group), or another user's link to one (planted and removed again
// and again in folders everyone may write to), never opens the export to
// them, not even while it is being written.
TEST(SharedFolder, AnotherUsersFileOrLinkAtTheNameLendsNoMode) {
    SKIP_UNLESS_USERS_CHANGE();
    {
        Scene s;
        const fs::path shared = s.dir / "shared";
        MakeFolder(shared, Owner().uid, kvtest::kSharedGroup, 02775);
        Make(shared / "export.txt", "bait", Stranger(), 0666);
        EXPECT_EQ(WriteAsOwner(shared / "export.txt"), "written");
        const struct stat st = StatOf(shared / "export.txt");
        EXPECT_EQ(st.st_uid, Owner().uid);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(RunAs(Stranger(), [&] { return std::to_string(::open((shared / "export.txt").c_str(), O_RDONLY)); }),
                  "-1");
    }
    for (const mode_t mode : {01777u, 0777u}) {
        SCOPED_TRACE(mode);
        Scene s;
        const fs::path shared = s.dir / "shared", bait = s.dir / "bait";
        MakeFolder(shared, 0, 0, mode);
        MakeFolder(bait, Stranger().uid, Stranger().gid, 0755);
        Make(bait / "open.txt", "bait", Stranger(), 0666);
        const fs::path name = shared / "export.txt";
        BackgroundAs planter(Stranger(), [&](const volatile sig_atomic_t& stop) {
            int reads = 0;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!stop && std::chrono::steady_clock::now() < deadline) {
                (void)!::symlink((bait / "open.txt").c_str(), name.c_str());
                for (const std::string& n : Names(shared)) {
                    const int fd = ::open((shared / n).c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
                    if (fd < 0) continue;
                    char buf[64] = {};
                    if (::read(fd, buf, sizeof buf - 1) > 0 && std::strstr(buf, "secret")) ++reads;
                    ::close(fd);
                }
                (void)!::unlink(name.c_str());
            }
            return std::to_string(reads);
        });
        const std::string modes = RunAs(Owner(), [&] {
            std::string wide;
            for (int i = 0; i < 200; ++i) {
                try {
                    WriteUserFile(name, kSecret);
                    struct stat st {};
                    if (::lstat(name.c_str(), &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 0077))
                        wide += " " + std::to_string(st.st_mode & 0777);
                } catch (const EFileError&) {
                    // Refused while the link was there, or the link was
                    // gone from under the rename: either way nothing written.
                }
            }
            return wide;
        });
        EXPECT_EQ(planter.Stop(), "0") << "the other user read the contacts";
        EXPECT_EQ(modes, "") << "exports left open to others";
        EXPECT_EQ(ReadFileBytes(bait / "open.txt"), "bait");
    }
}

// As the user: a replaced file of the user's keeps its mode, a new one is
// the user's alone, and no temporary file is left.
TEST(SharedFolder, TheUsersOwnFileKeepsItsMode) {
    SKIP_UNLESS_USERS_CHANGE();
    Scene s;
    const fs::path shared = s.dir / "shared";
    MakeFolder(shared, Owner().uid, kvtest::kSharedGroup, 02775);
    for (const mode_t mode : {0644u, 0640u, 0660u, 0600u, 0400u}) {
        SCOPED_TRACE(mode);
        Make(shared / "list.txt", "old", Owner(), mode);
        EXPECT_EQ(WriteAsOwner(shared / "list.txt"), "written");
        EXPECT_EQ(StatOf(shared / "list.txt").st_mode & 0777, mode);
        EXPECT_EQ(ReadFileBytes(shared / "list.txt"), kSecret);
    }
    EXPECT_EQ(WriteAsOwner(shared / "new.txt"), "written");
    EXPECT_EQ(StatOf(shared / "new.txt").st_mode & 0777, 0600u);
    EXPECT_EQ(Names(shared), (std::vector<std::string>{"list.txt", "new.txt"}));
}
