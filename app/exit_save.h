#pragma once
// The last save of a run.  A failure there is the last chance to keep what
// changed since the last good save, so the program does not end on its own:
// the user, told why the file could not be written, tries again (after
// making room, say) or ends without saving.
#include <functional>

#include "platform/instance_channel.h"

class QWidget;

namespace kv {

class DataSession;

// `save` writes the data file and throws what the data file throws.  The
// session learns the outcome: saved for the exit, or the final save skipped.
void SaveAtExit(QWidget* parent, DataSession& session, const std::function<void()>& save);

// A run that may not save loses what changed in it: the user, about to end
// it, is asked first.  True when the run may end.
bool MayEndUnsaved(QWidget* parent, const DataSession& session);

// What the answer to another copy's exit request says: false when what
// changed in this run is not on disk (the save failed, or the run may not
// save), which that copy then reports.
bool ExitRequestKeptChanges(const DataSession& session);

// What another copy's exit request came to, once its save was tried: both
// the answer that copy gets and whether the user here is asked to try the
// save again go by this alone.
InstanceChannel::ExitOutcome ExitRequestOutcome(const DataSession& session);

// The save another copy's exit request asks for: nothing is asked, as that
// copy waits for the answer (the session keeps the failure for it); a
// failure only beeps, and the final save then asks.
void SaveForExitRequest(DataSession& session, const std::function<void()>& save);

}  // namespace kv
