#pragma once
// One run's hold on the data folder: the lock, what the start made of the
// data file, whether this run may write it, the backup copy, the changes not
// yet on disk, the saves (on the caller's thread or on a worker) and the end.
//
// States, the call that enters each, and what each allows:
//
//   state         entered by                          may save  "Zt.~zt" rotated     end of run
//   ------------  ----------------------------------  --------  -------------------  ----------------
//   Closed        construction                        no        -                    -
//   Opening       Open(folder): the lock is taken     no        -                    nothing written
//                 (or not: LockHeld() says)
//   Loaded        Accept(newer = false) after a good  yes       at the run's first   final save
//                 load (or a folder with no data            save, the file as it
//                 yet) and a right or unset password         was at the start
//   StartedEmpty  StartEmpty(): the load failed and   yes       never in this run:   final save
//                 the user chose an empty data set           the file that failed
//                                                             must not replace the
//                                                             good copy
//   ReadOnly      Accept or StartEmpty while another  no        never                nothing written
//                 process holds the lock, or
//                 Accept(newer = true): the file came
//                 from a newer program and saving would
//                 drop what that program added
//   Abandoned     Abandon(): wrong or cancelled       no        never                nothing; the lock
//                 password, backup copy put back                                      is let go at once
//   Ended         End(): after the final save         no        -                    the lock let go
//
//   Closed --Open--> Opening --Accept------> Loaded | ReadOnly
//                            --StartEmpty--> StartedEmpty | ReadOnly
//                            --Abandon-----> Abandoned
//   Opening | Loaded | StartedEmpty | ReadOnly --End--> Ended
//
// Changes are counted, not flagged: MarkChanged adds one, and a save that
// succeeds records the count its data was taken at.  An edit made while a
// save is on its way therefore leaves the data modified, and a failed save
// leaves it modified too, so the next automatic save tries again.
//
// A background save writes a copy of the records (CopyForSave, cheap: the
// contacts' texts are shared immutable blocks) on a worker thread, so the
// window keeps working; only one save runs at a time, and every save, the
// end and anything that must know the file is on disk wait for it first.
// The bytes written are those of a save on the caller's thread; the durable
// writer (core/durable_file.h) leaves the old or the new file whole, never a
// mixture, whatever stops the process.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "core/datafile.h"
#include "core/lock_file.h"

namespace kv {

enum class SessionState { Closed, Opening, Loaded, StartedEmpty, ReadOnly, Abandoned, Ended };

// What a save came to: the error text (Windows-1251) of a failed one.
struct SaveResult {
    bool ok = true;
    std::string error;
};
// Why a save failed, for the user: for a file error its own words or the
// file and the system's reason (FileNotWrittenText), else the exception's
// own text.
std::string SaveErrorText(const std::exception& e);

// A copy of everything a save writes, for a save on another thread.  The
// originals are given valid identifiers first, as a save would give them.
std::unique_ptr<DataFileContents> CopyForSave(const DataFileContents& contents);

class DataSession {
public:
    DataSession() = default;
    ~DataSession();  // waits for a save on its way
    DataSession(const DataSession&) = delete;
    DataSession& operator=(const DataSession&) = delete;

    // ---- the start
    // Closed -> Opening.  Takes the folder's lock; false when it could not
    // (LockFailureText says why): the run then goes on without saving.
    bool Open(const std::filesystem::path& folder);
    bool LockHeld() const { return lock_.IsLocked(); }
    std::string LockFailureText() const { return lock_.FailureText(folder_); }
    // Neither a data file nor its backup copy: a first start, nothing to load.
    bool NothingToLoad() const;
    // Opening -> Loaded, or ReadOnly when the lock is not held or the file
    // came from a newer program.
    SessionState Accept(bool newerFormat);
    // Opening -> StartedEmpty (or ReadOnly without the lock).
    SessionState StartEmpty();
    // Opening -> Abandoned: nothing of this run is ever written.
    void Abandon();

    SessionState State() const { return state_; }
    const std::filesystem::path& Folder() const { return folder_; }
    bool MayStore() const { return state_ == SessionState::Loaded || state_ == SessionState::StartedEmpty; }
    // The next save keeps the file of the start as "Zt.~zt" (read it while
    // no save is on its way: the worker's save clears it).
    bool MakeBackupCopy() const { return makeBackupCopy_; }
    bool NewerFormat() const { return newerFormat_; }

    // ---- changes
    void MarkChanged() {
        ++changes_;
        if (state_ == SessionState::ReadOnly) ++changesNotKept_;
    }
    // Something changed in a run that may not save: its end loses it.  Kept
    // apart from Modified, which a save that writes nothing clears.
    bool ChangesWillBeLost() const { return changesNotKept_ != 0; }
    // Changed since the data of the last good save was taken.
    bool Modified() const { return changes_ != savedChanges_; }
    // Takes the data as it stands for saved.
    void MarkUnchanged() { savedChanges_ = changes_; }

    // ---- saves (all on the window's thread)
    // Writes `contents` now, after any save on its way; nothing while saving
    // is off (false then).  Raises what the data file raises.
    bool Save(const DataFileContents& contents, std::string_view keyText);
    // Starts writing `copy` (from CopyForSave) on a worker and returns;
    // false, starting nothing, while saving is off.  `finished` is called on
    // the worker when the file is written or the save failed; the caller
    // then collects the result with FinishSave on its own thread.  Without a
    // thread to be had the save is made at once.
    bool SaveInBackground(std::unique_ptr<DataFileContents> copy, std::string keyText,
                          std::function<void()> finished);
    bool Saving() const { return pending_; }
    // Waits for the save on its way and returns its result (ok when none).
    SaveResult FinishSave();
    // The last save raised (a running copy that could not save).
    bool LastSaveFailed() const { return lastSaveFailed_; }

    // ---- the end
    // Notes that the exit request saved what there is, so the end of the run
    // need not write the same data again.
    void NoteSavedForExit();
    // The user chose to end without saving after the last save failed.
    void SkipFinalSave() { finalSaveSkipped_ = true; }
    // Whether the end of the run writes the data file.
    bool FinalSaveNeeded() const;
    // -> Ended: waits for a save on its way, then lets the folder go.
    void End();

private:
    SaveResult Write(const DataFileContents& contents, std::string_view keyText);

    SessionState state_ = SessionState::Closed;
    std::filesystem::path folder_;
    DataDirectoryLock lock_;
    bool newerFormat_ = false;
    bool makeBackupCopy_ = true;
    std::uint64_t changes_ = 0;
    std::uint64_t savedChanges_ = 0;
    std::uint64_t changesNotKept_ = 0;
    bool lastSaveFailed_ = false;
    bool savedForExit_ = false;
    bool finalSaveSkipped_ = false;
    std::uint64_t savedForExitAt_ = 0;

    // The save on its way: the count its data was taken at, and its result,
    // written by the worker before `finished` and read after the join.
    bool pending_ = false;
    std::uint64_t savingChanges_ = 0;
    SaveResult workerResult_;
    std::unique_ptr<DataFileContents> workerCopy_;
    std::thread worker_;
};

}  // namespace kv
