#pragma once
// The data folder's lock file "Zt.lck".  It is held with flock for the whole
// run: unlike an exclusive open, that survives another process deleting or
// recreating the name, and the kernel releases it when a holder crashes, so a
// stale file from a crashed run never blocks the next start.
#include <filesystem>
#include <string>
#include <string_view>

namespace kv {

inline constexpr const char* kLockFileName = "Zt.lck";

class DataDirectoryLock {
public:
    DataDirectoryLock() = default;
    ~DataDirectoryLock();
    DataDirectoryLock(const DataDirectoryLock&) = delete;
    DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

    // Takes the lock on folder/"Zt.lck" (created 0600, never through a link)
    // and writes the line "Directory locked by \"<program>\" at <date
    // time>.\r\n" into it; then removes the temporary files a killed write
    // left in the folder.  False when another process holds it or the file
    // cannot be made or written (a lock file it created is then removed);
    // the start then goes on with saving off.  An empty programPath stands
    // for this program.
    bool LockDataDirectory(const std::filesystem::path& folder, std::string_view programPath = {});
    // Deletes the lock file while still holding it, then lets it go.
    void UnlockDataDirectory();

    bool IsLocked() const { return fd_ >= 0; }
    // After a failed LockDataDirectory: another copy holds the folder, or
    // else the system's reason (errno) why the lock could not be taken.
    bool HeldByAnother() const;
    int Error() const { return error_; }
    // What to tell the user about the failure, Windows-1251.
    std::string FailureText(const std::filesystem::path& folder) const;
    const std::filesystem::path& LockFilePath() const { return path_; }

private:
    int fd_ = -1;
    int error_ = 0;
    std::filesystem::path path_;
};

}  // namespace kv
