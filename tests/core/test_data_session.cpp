#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/data_session.h"
#include "core/durable_file.h"
#include "core/lock_file.h"
#include "core/reminder.h"
#include "support/cp1251.h"
#include "support/temp_dir.h"
#include "testdata/datagen.h"

using namespace kv;
using kvtest::ReadFileBytes;
using kvtest::TempDir;

namespace {

const std::string kKey = kDefaultDataFileKey;
namespace fs = std::filesystem;

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A data file of `names` contacts written straight by the core.
std::string FileWith(const fs::path& folder, std::vector<std::string> names, int version = kDataFormatVersion) {
    DataFileContents c;
    c.version = version;
    for (const auto& n : names) {
        auto r = std::make_unique<TAddressRecord>();
        r->fio = n;
        c.contacts.Add(std::move(r));
    }
    TempDir scratch;
    bool backup = false;
    if (version > kDataFormatVersion) {
        // The writer refuses newer versions: spell the plain stream and
        // encipher it the same way the saver does.
        TMemoryStream plain, ciphered;
        WriteDataStream(plain, c);
        std::string bytes = plain.TakeBytes();
        const std::int32_t v = version;
        std::memcpy(bytes.data(), &v, 4);
        std::memcpy(bytes.data() + 4, &v, 4);
        TMemoryStream in;
        in.Write(bytes.data(), bytes.size());
        EncryptDataStream(in, ciphered, kKey);
        WriteBytes(folder / kDataFileName, ciphered.TakeBytes());
    } else {
        SaveDataFile(scratch.path(), kKey, c, backup);
        fs::copy_file(scratch / kDataFileName, folder / kDataFileName, fs::copy_options::overwrite_existing);
    }
    return ReadFileBytes(folder / kDataFileName);
}

std::vector<std::string> NamesIn(const std::string& bytes) {
    TempDir dir;
    WriteBytes(dir / kDataFileName, bytes);
    DataFileContents c;
    LoadDataFile(dir.path(), kKey, c);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < c.contacts.Count(); ++i) names.push_back(c.contacts[i]->fio);
    return names;
}

enum class File { None, Good, Damaged, Newer };
enum class Password { Right, Wrong };

struct StartCase {
    const char* name;
    bool lockHeldElsewhere;
    File file;
    Password password;
    SessionState state;
    bool saves;           // the edit reaches "Zt.zt"
    bool backupRotated;   // "Zt.~zt" becomes the file of the start
};

}  // namespace

