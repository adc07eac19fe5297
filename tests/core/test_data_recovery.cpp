/*
 * Tests what happens after a data file fails to load: the damaged file is kept aside under a name
 * starting with kDamagedFilePrefix, and RecoverFromFailedLoad acts on the user's answer. Prompts
 * stands in for the dialogs: it returns a fixed answer and records each question, info and error
 * text it is given. KeptAside and StatOf inspect the folder afterwards. ScopedFileFaults makes
 * chosen file steps fail while it is in scope, which forces the copy fallback or a full disk.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/data_recovery.h"
#include "core/datafile.h"
#include "core/durable_file.h"
#include "support/cp1251.h"
#include "support/temp_dir.h"

using namespace kv;
using kvtest::ReadFileBytes;
using kvtest::TempDir;
using kvtest::W;
namespace fs = std::filesystem;

namespace {

// Matches by name prefix only: rfind from position 0 can only find kDamagedFilePrefix at the
// start. Subfolders are not searched.
std::vector<fs::path> KeptAside(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind(kDamagedFilePrefix, 0) == 0) files.push_back(e.path());
    return files;
}

// The result of ::stat is not checked, so a missing file gives all-zero fields, for example st_ino
// 0 and mode 0.
struct stat StatOf(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st;
}

// Answers the question and records what the user was shown.
struct Prompts {
    // Every question gets this answer, and a test may change it before calling Get.
    FailedLoadAnswer answer = FailedLoadAnswer::Yes;
    std::vector<std::string> asked, infos, errors;
    // The lambdas capture this, so the Prompts object must outlive the RecoveryPrompts returned
    // here.
    RecoveryPrompts Get() {
        return {[this](const std::string& q) {
                    asked.push_back(q);
                    return answer;
                },
                [this](const std::string& t) { infos.push_back(t); },
                [this](const std::string& t) { errors.push_back(t); }};
    }
};

}  // namespace

// A hard link: no bytes copied, whatever the size, private from the start,
// and one per distinct file however often the start meets it.
TEST(DataRecovery, DamagedFileIsKeptAsideOncePerFile) {
    TempDir dir;
    const fs::path data = dir / kDataFileName;
    kvtest::WriteCp1251File(data, "damaged");
    // 2LL << 30 is 2147483648 bytes, added as a hole. The inode comparison below shows the kept
    // file is a link to the same file, not a copy of it.
    ASSERT_EQ(::truncate(data.c_str(), 2LL << 30), 0);  // 2 GiB, sparse
    ::chmod(data.c_str(), 0644);

    const DamagedFileAside first = KeepDamagedFileAside(dir.path());
    ASSERT_TRUE(first.kept) << first.error;
    EXPECT_EQ(StatOf(first.file).st_ino, StatOf(data).st_ino);
    // The kept file is 0600 even though the data file was just set to 0644.
    EXPECT_EQ(StatOf(first.file).st_mode & 0777, 0600u);
    // A second call on the same file returns the same path and adds nothing, as the count of one
    // confirms.
    EXPECT_EQ(KeepDamagedFileAside(dir.path()).file, first.file);
    EXPECT_EQ(KeptAside(dir.path()).size(), 1u);

    // Another damaged file in its place is another file to keep.
    fs::remove(data);
    kvtest::WriteCp1251File(data, "damaged differently");
    const DamagedFileAside second = KeepDamagedFileAside(dir.path());
    ASSERT_TRUE(second.kept);
    EXPECT_NE(second.file, first.file);
    EXPECT_EQ(ReadFileBytes(second.file), "damaged differently");
    EXPECT_EQ(KeptAside(dir.path()).size(), 2u);
}

TEST(DataRecovery, WithoutLinksTheFileIsCopiedOnce) {
    TempDir dir;
    kvtest::WriteCp1251File(dir / kDataFileName, "damaged");
    // With linking refused by EPERM, the file can only be kept by copying its bytes.
    ScopedFileFaults noLinks{{FileStep::Link, EPERM}};
    const DamagedFileAside aside = KeepDamagedFileAside(dir.path());
    ASSERT_TRUE(aside.kept) << aside.error;
    EXPECT_EQ(ReadFileBytes(aside.file), "damaged");
    EXPECT_EQ(StatOf(aside.file).st_mode & 0777, 0600u);
    EXPECT_EQ(KeepDamagedFileAside(dir.path()).file, aside.file);
    EXPECT_EQ(KeptAside(dir.path()).size(), 1u);
}

// Yes empties the data only when the damaged file is safe.
TEST(DataRecovery, YesStartsEmptyOnlyWhenTheDamagedFileIsKept) {
    TempDir dir;
    kvtest::WriteCp1251File(dir / kDataFileName, "damaged");
    Prompts prompts;
    {
        // Both ways of keeping the file fail here: linking is refused, and writes to files named
        // with the damaged prefix get ENOSPC. Yes must then end the run and leave the data file
        // untouched.
        ScopedFileFaults full{{FileStep::Link, EPERM}, {FileStep::Write, ENOSPC, kDamagedFilePrefix}};
        EXPECT_EQ(RecoverFromFailedLoad(dir.path(), prompts.Get()), RecoveryOutcome::Terminate);
    }
    ASSERT_EQ(prompts.asked.size(), 1u);
    // rfind at position 0 tests that the question begins with this text.
    EXPECT_EQ(prompts.asked[0].rfind(W("Файл данных отсутствует или поврежден!"), 0), 0u);
    ASSERT_EQ(prompts.errors.size(), 1u);
    // Without a position, rfind finds the last occurrence, so 0 means the text occurs only at the
    // start.
    EXPECT_EQ(prompts.errors[0].rfind(W("Поврежденный файл данных не удалось сохранить")), 0u);
    EXPECT_NE(prompts.errors[0].find(W("на диске нет свободного места")), std::string::npos) << kvtest::U(prompts.errors[0]);
    EXPECT_EQ(ReadFileBytes(dir / kDataFileName), "damaged");
    EXPECT_TRUE(KeptAside(dir.path()).empty());

    // Once the faults are out of scope, the same answer keeps the file and starts with empty data.
    Prompts again;
    EXPECT_EQ(RecoverFromFailedLoad(dir.path(), again.Get()), RecoveryOutcome::StartEmpty);
    EXPECT_TRUE(again.errors.empty());
    EXPECT_EQ(KeptAside(dir.path()).size(), 1u);
}

TEST(DataRecovery, NoPutsTheBackupCopyBack) {
    TempDir dir;
    kvtest::WriteCp1251File(dir / kDataFileName, "damaged");
    kvtest::WriteCp1251File(dir / kBackupFileName, "good");
    Prompts prompts;
    prompts.answer = FailedLoadAnswer::No;
    // No first keeps the damaged file aside, then copies the backup over the data file and leaves
    // the backup in place.
    EXPECT_EQ(RecoverFromFailedLoad(dir.path(), prompts.Get()), RecoveryOutcome::Terminate);
    EXPECT_EQ(ReadFileBytes(dir / kDataFileName), "good");
    EXPECT_EQ(ReadFileBytes(dir / kBackupFileName), "good");
    ASSERT_EQ(prompts.infos.size(), 1u);
    EXPECT_EQ(prompts.infos[0].rfind(W("Данные успешно скопированы"), 0), 0u);
    ASSERT_EQ(KeptAside(dir.path()).size(), 1u);
    EXPECT_EQ(ReadFileBytes(KeptAside(dir.path())[0]), "damaged");

    // Without a backup copy the data file stays and the user is told.
    fs::remove(dir / kBackupFileName);
    Prompts none;
    none.answer = FailedLoadAnswer::No;
    // The data file still holds "good" from the first half, and with no backup left it stays that
    // way.
    EXPECT_EQ(RecoverFromFailedLoad(dir.path(), none.Get()), RecoveryOutcome::Terminate);
    ASSERT_EQ(none.errors.size(), 1u);
    EXPECT_NE(none.errors[0].find(W("завершилась неудачей")), std::string::npos);
    EXPECT_EQ(ReadFileBytes(dir / kDataFileName), "good");
}

// Only an answer acts on the files: a question closed without one (Escape,
// the window's close button, Alt+F4) leaves the data file and its backup
// copy as they were, "Да" says where the damaged file was kept, "Нет" puts
// the backup copy back.
TEST(DataRecovery, OnlyAnAnswerActsOnTheFiles) {
    // Each row gives an answer, the outcome expected, the data file's bytes afterwards and how
    // many files are kept aside.
    const struct {
        const char* what;
        FailedLoadAnswer answer;
        RecoveryOutcome outcome;
        const char* dataAfter;
        std::size_t keptAside;
    } cases[] = {
        {"closed unanswered", FailedLoadAnswer::Unanswered, RecoveryOutcome::Terminate, "damaged", 0},
        {"Да", FailedLoadAnswer::Yes, RecoveryOutcome::StartEmpty, "damaged", 1},
        {"Нет", FailedLoadAnswer::No, RecoveryOutcome::Terminate, "good", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path data = dir / kDataFileName;
        kvtest::WriteCp1251File(data, "damaged");
        kvtest::WriteCp1251File(dir / kBackupFileName, "good");
        ::chmod(data.c_str(), 0644);
        Prompts prompts;
        prompts.answer = c.answer;
        EXPECT_EQ(RecoverFromFailedLoad(dir.path(), prompts.Get()), c.outcome);
        EXPECT_EQ(prompts.asked.size(), 1u);
        EXPECT_TRUE(prompts.errors.empty());
        EXPECT_EQ(ReadFileBytes(data), c.dataAfter);
        EXPECT_EQ(ReadFileBytes(dir / kBackupFileName), "good");
        const std::vector<fs::path> aside = KeptAside(dir.path());
        ASSERT_EQ(aside.size(), c.keptAside);
        if (c.answer == FailedLoadAnswer::Unanswered) {
            EXPECT_TRUE(prompts.infos.empty());
            EXPECT_EQ(StatOf(data).st_mode & 0777, 0644u);
        }
        if (c.answer == FailedLoadAnswer::Yes) {
            ASSERT_EQ(prompts.infos.size(), 1u);
            // W converts the path into the encoding the message text uses before searching for it.
            EXPECT_NE(prompts.infos[0].find(W(aside[0].string())), std::string::npos) << kvtest::U(prompts.infos[0]);
        }
    }
}
