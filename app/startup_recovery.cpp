#include "app/startup_recovery.h"

#include "core/data_recovery.h"
#include "ui/msgbox.h"

namespace kv {

FailedLoadChoice AnswerFailedLoad(QWidget* owner, const std::filesystem::path& folder) {
    const RecoveryPrompts prompts{[owner](const std::string& q) { return ConfirmYesNo(owner, q); },
                                  [owner](const std::string& t) { ShowInfo(owner, t); },
                                  [owner](const std::string& t) { ShowError(owner, t); }};
    return RecoverFromFailedLoad(folder, prompts) == RecoveryOutcome::StartEmpty ? FailedLoadChoice::StartEmpty
                                                                               : FailedLoadChoice::End;
}

}  // namespace kv
