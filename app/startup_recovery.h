#pragma once
// Start-up when the data file could not be read.
#include <filesystem>

class QWidget;

namespace kv {

enum class FailedLoadChoice {
    StartEmpty,  // the user chose to go on with empty data
    End,         // the program ends; the backup copy was put back if there was one
};

// Keeps the unreadable file aside, then asks whether to start with empty
// data.  On No the backup copy "Zt.~zt" replaces "Zt.zt" and the user is
// told whether that worked.
FailedLoadChoice AnswerFailedLoad(QWidget* owner, const std::filesystem::path& folder);

}  // namespace kv
