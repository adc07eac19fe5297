/*
 * Hands the data-file recovery of core/data_recovery.h three callbacks that ask, inform and warn
 * through message boxes over owner, then maps its outcome onto the start-up choice.
 */
#include "app/startup_recovery.h"

#include "core/data_recovery.h"
#include "ui/msgbox.h"

namespace kv {

FailedLoadChoice AnswerFailedLoad(QWidget* owner, const std::filesystem::path& folder,
                                  const std::function<bool()>& withdrawn) {
    // withdrawn is checked only after the box returns, and is captured by reference, which holds
    // because prompts lives no longer than this call.
    const RecoveryPrompts prompts{[owner, &withdrawn](const std::string& q) {
                                      const YesNoAnswer answer = AnswerYesNo(owner, q);
                                      // Told to end while asking: that closed it.
                                      if (answer == YesNoAnswer::Unanswered || withdrawn())
                                          return FailedLoadAnswer::Unanswered;
                                      return answer == YesNoAnswer::Yes ? FailedLoadAnswer::Yes : FailedLoadAnswer::No;
                                  },
                                  [owner](const std::string& t) { ShowInfo(owner, t); },
                                  [owner](const std::string& t) { ShowError(owner, t); }};
    const RecoveryOutcome outcome = RecoverFromFailedLoad(folder, prompts);
    // Every outcome other than StartEmpty ends the program.
    return outcome == RecoveryOutcome::StartEmpty ? FailedLoadChoice::StartEmpty : FailedLoadChoice::End;
}

}  // namespace kv
