#include "core/data_recovery.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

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
    struct stat st {};
    if (::stat(data.c_str(), &st) != 0) {
        result.kept = errno == ENOENT;
        if (!result.kept) result.error = EFileError("Cannot read", data, errno).what();
        return result;
    }
    if (fs::path before = KeptBefore(folder, data, st); !before.empty()) {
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
    // copy kept aside never is readable by others.  Where the data file is a
    // link, the link is made to the file it names.
    std::error_code canon;
    const fs::path real = fs::canonical(data, canon);
    ::chmod(real.c_str(), 0600);
    int err = fsop::Link(canon ? data : real, aside);
    if (err == 0) {
        result.kept = true;
        result.file = aside;
        return result;
    }
    // No links here (another file system, or one without them): a copy.
    try {
        CopyWholeFile(data, aside);
        result.kept = true;
        result.file = aside;
    } catch (const EFileError& e) {
        result.error = e.what();
    }
    if (!result.kept) LogDebug("RECOVERY: damaged file not kept aside: " + result.error);
    return result;
}

bool RestoreBackupCopy(const fs::path& folder, std::string* error) {
    try {
        CopyWholeFile(folder / kBackupFileName, folder / kDataFileName);
        return true;
    } catch (const EFileError& e) {
        if (error) *error = e.what();
        return false;
    }
}

RecoveryOutcome RecoverFromFailedLoad(const fs::path& folder, const RecoveryPrompts& prompts) {
    const DamagedFileAside aside = KeepDamagedFileAside(folder);
    if (prompts.confirmYesNo(LoadStr(Str::StartLoadFailedQuestion))) {
        if (aside.kept) return RecoveryOutcome::StartEmpty;
        // An empty data set would be saved over the only copy of those bytes.
        prompts.error(Format(LoadStr(Str::StartDamagedNotKeptAside), {aside.error}));
        return RecoveryOutcome::Terminate;
    }
    std::string why;
    if (RestoreBackupCopy(folder, &why)) {
        prompts.info(LoadStr(Str::StartRestoredFromBackup));
    } else {
        LogDebug("RECOVERY: backup copy not put back: " + why);
        prompts.error(LoadStr(Str::StartRestoreFailed));
    }
    return RecoveryOutcome::Terminate;
}

}  // namespace kv
