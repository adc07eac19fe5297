#pragma once
// What the start does when the data file cannot be loaded: keep the file
// that failed aside, then either start with an empty data set or put the
// backup copy "Zt.~zt" back in its place.
//
// The damaged file is kept as "Zt.zt.damaged-<yyyymmdd-hhnnss>" beside it,
// by a hard link: saves replace "Zt.zt" by a rename, so the link keeps the
// old bytes at no cost in time or disk.  A file already kept aside (the same
// file met again at the next start) is not kept twice.
#include <filesystem>
#include <functional>
#include <string>

namespace kv {

inline constexpr const char* kDamagedFilePrefix = "Zt.zt.damaged-";

struct DamagedFileAside {
    bool kept = false;            // the bytes are safe (now or by an earlier start)
    std::filesystem::path file;   // where they are
    std::string error;            // why not, Windows-1251
};
// Nothing to keep (no data file) counts as kept.
DamagedFileAside KeepDamagedFileAside(const std::filesystem::path& folder);

// Copies "Zt.~zt" over "Zt.zt" whole (core/durable_file.h); the error text
// when it could not be done.
bool RestoreBackupCopy(const std::filesystem::path& folder, std::string* error = nullptr);

// The questions and messages of the recovery, answered by the window.
struct RecoveryPrompts {
    std::function<bool(const std::string&)> confirmYesNo;  // true on Yes
    std::function<void(const std::string&)> info;
    std::function<void(const std::string&)> error;
};

enum class RecoveryOutcome {
    StartEmpty,  // the user chose an empty data set; the next save writes a new file
    Terminate,   // the program ends without saving (backup put back, or nothing could be done)
};

// Keeps the damaged file aside and asks the failed-load question.  Yes
// starts empty, but only when the damaged file is safe: otherwise the user is
// told why, and nothing is changed.  No puts the backup copy back and says
// whether that worked.
RecoveryOutcome RecoverFromFailedLoad(const std::filesystem::path& folder, const RecoveryPrompts& prompts);

}  // namespace kv