// Every way a run can start, what it may write, and what is on disk after an
// edit, an automatic save, another edit, a second save and the end.
TEST(DataSession, StatesDecideWhatIsSavedAndWhatIsKept) {
    const StartCase cases[] = {
        {"loaded", false, File::Good, Password::Right, SessionState::Loaded, true, true},
        {"first start", false, File::None, Password::Right, SessionState::Loaded, true, false},
        {"damaged, started empty", false, File::Damaged, Password::Right, SessionState::StartedEmpty, true, false},
        {"newer version", false, File::Newer, Password::Right, SessionState::ReadOnly, false, false},
        {"wrong password", false, File::Good, Password::Wrong, SessionState::Abandoned, false, false},
        {"lock held elsewhere", true, File::Good, Password::Right, SessionState::ReadOnly, false, false},
        {"lock held, damaged", true, File::Damaged, Password::Right, SessionState::ReadOnly, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string start;
        switch (c.file) {
        case File::None: break;
        case File::Good: start = FileWith(dir.path(), {"start"}); break;
        case File::Newer: start = FileWith(dir.path(), {"start"}, 16); break;
        case File::Damaged:
            start = "not a data file at all";
            WriteBytes(dir / kDataFileName, start);
            break;
        }
        // An older backup copy, except on a first start.
        std::string oldBackup;
        if (c.file != File::None) {
            TempDir other;
            oldBackup = FileWith(other.path(), {"older"});
            WriteBytes(dir / kBackupFileName, oldBackup);
        }
        DataDirectoryLock elsewhere;
        if (c.lockHeldElsewhere) {
            ASSERT_TRUE(elsewhere.LockDataDirectory(dir.path()));
        }

        DataFileContents data;
        DataSession session;
        ASSERT_EQ(session.Open(dir.path()), !c.lockHeldElsewhere);
        {
            // What the window does, the user answering a failed load with
            // "start with an empty data set".
            bool loaded = true;
            try {
                if (!session.NothingToLoad()) LoadDataFile(dir.path(), kKey, data);
            } catch (const std::exception&) {
                loaded = false;
            }
            if (!loaded) {
                data.Clear();
                session.StartEmpty();
            } else if (c.password == Password::Wrong) {
                session.Abandon();
            } else {
                session.Accept(data.IsNewerFormat());
            }
        }
        EXPECT_EQ(session.State(), c.state);
        EXPECT_EQ(session.MayStore(), c.saves);
        if (c.state == SessionState::Abandoned) {
            // The folder is free at once for the next start.
            DataDirectoryLock next;
            EXPECT_TRUE(next.LockDataDirectory(dir.path()));
        }

        auto edit = [&](const char* name) {
            auto r = std::make_unique<TAddressRecord>();
            r->fio = name;
            data.contacts.Add(std::move(r));
            session.MarkChanged();
        };
        edit("first");
        EXPECT_TRUE(session.Modified());
        EXPECT_EQ(session.SaveInBackground(CopyForSave(data), kKey, {}), c.saves);
        EXPECT_TRUE(session.FinishSave().ok);
        EXPECT_EQ(session.Modified(), !c.saves);
        if (c.saves) {
            EXPECT_EQ(NamesIn(ReadFileBytes(dir / kDataFileName)).back(), "first");
            EXPECT_EQ(ReadFileBytes(dir / kBackupFileName), c.backupRotated ? start : oldBackup);
        }
        edit("second");
        EXPECT_EQ(session.FinalSaveNeeded(), c.saves);
        if (session.FinalSaveNeeded()) {
            EXPECT_TRUE(session.Save(data, kKey));
        }
        session.End();
        EXPECT_EQ(session.State(), SessionState::Ended);

        if (c.saves) {
            EXPECT_EQ(NamesIn(ReadFileBytes(dir / kDataFileName)).back(), "second");
            // The second save of the run leaves the backup copy alone.
            EXPECT_EQ(ReadFileBytes(dir / kBackupFileName), c.backupRotated ? start : oldBackup);
        } else {
            EXPECT_EQ(ReadFileBytes(dir / kDataFileName), start);
            EXPECT_EQ(ReadFileBytes(dir / kBackupFileName), oldBackup);
        }
        if (c.file == File::None) {
            EXPECT_FALSE(fs::exists(dir / kBackupFileName));
        }
        // Our lock file goes with us; another holder's stays.
        EXPECT_EQ(fs::exists(dir / kLockFileName), c.lockHeldElsewhere);
    }
}

// The copy a background save writes holds every stored field: its plain
// stream is the original's byte for byte (malformed identifiers included,
// which a save writes unrepaired), and so is the file.
TEST(DataSession, BackgroundSaveWritesTheSameBytes) {
    DataFileContents data;
    kvtestdata::DataGenerator gen;
    gen.Fill(data, 300);  // every task kind, memos, dates, additions
    data.tasks[0]->association = "some-key";
    data.contacts[1]->id = "not an identifier";
    data.memos[1]->id.clear();
    data.tasks[1]->id = "-";
    TAddressRecord& full = *data.contacts[2];  // every stored field set
    full.icon = 7;
    full.display_style = 0x0102;
    full.spec = 123.5;
    full.creation = 100.25;
    full.modification = 200.75;
    full.address = "a\tb";
    full.comment = "c";
    full.webs.push_back("w\tx");
    full.additions.push_back("n\tv");
    full.dates.push_back("2020\t1\t2\t0\t0\td");
    full.default_mail = "m";
    full.default_dial = "d";
    full.default_web = "w";
    full.group = "g";

    TMemoryStream before, copied;
    WriteDataStream(before, data);
    auto copy = CopyForSave(data);
    WriteDataStream(copied, *copy);
    EXPECT_EQ(before.TakeBytes(), copied.TakeBytes());
    EXPECT_EQ(data.contacts[1]->id, "not an identifier");
    EXPECT_EQ(data.memos[1]->id, "");

    TempDir one, two;
    DataSession direct, background;
    direct.Open(one.path());
    direct.Accept(false);
    background.Open(two.path());
    background.Accept(false);
    ASSERT_TRUE(direct.Save(data, kKey));
    ASSERT_TRUE(background.SaveInBackground(CopyForSave(data), kKey, {}));
    EXPECT_TRUE(background.FinishSave().ok);
    EXPECT_EQ(ReadFileBytes(one / kDataFileName), ReadFileBytes(two / kDataFileName));

    // A list long enough to be cut into slices copied by several threads
    // comes back whole and in order.
    DataFileContents big;
    gen.Fill(big, 70000);
    big.contacts[40000]->id = "not an identifier";
    TMemoryStream bigBefore, bigCopied;
    WriteDataStream(bigBefore, big);
    auto bigCopy = CopyForSave(big);
    WriteDataStream(bigCopied, *bigCopy);
    EXPECT_EQ(bigCopy->contacts.Count(), big.contacts.Count());
    EXPECT_EQ(bigBefore.TakeBytes(), bigCopied.TakeBytes());
}

// Edits made while a save is on its way are not counted as saved; the
// `finished` call comes from the worker once the file is in place.
TEST(DataSession, EditsDuringABackgroundSaveStayModified) {
    TempDir dir;
    DataFileContents data;
    kvtestdata::DataGenerator gen;
    gen.Fill(data, 2000);
    DataSession s;
    s.Open(dir.path());
    s.Accept(false);
    s.MarkChanged();
    std::atomic<bool> finished{false};
    ASSERT_TRUE(s.SaveInBackground(CopyForSave(data), kKey, [&] { finished = true; }));
    EXPECT_TRUE(s.Saving());
    s.MarkChanged();  // made while the worker writes
    EXPECT_TRUE(s.FinishSave().ok);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(s.Saving());
    EXPECT_TRUE(s.Modified());
    ASSERT_TRUE(s.SaveInBackground(CopyForSave(data), kKey, {}));
    EXPECT_TRUE(s.FinishSave().ok);
    EXPECT_FALSE(s.Modified());
}

// A full disk: the save says why, the old files stay as they were, the data
// stays modified, and the next save (with room again) writes it.
TEST(DataSession, FailedSaveKeepsTheOldFileAndTheChanges) {
    TempDir dir;
    const std::string start = FileWith(dir.path(), {"start"});
    DataFileContents data;
    LoadDataFile(dir.path(), kKey, data);
    DataSession s;
    s.Open(dir.path());
    s.Accept(false);
    data.contacts[0]->fio = "changed";
    s.MarkChanged();
    {
        ScopedFileFaults full({{FileStep::Write, ENOSPC, kDataFileName}});
        ASSERT_TRUE(s.SaveInBackground(CopyForSave(data), kKey, {}));
        const SaveResult r = s.FinishSave();
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(kvtest::W("на диске нет свободного места")), std::string::npos) << r.error;
        EXPECT_TRUE(s.LastSaveFailed());
        EXPECT_TRUE(s.Modified());
        // The exit's save fails the same way, and raises.
        EXPECT_THROW(s.Save(data, kKey), EFileError);
        s.NoteSavedForExit();
        EXPECT_TRUE(s.FinalSaveNeeded());
    }
    EXPECT_EQ(ReadFileBytes(dir / kDataFileName), start);
    EXPECT_FALSE(fs::exists(dir / kBackupFileName));
    EXPECT_TRUE(s.MakeBackupCopy());
    EXPECT_TRUE(s.Save(data, kKey));
    EXPECT_FALSE(s.LastSaveFailed());
    EXPECT_FALSE(s.Modified());
    EXPECT_EQ(NamesIn(ReadFileBytes(dir / kDataFileName)), std::vector<std::string>{"changed"});
    EXPECT_EQ(ReadFileBytes(dir / kBackupFileName), start);
    s.End();
}

