#include "core/data_recovery.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/datafile.h"
#include "core/datetime.h"
#include "core/debug_log.h"
#include "core/durable_file.h"
#include "core/format.h"
#include "core/text1251.h"
#include "kv_strings.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A file kept aside before, by a link (the same file) or by a copy of the
// same bytes where links were not possible.
fs::path KeptBefore(const fs::path& folder, const fs::path& data, const struct stat& dataStat) {
    std::error_code ec;
    std::string dataBytes;
    bool dataRead = false;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().rfind(kDamagedFilePrefix, 0) != 0) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (SameFile(st, dataStat)) return it->path();
        if (st.st_nlink > 1 || st.st_size != dataStat.st_size) continue;
        if (!dataRead) dataRead = ReadWholeFile(data, dataBytes) == 0;
        std::string bytes;
        if (dataRead && ReadWholeFile(it->path(), bytes) == 0 && bytes == dataBytes) return it->path();
    }
    return {};
}

}  // namespace

DamagedFileAside KeepDamagedFileAside(const fs::path& folder) {
    DamagedFileAside result;
    const fs::path data = folder / kDataFileName;
    const auto unreadable = [&](int error) {
        return Format(LoadStr(Str::ImpCannotRead), {Utf8ToCp1251(data.string()), SystemErrorText(error)});
    };
    const auto failed = [&](const std::string& error) {
        result.error = error;
        LogDebug("RECOVERY: damaged file not kept aside: " + result.error);
        return result;
    };
    // Found by the rule every write in the data folder keeps: a link that
    // another user could have planted there is not followed, so no file of
    // the user's elsewhere is made private or given a second name here.
    FoundFile found;
    try {
        found = FindOwnFile(data);
    } catch (const EFileError& e) {
        if (e.Error() == ENOENT && !e.InUserWords()) return {true, {}, {}};  // a link to nothing
        return failed(FileNotWrittenText(e));
    }
    FileHandle file(
        ::openat(found.folder.Get(), found.leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!file.Valid() || ::fstat(file.Get(), &st) != 0) {
        if (errno == ENOENT) return {true, {}, {}};  // nothing to keep
        return failed(unreadable(errno));
    }
    if (!S_ISREG(st.st_mode)) return failed(unreadable(S_ISDIR(st.st_mode) ? EISDIR : EINVAL));
    const fs::path real = found.Path();
    if (fs::path before = KeptBefore(folder, real, st); !before.empty()) {
        result.kept = true;
        result.file = before;
        return result;
    }
    const std::string stamp = FormatDateTime("yyyymmdd-hhnnss", Now());
    fs::path aside = folder / (kDamagedFilePrefix + stamp);
    std::error_code ec;
    for (int n = 1; fs::exists(fs::symlink_status(aside, ec)); ++n)
        aside = folder / (kDamagedFilePrefix + stamp + "-" + std::to_string(n));

    // The link shares the file's mode: the file becomes private first, so the
    // copy kept aside never is readable by others.
    ::fchmod(file.Get(), 0600);
    if (fsop::Link(real, aside) == 0) {
        result.kept = true;
        result.file = aside;
        return result;
    }
    // No links here (another file system, or one without them): a copy.
    try {
        CopyWholeFile(real, aside);
        result.kept = true;
        result.file = aside;
    } catch (const EFileError& e) {
        return failed(FileNotWrittenText(e));
    }
    return result;
}

bool RestoreBackupCopy(const fs::path& folder, std::string* error) {
    try {
        CopyWholeFile(folder / kBackupFileName, folder / kDataFileName);
        return true;
    } catch (const EFileError& e) {
        LogDebug(std::string("RECOVERY: backup copy not put back: ") + e.what());
        // Only a refused link is worth the user's reading: it tells what to
        // look at in the folder.  Other reasons are in the debug log.
        if (error) *error = e.InUserWords() ? e.what() : "";
        return false;
    }
}

RecoveryOutcome RecoverFromFailedLoad(const fs::path& folder, const RecoveryPrompts& prompts) {
    const FailedLoadAnswer answer = prompts.askYesNo(LoadStr(Str::StartLoadFailedQuestion));
    if (answer == FailedLoadAnswer::Unanswered) {
        // Neither choice was made, so neither file is touched.
        LogDebug("RECOVERY: the question was closed unanswered; the data file and its backup copy are left as they are");
        return RecoveryOutcome::Terminate;
    }
    const DamagedFileAside aside = KeepDamagedFileAside(folder);
    if (answer == FailedLoadAnswer::Yes) {
        if (!aside.kept) {
            // An empty data set would be saved over the only copy of those bytes.
            prompts.error(Format(LoadStr(Str::StartDamagedNotKeptAside), {aside.error}));
            return RecoveryOutcome::Terminate;
        }
        if (!aside.file.empty())
            prompts.info(Format(LoadStr(Str::StartDamagedKeptAt), {Utf8ToCp1251(aside.file.string())}));
        return RecoveryOutcome::StartEmpty;
    }
    std::string why;
    if (RestoreBackupCopy(folder, &why)) {
        prompts.info(LoadStr(Str::StartRestoredFromBackup));
    } else {
        prompts.error(why.empty() ? LoadStr(Str::StartRestoreFailed) : why + "\r\n" + LoadStr(Str::StartRestoreFailed));
    }
    return RecoveryOutcome::Terminate;
}

}  // namespace kv
