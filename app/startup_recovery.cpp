#include "app/startup_recovery.h"

#include "core/data_recovery.h"
#include "ui/msgbox.h"

namespace kv {

namespace {
// Thrown past the recovery, which would otherwise act on the answer of a
// question closed unanswered ("No" puts the backup copy back).
struct Withdrawn {};
}  // namespace

FailedLoadChoice AnswerFailedLoad(QWidget* owner, const std::filesystem::path& folder,
                                  const std::function<bool()>& withdrawn) {
    const RecoveryPrompts prompts{[owner, &withdrawn](const std::string& q) {
                                      const bool yes = ConfirmYesNo(owner, q);
                                      if (withdrawn()) throw Withdrawn{};
                                      return yes;
                                  },
                                  [owner](const std::string& t) { ShowInfo(owner, t); },
                                  [owner](const std::string& t) { ShowError(owner, t); }};
    try {
        const RecoveryOutcome outcome = RecoverFromFailedLoad(folder, prompts);
        return outcome == RecoveryOutcome::StartEmpty ? FailedLoadChoice::StartEmpty : FailedLoadChoice::End;
    } catch (const Withdrawn&) {
        return FailedLoadChoice::End;
    }
}

}  // namespace kv
