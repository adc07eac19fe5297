/*
 * Replaces or merges the current contacts, memos and tasks with those of a loaded backup file.
 * Both entry points load the whole file through TImportObject, return false before any list is
 * touched when the load is incomplete or the options window is declined, and call BeforeChange
 * just before the first change. Restore moves each loaded list whole into the current one.
 * Synchronisation runs MergeRecordList per kind: it pulls the current records into a key-sorted
 * index, matches each loaded record by key, adds or updates under the rule, and puts the records
 * back in key order even when an exception escapes. Records move as unique_ptrs through TakeAll
 * and PutAll, so ownership passes from the lists to vectors and back.
 */
#include "exchange/restore_sync.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/format.h"
#include "core/record_id.h"
#include "kv_strings.h"

namespace kv {

namespace {

using RecordPtr = std::unique_ptr<TAbstractRecord>;

struct Keyed {
    std::string key;
    RecordPtr record;
};

// Every record of the list, handed over in list order.
std::vector<RecordPtr> TakeAll(TAbstractContainerList& list) {
    std::vector<RecordPtr> out(list.Count());
    // Walks from the last index down, storing each record at its own index, so the vector ends in
    // the list's order.
    for (std::size_t i = list.Count(); i-- > 0;) out[i] = list.Extract(i);
    return out;
}

// Restores the list from records that are its own type already.
template <class List>
void PutAll(List& list, std::vector<RecordPtr>& records) {
    using T = std::remove_pointer_t<decltype(list[0])>;
    list.Clear();
    list.Reserve(records.size());
    // The static_cast relies on every record already being of the list's element type, which holds
    // when both sides come from lists of the same kind.
    for (RecordPtr& r : records) list.Add(std::unique_ptr<T>(static_cast<T*>(r.release())));
}

void PutAllAny(TAbstractContainerList& list, std::vector<RecordPtr>& records) {
    // Dispatches on the list's dynamic type to the matching typed PutAll.
    if (auto* l = dynamic_cast<TAddressList*>(&list)) return PutAll(*l, records);
    if (auto* l = dynamic_cast<TMemosList*>(&list)) return PutAll(*l, records);
    if (auto* l = dynamic_cast<TReminderList*>(&list)) return PutAll(*l, records);
}

bool IsNewOrChangedProgramTask(const TReminderRecord& task, const TReminderRecord* current) {
    // With no current task, any program task counts as new; otherwise only a changed command line
    // counts.
    return task.action == kRunProgram && (!current || current->actiontext != task.actiontext);
}

void Progress(TBackupProgress* progress, Str caption) {
    if (progress) progress->ShowProgress(LoadStr(caption));
}

bool AllHaveIdentifiers(const TAbstractContainerList& list) {
    for (const auto& record : list)
        if (!IsValidRecordID(record->id)) return false;
    return true;
}

}  // namespace

void MergeRecordList(TAbstractContainerList& current, TAbstractContainerList& loaded, std::uint8_t rule,
                     int& updatedCount, int& addedCount, bool confirm, const TSyncConfirmStep& confirmStep,
                     int* pausedTasks) {
    // An ignored kind leaves both lists as they are, so the loaded records stay in `loaded`.
    if (rule == kSyncIgnore) return;
    int remembered = -1;

    // The current records in key order (equal keys keep their order, and a
    // look-up finds the first of them).
    std::vector<Keyed> index;
    index.reserve(current.Count());
    for (RecordPtr& r : TakeAll(current)) {
        std::string key = RecordKeyOfID(r->GetId());
        index.push_back({std::move(key), std::move(r)});
    }
    // Stable sort keeps equal keys in list order, and lower_bound then returns the first of them.
    std::stable_sort(index.begin(), index.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    auto findCurrent = [&](const std::string& key) -> TAbstractRecord* {
        const auto it = std::lower_bound(index.begin(), index.end(), key,
                                         [](const Keyed& k, const std::string& v) { return k.key < v; });
        return it != index.end() && it->key == key ? it->record.get() : nullptr;
    };

    std::vector<Keyed> additions;
    std::unordered_map<std::string, TAbstractRecord*> added;
    // The current records are out of their list while the file is merged:
    // whatever happens (a confirmation that throws), they go back.
    auto putBack = [&] {
        // Each key enters additions at most once, because a repeated key in the file finds the
        // earlier copy through `added` and takes the update path.
        std::stable_sort(additions.begin(), additions.end(),
                         [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
        std::vector<RecordPtr> merged;
        merged.reserve(index.size() + additions.size());
        std::size_t i = 0, j = 0;
        while (i < index.size() || j < additions.size()) {
            // On equal keys the index record goes first; the comparison is strict.
            const bool takeAdded = j < additions.size() && (i == index.size() || additions[j].key < index[i].key);
            merged.push_back(std::move(takeAdded ? additions[j++].record : index[i++].record));
        }
        PutAllAny(current, merged);
    };
    try {
        for (RecordPtr& record : TakeAll(loaded)) {
            std::string key = RecordKeyOfID(record->id);
            // A key absent from the current records may still match a record added earlier in this
            // same pass.
            TAbstractRecord* found = findCurrent(key);
            if (!found) {
                const auto it = added.find(key);
                if (it != added.end()) found = it->second;
            }
            if (!found) {
                if (rule == kSyncAddNew || rule == kSyncAddAndUpdate) {
                    if (auto* task = dynamic_cast<TReminderRecord*>(record.get());
                        task && IsNewOrChangedProgramTask(*task, nullptr)) {
                        // A new program task is paused before it joins the additions, so it never
                        // enters the list runnable.
                        task->paused = true;
                        if (pausedTasks) ++*pausedTasks;
                    }
                    added.emplace(key, record.get());
                    additions.push_back({std::move(key), std::move(record)});
                    ++addedCount;
                }
                continue;
            }
            if (rule != kSyncUpdateExisting && rule != kSyncAddAndUpdate) continue;
            // Updates only when the file's stamp is strictly later; equal stamps leave the current
            // record as it is.
            if (!(RecordStampOfID(found->GetId()) < RecordStampOfID(record->id))) continue;
            bool update = true;
            if (confirm) {
                // `remembered` starts at -1; only SkipAll or UpdateAll end the questions, while
                // Skip and Update are stored but the next conflict is asked again.
                if (remembered == kSyncSkipAll) update = false;
                else if (remembered == kSyncUpdateAll) update = true;
                else {
                    // With no confirmation callback, the answer counts as UpdateAll, so every
                    // later conflict updates without a prompt.
                    const int answer = confirmStep ? confirmStep(*found, *record) : kSyncUpdateAll;
                    remembered = answer;
                    update = answer == kSyncUpdate || answer == kSyncUpdateAll;
                }
            }
            if (!update) continue;
            if (auto* task = dynamic_cast<TReminderRecord*>(found)) {
                auto& incoming = static_cast<TReminderRecord&>(*record);
                // The file holds no association: keep the one the task has.
                if (incoming.association.empty()) incoming.association = task->association;
                // Compared against the current task before Assign overwrites it; once assigned,
                // the command lines would match.
                if (IsNewOrChangedProgramTask(incoming, task)) {
                    incoming.paused = true;
                    if (pausedTasks) ++*pausedTasks;
                }
            }
            found->Assign(*record);
            ++updatedCount;
        }
    } catch (...) {
        // Records already added or updated stay as merged; loaded records not yet reached are
        // freed with the temporary vector.
        putBack();
        throw;
    }
    // Additions joined in one pass; their keys are new, so no tie with index.
    putBack();
}

int PauseForeignProgramTasks(const TReminderList& current, TReminderList& incoming) {
    std::unordered_map<std::string, const TReminderRecord*> byKey;
    byKey.reserve(current.Count());
    // emplace keeps the first task of a repeated key, so later duplicates are not consulted.
    for (std::size_t i = 0; i < current.Count(); ++i) byKey.emplace(RecordKeyOfID(current[i]->GetId()), current[i]);
    int paused = 0;
    for (std::size_t i = 0; i < incoming.Count(); ++i) {
        TReminderRecord& task = *incoming[i];
        const auto it = byKey.find(RecordKeyOfID(task.id));
        // A task already paused is skipped, so the count covers only tasks paused here.
        if (!IsNewOrChangedProgramTask(task, it == byKey.end() ? nullptr : it->second) || task.paused) continue;
        task.paused = true;
        ++paused;
    }
    return paused;
}

bool RestoreFromTransportableFile(TAddressList& contacts, TMemosList& memos, TReminderList& tasks,
                                  std::istream& stream, StringList& additionFieldNames, ISyncOptions& options,
                                  TBackupProgress* progress, int& pausedTasks) {
    pausedTasks = 0;
    // `loaded` owns the file's records until they are moved into the current lists.
    TImportObject loaded(stream);
    Progress(progress, Str::SyncProgressRestoreCheck);
    loaded.LoadTransportableFile();
    // An incomplete load returns before the options window is shown and before any list changes.
    if (!loaded.Complete()) return false;
    TSyncChoice choice;
    if (!options.Execute(loaded, kSyncModeRestore, choice)) return false;
    options.BeforeChange();
    Progress(progress, Str::SyncProgressRestore);
    // Must run while `tasks` still holds the current tasks; after PutAll below, the comparison
    // would be against the file's own tasks.
    pausedTasks = PauseForeignProgramTasks(tasks, loaded.Tasks());
    // Each list is cleared and refilled from the loaded records; the loaded lists end empty.
    std::vector<RecordPtr> records = TakeAll(loaded.Contacts());
    PutAll(contacts, records);
    records = TakeAll(loaded.Memos());
    PutAll(memos, records);
    records = TakeAll(loaded.Tasks());
    PutAll(tasks, records);
    // A file written without the field names (an export) brings none: the
    // current ones stay rather than every additional-field column going.
    if (!loaded.AdditionFields().empty()) additionFieldNames = SetCommaText(loaded.AdditionFields());
    return true;
}

bool SynchronizeWithTransportableFile(TAddressList& contacts, TMemosList& memos, TReminderList& tasks,
                                      std::istream& stream, ISyncOptions& options,
                                      const TSyncConfirmStep& confirmStep, TBackupProgress* progress,
                                      TSyncCounts& counts) {
    counts = TSyncCounts{};
    TImportObject loaded(stream);
    Progress(progress, Str::SyncProgressSyncCheck);
    loaded.LoadTransportableFile();
    if (!loaded.Complete()) return false;
    // Both checks run before the options window, so a rejected file is reported without asking the
    // user and with nothing changed.
    if (!loaded.SynchronizationEnabled()) throw EZTImportDataBaseError(LoadStr(Str::SyncNoSyncInfo));
    if (!AllHaveIdentifiers(loaded.Contacts()) || !AllHaveIdentifiers(loaded.Memos()) ||
        !AllHaveIdentifiers(loaded.Tasks()))
        throw EZTImportDataBaseError(LoadStr(Str::SyncBadIds));
    TSyncChoice choice;
    if (!options.Execute(loaded, kSyncModeSynchronize, choice)) return false;
    options.BeforeChange();
    Progress(progress, Str::SyncProgressSync);
    // Index 0, 1 and 2 of the counts are contacts, memos and tasks; only the task merge receives
    // the paused-task counter.
    MergeRecordList(contacts, loaded.Contacts(), choice.contactRule, counts.updated[0], counts.added[0],
                    choice.confirm, confirmStep);
    MergeRecordList(memos, loaded.Memos(), choice.memoRule, counts.updated[1], counts.added[1], choice.confirm,
                    confirmStep);
    MergeRecordList(tasks, loaded.Tasks(), choice.taskRule, counts.updated[2], counts.added[2], choice.confirm,
                    confirmStep, &counts.pausedTasks);
    return true;
}

std::string SyncReportText(const TSyncCounts& c) {
    // The format string receives the three added counts, then the three updated ones, each in the
    // order contacts, memos, tasks.
    return Format(LoadStr(Str::SyncDone), {c.added[0], c.added[1], c.added[2], c.updated[0], c.updated[1],
                                           c.updated[2]});
}

std::string PausedTasksText(int count) { return Format(LoadStr(Str::SyncPausedTasks), {count}); }

}  // namespace kv
