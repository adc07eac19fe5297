#pragma once
// The last save of a run.  A failure there is the last chance to keep what
// changed since the last good save, so the program does not end on its own:
// the user, told why the file could not be written, tries again (after
// making room, say) or ends without saving.
#include <functional>

class QWidget;

namespace kv {

class DataSession;

// `save` writes the data file and throws what the data file throws.  The
// session learns the outcome: saved for the exit, or the final save skipped.
void SaveAtExit(QWidget* parent, DataSession& session, const std::function<void()>& save);

// The save another copy's exit request asks for: nothing is asked, as that
// copy waits for the answer (the session keeps the failure for it); a
// failure only beeps, and the final save then asks.
void SaveForExitRequest(DataSession& session, const std::function<void()>& save);

}  // namespace kv
