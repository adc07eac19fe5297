// The program's own files in a data folder other users may write (one a
// group shares): a link another member put in the place of one of them, or
// in the place of the data folder itself, never turns a write onto a file of
// the user's elsewhere, and is told in Russian; the user's own links work as
// before.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "core/data_recovery.h"
#include "core/data_session.h"
#include "core/datafile.h"
#include "core/settings_pool.h"
#include "core/task_log.h"
#include "support/cp1251.h"
#include "support/shared_folder.h"

using namespace kv;
namespace fs = std::filesystem;

namespace {

// What a write returns when it went through; any other result is the message the user would be
// shown.
constexpr const char* kWritten = "written";

// One of the program's writes in its data folder, run as the user: kWritten,
// or what the user is told (UTF-8).
struct OwnWrite {
    const char* what;
    const char* name;                          // the file written
    std::vector<const char*> present;          // files of the user's there before
    std::function<std::string(const fs::path& folder)> write;
};

// Saves empty contents. Errors thrown become their SaveErrorText, and a first save that leaves the
// backup flag set reports "no backup copy" instead of success.
std::string SaveData(const fs::path& folder, bool firstSave) {
    DataFileContents contents;
    bool backup = firstSave;
    try {
        SaveDataFile(folder, kDefaultDataFileKey, contents, backup);
    } catch (const std::exception& e) {
        return kvtest::U(SaveErrorText(e));
    }
    return firstSave && backup ? "no backup copy" : kWritten;
}

// Each write names the file it produces and the user's files placed beforehand, so keeping aside
// and restoring have a file to work on.
const OwnWrite kWrites[] = {
    {"data file save", kDataFileName, {}, [](const fs::path& f) { return SaveData(f, false); }},
    {"first save's backup copy", kBackupFileName, {kDataFileName}, [](const fs::path& f) { return SaveData(f, true); }},
    {"damaged file kept aside", kDataFileName, {kDataFileName},
     [](const fs::path& f) {
         const DamagedFileAside aside = KeepDamagedFileAside(f);
         return aside.kept ? std::string(kWritten) : kvtest::U(aside.error);
     }},
    {"backup copy put back", kDataFileName, {kBackupFileName},
     [](const fs::path& f) {
         std::string why;
         return RestoreBackupCopy(f, &why) ? std::string(kWritten) : kvtest::U(why);
     }},
    {"settings", "kvarnel.ini", {},
     [](const fs::path& f) {
         TMemIniFile ini(f / "kvarnel.ini");
         ini.WriteString("MainWindow", "ToolBar", "1");
         try {
             ini.UpdateFile();
         } catch (const std::exception& e) {
             return kvtest::U(e.what());
         }
         return std::string(kWritten);
     }},
    {"task log", "kvarnel.tasklog.txt", {},
     [](const fs::path& f) {
         // WriteTaskLog returns only true or false, so a refused write shows as "not written"
         // rather than a message, the case the checks below single out.
         SetTaskLogFolder(f);
         SetLogTasksExecution(true);
         return std::string(WriteTaskLog("task done") ? kWritten : "not written");
     }},
};

// Sorted so that two listings compare equal whatever order the directory yields.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Permission bits with setuid, setgid and sticky; on a failed stat the zeroed struct gives 0.
mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

}  // namespace

TEST(OwnFilesInASharedFolder, AnotherMembersLinkIsNotFollowed) {
    // Planting links as another member and writing as the user both need switching users.
    if (!kvtest::CanChangeUser()) GTEST_SKIP() << "becoming another user needs root";
    const kvtest::TestUser user = kvtest::Owner();
    enum class Link { AtTheName, AtTheDataFolder, UsersOwnAtTheDataFolder };
    const struct {
        const char* what;
        Link link;
    } places[] = {
        {"another member's link in place of the file", Link::AtTheName},
        {"the data folder is another member's link", Link::AtTheDataFolder},
        {"the data folder is the user's own link", Link::UsersOwnAtTheDataFolder},
    };
    for (const auto& place : places) {
        for (const OwnWrite& w : kWrites) {
            SCOPED_TRACE(std::string(place.what) + ": " + w.what);
            const kvtest::SharedFolder scene(user);
            // Readable by the group: a step that made it private would show.
            ASSERT_EQ(::chmod(scene.precious.c_str(), 0640), 0);
            const fs::path own = scene.dir / "own";
            // folder is where the program writes; real is where the user's files actually lie,
            // either the shared folder or the data link's target.
            fs::path folder = scene.shared, real = scene.shared;
            if (place.link == Link::AtTheDataFolder) {
                folder = scene.shared / "data";
                // Another member's link aims into the user's private home, which must stay
                // unchanged.
                real = scene.home;
            } else if (place.link == Link::UsersOwnAtTheDataFolder) {
                folder = scene.shared / "data";
                real = own;
                fs::create_directories(own);
                ASSERT_EQ(::chown(own.c_str(), user.uid, user.gid), 0);
                ASSERT_EQ(::chmod(own.c_str(), 0700), 0);
            }
            for (const char* name : w.present) {
                kvtest::WriteCp1251File(real / name, "the user's");
                // The planted files are created as root, so they are handed to the user as a real
                // user's files would be.
                ASSERT_EQ(::chown((real / name).c_str(), user.uid, user.gid), 0);
            }
            if (place.link == Link::AtTheName) {
                ASSERT_EQ(scene.PlantLink(folder / w.name), "");
            } else if (place.link == Link::AtTheDataFolder) {
                // Made as the stranger, so the data-folder link is owned by another member.
                const std::string planted = kvtest::RunAs(kvtest::Stranger(), [&] {
                    return std::string(::symlink(real.c_str(), folder.c_str()) == 0 ? "" : "not planted");
                });
                ASSERT_EQ(planted, "");
            } else {
                ASSERT_EQ(::symlink(real.c_str(), folder.c_str()), 0);
                // lchown changes the link itself, making it the user's own link.
                ASSERT_EQ(::lchown(folder.c_str(), user.uid, user.gid), 0);
            }
            const std::vector<std::string> homeBefore = Names(scene.home);

            const std::string result = kvtest::RunAs(user, [&] { return w.write(folder); });

            EXPECT_TRUE(scene.Kept());
            EXPECT_EQ(ModeOf(scene.precious), 0640u);
            EXPECT_EQ(Names(scene.home), homeBefore) << "a file was written in the user's private folder";
            // The backup copy is the one write that, meeting a link at its name, goes through, and
            // the check below requires a regular file there, not a link.
            const bool replacesTheLink = place.link == Link::AtTheName && std::string(w.name) == kBackupFileName;
            if (place.link == Link::UsersOwnAtTheDataFolder || replacesTheLink) {
                EXPECT_EQ(result, kWritten);
                EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(real / w.name)));
            } else if (std::string(w.name) == "kvarnel.tasklog.txt") {
                EXPECT_EQ(result, "not written");
            } else {
                // Every other refused write must tell the user in Russian that a symbolic link was
                // met.
                EXPECT_NE(result.find("символическую ссылку"), std::string::npos) << result;
            }
        }
    }
}
