#include "core/lock_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/datetime.h"
#include "core/format.h"
#include "kv_strings.h"

namespace kv {
namespace {

std::string ThisProgram() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

// Opens and locks the file, making sure the locked file is still the one the
// name points at: a holder that unlinks at exit may have removed the inode we
// opened just before we got the lock.
int OpenLocked(const std::filesystem::path& path) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return -1;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return -1;
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    return -1;
}

}  // namespace

DataDirectoryLock::~DataDirectoryLock() { UnlockDataDirectory(); }

bool DataDirectoryLock::LockDataDirectory(const std::filesystem::path& folder,
                                          std::string_view programPath) {
    UnlockDataDirectory();
    const auto path = folder / kLockFileName;
    const int fd = OpenLocked(path);
    if (fd < 0) return false;
    // A file left by a crashed run may carry other permissions and an old line.
    const std::string program = programPath.empty() ? ThisProgram() : std::string(programPath);
    const std::string line = Format(LoadStr(Str::DfLockLine), {program, DateTimeToStr(Now())});
    if (::fchmod(fd, 0600) != 0 || ::ftruncate(fd, 0) != 0 || !WriteAll(fd, line)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = path;
    return true;
}

void DataDirectoryLock::UnlockDataDirectory() {
    if (fd_ < 0) return;
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
    path_.clear();
}

}  // namespace kv
