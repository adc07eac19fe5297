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

// Copies "Zt.~zt" over "Zt.zt" whole (core/durable_file.h).  When it could
// not be done, `error` gets what the user is to read of it (a link that was
// not followed), empty where the debug log is the place for the reason.
bool RestoreBackupCopy(const std::filesystem::path& folder, std::string* error = nullptr);

// Unanswered: the question was closed without either (Escape, the window's
// close button, the program told to end meanwhile).
enum class FailedLoadAnswer { Yes, No, Unanswered };

// The questions and messages of the recovery, answered by the window.
struct RecoveryPrompts {
    std::function<FailedLoadAnswer(const std::string&)> askYesNo;
    std::function<void(const std::string&)> info;
    std::function<void(const std::string&)> error;
};

enum class RecoveryOutcome {
    StartEmpty,  // the user chose an empty data set; the next save writes a new file
    Terminate,   // the program ends without saving (backup put back, or nothing could be done)
};

// Asks the failed-load question.  Yes keeps the damaged file aside, says
// where, and starts empty, but only when the damaged file is safe: otherwise
// the user is told why, and nothing is changed.  No keeps the damaged file
// aside, puts the backup copy back and says whether that worked.  A question
// closed unanswered changes nothing: the program ends with both files as
// they were.
RecoveryOutcome RecoverFromFailedLoad(const std::filesystem::path& folder, const RecoveryPrompts& prompts);

}  // namespace kv
