#include "app/exit_save.h"

#include <QApplication>
#include <exception>

#include "core/data_session.h"
#include "core/debug_log.h"
#include "core/format.h"
#include "kv_strings.h"
#include "ui/msgbox.h"

namespace kv {

void SaveAtExit(QWidget* parent, DataSession& session, const std::function<void()>& save) {
    for (;;) {
        try {
            save();
            session.NoteSavedForExit();
            return;
        } catch (const std::exception& e) {
            LogDebugFmt("SAVE: %s", {e.what()});
            // Ending anyway would lose every change since the last good
            // save: the user decides, knowing why it failed.
            if (!ConfirmYesNo(parent, Format(LoadStr(Str::MainRetrySaveDataFile),
                                             {LoadStr(Str::MainCantSaveDataFile), SaveErrorText(e)}))) {
                session.SkipFinalSave();
                return;
            }
        }
    }
}

bool MayEndUnsaved(QWidget* parent, const DataSession& session) {
    return !session.ChangesWillBeLost() || ConfirmYesNo(parent, LoadStr(Str::MainEndUnsavedRun));
}

bool ExitRequestKeptChanges(const DataSession& session) {
    return !session.LastSaveFailed() && !session.ChangesWillBeLost();
}

InstanceChannel::ExitOutcome ExitRequestOutcome(const DataSession& session) {
    // Whatever failed on the way, a run that still has its last save to
    // make asks its user before it ends.
    if (session.FinalSaveNeeded()) return InstanceChannel::ExitOutcome::NotSavedUserAsked;
    return ExitRequestKeptChanges(session) ? InstanceChannel::ExitOutcome::Saved
                                           : InstanceChannel::ExitOutcome::NotSaved;
}

void SaveForExitRequest(DataSession& session, const std::function<void()>& save) {
    try {
        save();
        session.NoteSavedForExit();
    } catch (const std::exception&) {
        QApplication::beep();
    }
}

}  // namespace kv