// The exit request's save spares the end of the run the same write, until
// something changes again.
TEST(DataSession, FinalSaveAfterTheExitSaveOnlyWhenChanged) {
    TempDir dir;
    DataFileContents data;
    DataSession s;
    s.Open(dir.path());
    s.Accept(false);
    EXPECT_TRUE(s.FinalSaveNeeded());  // the end of a run always writes
    ASSERT_TRUE(s.Save(data, kKey));
    s.NoteSavedForExit();
    EXPECT_FALSE(s.FinalSaveNeeded());
    s.MarkChanged();
    EXPECT_TRUE(s.FinalSaveNeeded());
    s.End();
}

// A process killed at any moment of a background save leaves "Zt.zt"
// whole: either the old data or the new.
TEST(DataSession, KillDuringABackgroundSaveLeavesAWholeFile) {
    TempDir dir;
    const std::string start = FileWith(dir.path(), {"start"});
    DataFileContents data;
    kvtestdata::DataGenerator gen;
    gen.Fill(data, 20000);
    const std::size_t newCount = data.contacts.Count();
    int sawOld = 0, sawNew = 0;
    // The last round kills only once the child says its save is done, so a
    // slow machine still shows the new file at least once.
    constexpr int kAfterTheSave = -1;
    for (int delayUs : {0, 2000, 5000, 10000, 20000, 40000, 80000, 160000, 400000, kAfterTheSave}) {
        SCOPED_TRACE(delayUs);
        int done[2];
        ASSERT_EQ(::pipe(done), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(done[0]);
            DataSession s;
            s.Open(dir.path());
            s.Accept(false);
            s.SaveInBackground(CopyForSave(data), kKey, {});
            s.FinishSave();
            const char byte = 1;
            (void)!::write(done[1], &byte, 1);
            ::pause();
            ::_exit(0);
        }
        ::close(done[1]);
        if (delayUs == kAfterTheSave) {
            char byte = 0;
            ASSERT_EQ(::read(done[0], &byte, 1), 1);
        } else {
            ::usleep(static_cast<useconds_t>(delayUs));
        }
        ::close(done[0]);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        DataFileContents back;
        ASSERT_NO_THROW(LoadDataFile(dir.path(), kKey, back));
        if (back.contacts.Count() == 1) ++sawOld;
        else if (back.contacts.Count() == newCount) ++sawNew;
        else ADD_FAILURE() << back.contacts.Count() << " contacts";
        // Back to the old file for the next round.
        WriteBytes(dir / kDataFileName, start);
    }
    // Both ends were seen, so the kills did fall before and after the rename.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}
