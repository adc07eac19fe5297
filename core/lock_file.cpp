#include "core/lock_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/datetime.h"
#include "core/durable_file.h"
#include "core/format.h"
#include "core/text1251.h"
#include "kv_strings.h"

namespace kv {
namespace {

std::string ThisProgram() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

// Opens and locks the file, making sure the locked file is still the one the
// name points at: a holder that unlinks at exit may have removed the inode we
// opened just before we got the lock.  0, EWOULDBLOCK when another process
// holds it, else the errno (ELOOP for a link in its place: a link is never
// followed, so a file elsewhere cannot be truncated through it).
int OpenLocked(const std::filesystem::path& path, FileHandle& out, bool& created) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        FileHandle fd;
        created = true;
        int err = fsop::Open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600, fd);
        if (err == EEXIST) {
            created = false;
            err = fsop::Open(path, O_RDWR | O_NOFOLLOW, 0600, fd);
            if (err == ENOENT) continue;  // removed meanwhile
        }
        if (err) return err;
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) return errno;
        struct stat held {}, named {};
        if (::fstat(fd.Get(), &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            out = std::move(fd);
            return 0;
        }
    }
    return EAGAIN;
}

}  // namespace

DataDirectoryLock::~DataDirectoryLock() { UnlockDataDirectory(); }

bool DataDirectoryLock::LockDataDirectory(const std::filesystem::path& folder,
                                          std::string_view programPath) {
    UnlockDataDirectory();
    const auto path = folder / kLockFileName;
    FileHandle fd;
    bool created = false;
    error_ = OpenLocked(path, fd, created);
    if (error_) return false;
    // A file left by a crashed run may carry other permissions and an old line.
    const std::string program = programPath.empty() ? ThisProgram() : std::string(programPath);
    const std::string line = Format(LoadStr(Str::DfLockLine), {program, DateTimeToStr(Now())});
    if (::fchmod(fd.Get(), 0600) != 0 || ::ftruncate(fd.Get(), 0) != 0) error_ = errno;
    if (!error_) error_ = fsop::Write(fd.Get(), path, line);
    if (error_) {
        // We hold the lock, so the file is ours to remove; an empty lock file
        // would only puzzle the next reader.
        if (created) fsop::Unlink(path);
        return false;
    }
    fd_ = fd.Release();
    path_ = path;
    // Nobody else writes in the folder now: what a killed write left goes.
    RemoveLeftoverTemporaries(folder);
    return true;
}

bool DataDirectoryLock::HeldByAnother() const { return error_ == EWOULDBLOCK || error_ == EAGAIN; }

std::string DataDirectoryLock::FailureText(const std::filesystem::path& folder) const {
    const std::string name = Utf8ToCp1251(folder.string());
    if (HeldByAnother()) return Format(LoadStr(Str::StartFolderInUse), {name});
    return Format(LoadStr(Str::StartFolderLockFailed),
                  {Utf8ToCp1251((folder / kLockFileName).string()), SystemErrorText(error_)});
}

void DataDirectoryLock::UnlockDataDirectory() {
    if (fd_ < 0) return;
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}

}  // namespace kv
