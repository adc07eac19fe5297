#pragma once
// Start-up when the data file could not be read.
#include <filesystem>
#include <functional>

class QWidget;

namespace kv {

enum class FailedLoadChoice {
    StartEmpty,  // the user chose to go on with empty data
    End,         // the program ends; the backup copy was put back if the user chose so
};

// The window's side of the recovery in core/data_recovery.h: its questions
// and messages go to the user as boxes over `owner`.  A question closed
// unanswered, as when `withdrawn` says so (the program was told to end while
// it was open), changes nothing: End.
FailedLoadChoice AnswerFailedLoad(QWidget* owner, const std::filesystem::path& folder,
                                  const std::function<bool()>& withdrawn);

}  // namespace kv
