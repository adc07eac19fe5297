#pragma once
// Restore and synchronisation from a backup file (exchange/backup_file.h).
//
// Restore replaces every contact, memo and task by those of the file.
// Synchronisation merges the file into the current records by record key
// (core/record_id.h): per kind a rule says whether records only in the file
// are added and whether records in both are updated when the file's copy has
// the later revision stamp.  Both load the whole file and ask the user
// (ISyncOptions) before anything changes; a load error or a refusal leaves
// every current record as it was.
//
// Tasks that start a program are not run unseen: one that arrives new, or
// with another command line than the current task of its key, arrives paused
// and is counted, so the caller can say so.
#include <cstdint>
#include <functional>
#include <istream>
#include <string>

#include "core/records.h"
#include "core/reminder.h"
#include "core/strlist.h"
#include "exchange/backup_file.h"

namespace kv {

// Per record kind.
enum TSyncRule : std::uint8_t {
    kSyncAddNew = 0,          // add records only in the file; keep the others
    kSyncUpdateExisting = 1,  // update older records; ignore records only in the file
    kSyncAddAndUpdate = 2,
    kSyncIgnore = 3,          // the kind is skipped whole
};

// The answer of the per-record confirmation: skip or update this record, or
// skip or update this and every further conflict of the list.
enum TSyncAnswer : int { kSyncSkip = 0, kSyncUpdate = 1, kSyncSkipAll = 2, kSyncUpdateAll = 3 };

// Asked before an update when the user wants to confirm each (current copy,
// the file's copy).
using TSyncConfirmStep = std::function<int(const TAbstractRecord& current, const TAbstractRecord& loaded)>;

// What the options window hands back.  The window of a restore sets nothing.
struct TSyncChoice {
    std::uint8_t contactRule = kSyncAddNew;
    bool confirm = false;
    std::uint8_t taskRule = kSyncAddNew;
    std::uint8_t memoRule = kSyncAddNew;
};

enum TSyncMode : int { kSyncModeRestore = 0, kSyncModeSynchronize = 1 };

// The window that shows the loaded file's facts and asks to go on.
class ISyncOptions {
public:
    virtual ~ISyncOptions() = default;
    // True to go on (OK); in synchronise mode with the rules chosen.
    virtual bool Execute(TImportObject& loaded, TSyncMode mode, TSyncChoice& choice) = 0;
    // After OK, before the first record changes, moves or is freed: the
    // place to let go of views and pointers into the lists.
    virtual void BeforeChange() {}
};

struct TSyncCounts {
    int added[3] = {0, 0, 0};    // contacts, memos, tasks
    int updated[3] = {0, 0, 0};
    int pausedTasks = 0;         // program tasks that arrived paused
};

// Merges loaded records (taken from `loaded`, which is left empty) into
// `current` under the rule.  `current` ends in record-key order.  Keys are
// looked up in an index built once; a key repeated in the file finds the copy
// just added.  An updated task keeps its association (the file carries none).
void MergeRecordList(TAbstractContainerList& current, TAbstractContainerList& loaded, std::uint8_t rule,
                     int& updatedCount, int& addedCount, bool confirm, const TSyncConfirmStep& confirmStep,
                     int* pausedTasks = nullptr);

// Pauses each program task of `incoming` that is new to `current` or has
// another command line than the current task of its key; how many.
int PauseForeignProgramTasks(const TReminderList& current, TReminderList& incoming);

// True when the lists were replaced; false when the user cancelled.  The
// additional-field names become the file's when it brings any.  Raises
// EZTImportDataBaseError (and what loading raises) with nothing changed.
// progress may be null.
bool RestoreFromTransportableFile(TAddressList& contacts, TMemosList& memos, TReminderList& tasks,
                                  std::istream& stream, StringList& additionFieldNames, ISyncOptions& options,
                                  TBackupProgress* progress, int& pausedTasks);

// True when merged; false when cancelled.  Raises EZTImportDataBaseError for
// a file without synchronisation data or with a record lacking its
// identifier, with nothing changed.
bool SynchronizeWithTransportableFile(TAddressList& contacts, TMemosList& memos, TReminderList& tasks,
                                      std::istream& stream, ISyncOptions& options,
                                      const TSyncConfirmStep& confirmStep, TBackupProgress* progress,
                                      TSyncCounts& counts);

// "Синхронизация данных успешно завершена: ..." with the counts.
std::string SyncReportText(const TSyncCounts& counts);
// The notice after program tasks arrived paused.
std::string PausedTasksText(int count);

}  // namespace kv
