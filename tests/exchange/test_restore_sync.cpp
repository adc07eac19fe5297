// Restore and synchronisation: the merge rules per kind, remembered answers,
// repeated keys, refusals that change nothing, and tasks that start programs.
#include <gtest/gtest.h>

#include <sstream>

#include "core/record_id.h"
#include "exchange/restore_sync.h"
#include "support/cp1251.h"

using namespace kv;

namespace {

// "C-R-S" with the creation part c, random part r and revision s.
std::string Id(int key, int stamp) { return IntToBase36(8, 1000) + "-" + IntToBase36(8, key) + "-" + IntToBase36(8, stamp); }

// One field that tells the copies apart, for each kind.
std::string Mark(const TAbstractRecord& r) {
    // Anything that is neither a contact nor a memo is read as a task, so only these three kinds
    // may be passed. The field returned is the one SetMark writes, which lets one short string
    // name each copy in the expected results.
    if (auto* c = dynamic_cast<const TAddressRecord*>(&r)) return c->fio;
    if (auto* m = dynamic_cast<const TMemosRecord*>(&r)) return m->name;
    return static_cast<const TReminderRecord&>(r).actiontext;
}

// Writes the same field Mark reads, with the same fall-through to the task kind for anything else.
void SetMark(TAbstractRecord& r, std::string_view mark) {
    if (auto* c = dynamic_cast<TAddressRecord*>(&r))
        c->fio = mark;
    else if (auto* m = dynamic_cast<TMemosRecord*>(&r))
        m->name = mark;
    else
        static_cast<TReminderRecord&>(r).actiontext = mark;
}

// Builds a record of kind T whose identifier carries the key and stamp through Id, marks it, hands
// ownership to the list and returns the pointer the list's Add gives back. Later tests compare
// that pointer to see that a record was updated in place.
template <class T, class List>
T* AddRecord(List& list, int key, int stamp, const std::string& mark) {
    auto r = std::make_unique<T>();
    r->id = Id(key, stamp);
    SetMark(*r, mark);
    return list.Add(std::move(r));
}

// Options window of a test: answers with fixed rules, or cancels.
struct FakeOptions : ISyncOptions {
    // Whether Execute accepts; false acts as the user cancelling the options window.
    bool ok = true;
    // Copied into the caller's choice on each accepted call.
    TSyncChoice choice;
    // Each mode Execute was called with, in order, so a test can check that the window was shown
    // once and in which mode, or not at all.
    std::vector<TSyncMode> modes;
    // The tests expect one call per accepted run and none when the file is refused or the window
    // is cancelled.
    int beforeChange = 0;
    // Records the mode even when cancelling, and leaves out untouched when ok is false.
    bool Execute(TImportObject&, TSyncMode mode, TSyncChoice& out) override {
        modes.push_back(mode);
        if (ok) out = choice;
        return ok;
    }
    void BeforeChange() override { ++beforeChange; }
};

// The three lists a run works on, kept together so a test can write them out as a backup file.
struct Data {
    TAddressList contacts;
    TMemosList memos;
    TReminderList tasks;
    // Writes all three lists into one in-memory transportable file; names, when given, are written
    // as field names, which a restore hands back.
    std::string Backup(const StringList* names = nullptr) const {
        std::string out;
        WriteTransportableFile(&contacts, &memos, &tasks, nullptr, out, names);
        return out;
    }
};

// Appends each record's mark with a trailing ";" in list order, so one string comparison checks
// content and order together; an empty list gives "".
template <class List>
std::string Marks(const List& list) {
    std::string s;
    for (std::size_t i = 0; i < list.Count(); ++i) s += Mark(*list[i]) + ";";
    return s;
}

// True when keys never decrease from one record to the next; an empty or one-record list counts as
// ordered.
template <class List>
bool InKeyOrder(const List& list) {
    for (std::size_t i = 1; i < list.Count(); ++i)
        if (RecordKeyOfID(list[i - 1]->id) > RecordKeyOfID(list[i]->id)) return false;
    return true;
}

// The merge table for one kind.  In both lists: key 1 equal stamps, key 2
// newer in the file, key 3 older in the file; key 4 only in the file.
template <class T, class List>
void CheckMergeTable() {
    // Worked through: key 1 has equal stamps, so cur1 stays and nothing counts. Key 2 has 20 in
    // the file against 10, so the updating rules take file2. Key 3 has 40 against 50, so cur3
    // stays. Key 4 exists only in the file, so the adding rules append file4. Adding alone passes
    // over the newer key 2, and ignoring even keeps the insertion order 3, 1, 2.
    const struct {
        std::uint8_t rule;
        const char* marks;  // after the merge, in key order
        int updated, added;
    } cases[] = {
        {kSyncAddNew, "cur1;cur2;cur3;file4;", 0, 1},
        {kSyncUpdateExisting, "cur1;file2;cur3;", 1, 0},
        {kSyncAddAndUpdate, "cur1;file2;cur3;file4;", 1, 1},
        {kSyncIgnore, "cur3;cur1;cur2;", 0, 0},  // untouched, not even sorted
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rule " << int(c.rule));
        // Fresh lists for each rule, filled out of key order so the sorted result of the merging
        // rules shows as a change.
        List current, loaded;
        AddRecord<T>(current, 3, 50, "cur3");
        AddRecord<T>(current, 1, 10, "cur1");
        AddRecord<T>(current, 2, 10, "cur2");
        AddRecord<T>(loaded, 4, 10, "file4");
        AddRecord<T>(loaded, 1, 10, "file1");
        AddRecord<T>(loaded, 2, 20, "file2");
        AddRecord<T>(loaded, 3, 40, "file3");
        int updated = 0, added = 0;
        // No confirmation and no step, so each decision follows the rule and the stamps alone.
        MergeRecordList(current, loaded, c.rule, updated, added, false, nullptr);
        EXPECT_EQ(Marks(current), c.marks);
        EXPECT_EQ(updated, c.updated);
        EXPECT_EQ(added, c.added);
    }
}

}  // namespace

// The same table must hold for contacts, memos and tasks; the trace names the kind that failed.
TEST(SyncMerge, RulesByKindAndStamp) {
    {
        SCOPED_TRACE("contacts");
        CheckMergeTable<TAddressRecord, TAddressList>();
    }
    {
        SCOPED_TRACE("memos");
        CheckMergeTable<TMemosRecord, TMemosList>();
    }
    {
        SCOPED_TRACE("tasks");
        CheckMergeTable<TReminderRecord, TReminderList>();
    }
}

// Every key is newer in the file (stamp 2 against 1), so each pair is a candidate and the step is
// asked until an answer covers the rest. Update-all and skip-all are asked once and apply to every
// remaining pair; plain answers are asked per pair; update followed by skip-all asks twice and
// takes only f1.
TEST(SyncMerge, ConfirmAnswersAreRememberedForTheList) {
    const struct {
        std::vector<int> answers;
        int asked;
        const char* marks;
    } cases[] = {
        {{kSyncUpdateAll}, 1, "f1;f2;f3;"},
        {{kSyncSkipAll}, 1, "c1;c2;c3;"},
        {{kSyncSkip, kSyncUpdate, kSyncSkip}, 3, "c1;f2;c3;"},
        {{kSyncUpdate, kSyncSkipAll}, 2, "f1;c2;c3;"},
    };
    for (const auto& c : cases) {
        TMemosList current, loaded;
        for (int k = 1; k <= 3; ++k) {
            AddRecord<TMemosRecord>(current, k, 1, "c" + std::to_string(k));
            AddRecord<TMemosRecord>(loaded, k, 2, "f" + std::to_string(k));
        }
        std::size_t asked = 0;
        const TSyncConfirmStep step = [&](const TAbstractRecord& cur, const TAbstractRecord& file) {
            // Each question pairs the current and the file copy of one key.
            EXPECT_EQ(RecordKeyOfID(cur.id), RecordKeyOfID(file.id));
            // at() throws when the merge asks more often than the case has answers, so an extra
            // question fails the case.
            return c.answers.at(asked++);
        };
        int updated = 0, added = 0;
        MergeRecordList(current, loaded, kSyncAddAndUpdate, updated, added, true, step);
        EXPECT_EQ(static_cast<int>(asked), c.asked);
        EXPECT_EQ(Marks(current), c.marks);
    }
}

// The file's key 3 needs no question and ends up added, while the question for key 1 throws. The
// exception leaves the merge, and the list still holds every record in key order, with key 1
// unchanged.
TEST(SyncMerge, AConfirmationThatThrowsLeavesTheListWhole) {
    TAddressList current, loaded;
    AddRecord<TAddressRecord>(current, 2, 1, "two");
    AddRecord<TAddressRecord>(current, 1, 1, "one");
    AddRecord<TAddressRecord>(loaded, 3, 1, "three");
    AddRecord<TAddressRecord>(loaded, 1, 2, "newer one");
    int updated = 0, added = 0;
    const TSyncConfirmStep fails = [](const TAbstractRecord&, const TAbstractRecord&) -> int {
        throw Exception("window failed");
    };
    EXPECT_THROW(MergeRecordList(current, loaded, kSyncAddAndUpdate, updated, added, true, fails), Exception);
    EXPECT_EQ(Marks(current), "one;two;three;");
}

// Key 5 appears three times in the file. Stamp 1 is added, stamp 2 is newer than that fresh copy
// and updates it, and the second stamp 1 is older and dropped: one added, one updated. The merge
// also empties the loaded list, including the copy it did not use.
TEST(SyncMerge, AKeyRepeatedInTheFileFindsTheCopyJustAdded) {
    TAddressList current, loaded;
    AddRecord<TAddressRecord>(current, 9, 1, "other");
    AddRecord<TAddressRecord>(loaded, 5, 1, "first");
    AddRecord<TAddressRecord>(loaded, 5, 2, "second");
    AddRecord<TAddressRecord>(loaded, 5, 1, "older");
    int updated = 0, added = 0;
    MergeRecordList(current, loaded, kSyncAddAndUpdate, updated, added, false, nullptr);
    EXPECT_EQ(Marks(current), "second;other;");
    EXPECT_EQ(added, 1);
    EXPECT_EQ(updated, 1);
    EXPECT_TRUE(loaded.Empty());
}

// Key 1 is a message whose file copy has no association, key 2 a program whose command changes,
// key 3 a program whose command stays the same, and key 4 a new program.
TEST(SyncMerge, UpdatedTaskKeepsItsAssociationAndChangedProgramsArrivePaused) {
    TReminderList current, loaded;
    auto* message = AddRecord<TReminderRecord>(current, 1, 1, "hello");
    message->association = "KEY-OF-CONTACT";
    auto* program = AddRecord<TReminderRecord>(current, 2, 1, "/usr/bin/true");
    program->action = kRunProgram;
    auto* same = AddRecord<TReminderRecord>(current, 3, 1, "/usr/bin/date");
    same->action = kRunProgram;
    AddRecord<TReminderRecord>(loaded, 1, 2, "hello again");
    AddRecord<TReminderRecord>(loaded, 2, 2, "/usr/bin/rm -rf x")->action = kRunProgram;
    AddRecord<TReminderRecord>(loaded, 3, 2, "/usr/bin/date")->action = kRunProgram;
    AddRecord<TReminderRecord>(loaded, 4, 2, "/usr/bin/new")->action = kRunProgram;
    int updated = 0, added = 0, paused = 0;
    // The last argument receives how many program tasks were paused: the changed key 2 and the new
    // key 4 make 2.
    MergeRecordList(current, loaded, kSyncAddAndUpdate, updated, added, false, nullptr, &paused);
    ASSERT_EQ(current.Count(), 4u);
    EXPECT_EQ(current[0]->actiontext, "hello again");
    // The file copy has no association, yet the updated task keeps the current one.
    EXPECT_EQ(current[0]->association, "KEY-OF-CONTACT");
    // The same object as before the merge, so the existing record is updated rather than swapped
    // for the file copy.
    EXPECT_EQ(current[0], message);  // updated in place
    EXPECT_TRUE(current[1]->paused);
    EXPECT_FALSE(current[2]->paused);  // same command line
    EXPECT_TRUE(current[3]->paused);
    EXPECT_EQ(paused, 2);
}

// The file has a new contact 2, contact 1 with stamp 9 against the current 1, one memo and one
// task.
TEST(Synchronize, MergesTheFileAndASecondRunChangesNothing) {
    Data file;
    AddRecord<TAddressRecord>(file.contacts, 2, 5, "new contact");
    AddRecord<TAddressRecord>(file.contacts, 1, 9, "newer contact");
    AddRecord<TMemosRecord>(file.memos, 7, 1, "memo");
    AddRecord<TReminderRecord>(file.tasks, 8, 1, "task");
    const std::string bytes = file.Backup();

    Data mine;
    AddRecord<TAddressRecord>(mine.contacts, 3, 1, "mine");
    AddRecord<TAddressRecord>(mine.contacts, 1, 1, "old contact");
    FakeOptions options;
    // Contacts are added and updated without confirmation. As the expected marks and counts show,
    // with this choice the memo is not taken and the task is added.
    options.choice = {kSyncAddAndUpdate, false, kSyncAddNew, kSyncUpdateExisting};
    TSyncCounts counts;
    std::istringstream in(bytes);
    ASSERT_TRUE(SynchronizeWithTransportableFile(mine.contacts, mine.memos, mine.tasks, in, options, nullptr, nullptr,
                                                 counts));
    // The window is shown once, in synchronize mode, and BeforeChange runs once.
    EXPECT_EQ(options.modes, std::vector<TSyncMode>{kSyncModeSynchronize});
    EXPECT_EQ(options.beforeChange, 1);
    // Contact 1 is updated, contact 2 added and contact 3 kept, and the result is sorted by key.
    EXPECT_EQ(Marks(mine.contacts), "newer contact;new contact;mine;");
    EXPECT_TRUE(InKeyOrder(mine.contacts));
    EXPECT_EQ(Marks(mine.memos), "");  // rule 1 adds nothing
    EXPECT_EQ(Marks(mine.tasks), "task;");
    EXPECT_EQ(kvtest::U(SyncReportText(counts)),
              "Синхронизация данных успешно завершена:\r\n"
              "Добавлено (контакты, заметки, задания):    1,    0,    1\r\n"
              "Обновлено (контакты, заметки, задания):    1,    0,    0\r\n");

    // The same bytes again find nothing newer and nothing missing. The counts come back all zero
    // although the same counts object is passed, so each run sets them afresh instead of adding to
    // them.
    std::istringstream again(bytes);
    ASSERT_TRUE(SynchronizeWithTransportableFile(mine.contacts, mine.memos, mine.tasks, again, options, nullptr,
                                                 nullptr, counts));
    EXPECT_EQ(Marks(mine.contacts), "newer contact;new contact;mine;");
    EXPECT_EQ(Marks(mine.tasks), "task;");
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(counts.added[k], 0);
        EXPECT_EQ(counts.updated[k], 0);
    }
}

// Three broken files: sync turned off, one record without an identifier, and a file cut short.
TEST(Synchronize, RefusalsAndCancelChangeNothing) {
    Data file;
    AddRecord<TAddressRecord>(file.contacts, 2, 5, "from file");
    const std::string good = file.Backup();
    std::string noSync = good;
    // The 27 characters are exactly the searched attribute with its quoted value, so only the flag
    // changes from 1 to 0.
    noSync.replace(noSync.find("synchronization_enabled=\"1\""), 27, "synchronization_enabled=\"0\"");
    std::string noId = good;
    // Erases the first id attribute from its leading blank through its closing quote; the search
    // for that quote starts after the five characters of the opening.
    const std::size_t id = noId.find(" id=\"");
    noId.erase(id, noId.find('"', id + 5) + 1 - id);
    // Dropping the last 30 bytes leaves the file unfinished.
    const std::string truncated = good.substr(0, good.size() - 30);

    const struct {
        const char* name;
        std::string bytes;
        const char* message;  // empty: any load error
    } cases[] = {
        {"no sync data", noSync, "Файл резервной копии не содержит информации для синхронизации данных"},
        {"no identifier", noId,
         "Файл резервной копии содержит один или несколько неверных идентификаторов записей.\r\nВозможно файл поврежден."},
        {"truncated", truncated, ""},
    };
    // Each broken file must be refused with EZTImportDataBaseError before the options window
    // opens: no mode recorded, no BeforeChange and the current contact unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Data mine;
        AddRecord<TAddressRecord>(mine.contacts, 1, 1, "mine");
        FakeOptions options;
        options.choice.contactRule = kSyncAddAndUpdate;
        TSyncCounts counts;
        std::istringstream in(c.bytes);
        try {
            SynchronizeWithTransportableFile(mine.contacts, mine.memos, mine.tasks, in, options, nullptr, nullptr, counts);
            ADD_FAILURE() << "accepted";
        } catch (const EZTImportDataBaseError& e) {
            // An empty expected message accepts any load error text.
            if (*c.message) {
                EXPECT_EQ(kvtest::U(e.what()), c.message);
            }
        }
        EXPECT_TRUE(options.modes.empty());
        EXPECT_EQ(options.beforeChange, 0);
        EXPECT_EQ(Marks(mine.contacts), "mine;");
    }
    // The file without sync data still restores.
    Data mine;
    // A restore does not need the sync flag, so the same file restores. The names list is preset
    // to show whether the restore touches it.
    FakeOptions options;
    StringList names{"x"};
    int paused = 0;
    std::istringstream in(noSync);
    EXPECT_TRUE(RestoreFromTransportableFile(mine.contacts, mine.memos, mine.tasks, in, names, options, nullptr, paused));
    EXPECT_EQ(Marks(mine.contacts), "from file;");
    EXPECT_EQ(names, StringList{"x"});  // a file without field names keeps the current ones

    // Cancelling the window on a good file makes synchronizing return false with no change and no
    // BeforeChange, so BeforeChange comes only after the options are accepted.
    FakeOptions cancel;
    cancel.ok = false;
    std::istringstream in2(good);
    TSyncCounts counts;
    Data other;
    AddRecord<TAddressRecord>(other.contacts, 1, 1, "kept");
    EXPECT_FALSE(SynchronizeWithTransportableFile(other.contacts, other.memos, other.tasks, in2, cancel, nullptr,
                                                  nullptr, counts));
    EXPECT_EQ(Marks(other.contacts), "kept;");
    EXPECT_EQ(cancel.beforeChange, 0);
}

// Key 5 is a program task the user already has, with the same command; key 6 is one the user does
// not have.
TEST(Restore, ReplacesEveryListAndPausesForeignProgramTasks) {
    Data mine;
    AddRecord<TAddressRecord>(mine.contacts, 1, 1, "old");
    auto* own = AddRecord<TReminderRecord>(mine.tasks, 5, 1, "/usr/bin/own");
    own->action = kRunProgram;
    const StringList fieldNames{"ICQ", "Skype"};
    Data file;
    AddRecord<TAddressRecord>(file.contacts, 2, 1, "restored");
    AddRecord<TMemosRecord>(file.memos, 3, 1, "memo");
    AddRecord<TReminderRecord>(file.tasks, 5, 1, "/usr/bin/own")->action = kRunProgram;
    AddRecord<TReminderRecord>(file.tasks, 6, 1, "/usr/bin/other")->action = kRunProgram;
    const std::string bytes = file.Backup(&fieldNames);

    FakeOptions options;
    StringList names;
    // Preset to -1 so the checks below show that the restore sets the count itself.
    int paused = -1;
    std::istringstream in(bytes);
    // The restore replaces all three lists with the file's contents and hands back the file's
    // field names.
    ASSERT_TRUE(RestoreFromTransportableFile(mine.contacts, mine.memos, mine.tasks, in, names, options, nullptr, paused));
    EXPECT_EQ(options.modes, std::vector<TSyncMode>{kSyncModeRestore});
    EXPECT_EQ(options.beforeChange, 1);
    EXPECT_EQ(Marks(mine.contacts), "restored;");
    EXPECT_EQ(Marks(mine.memos), "memo;");
    EXPECT_EQ(Marks(mine.tasks), "/usr/bin/own;/usr/bin/other;");
    // Key 5's command matches the current task, so it stays active; key 6 is foreign and arrives
    // paused, making a count of one.
    EXPECT_FALSE(mine.tasks[0]->paused);
    EXPECT_TRUE(mine.tasks[1]->paused);
    EXPECT_EQ(paused, 1);
    EXPECT_EQ(kvtest::U(PausedTasksText(paused)),
              "Задания запуска программ приостановлены: 1. Проверьте их и включите вручную.");
    EXPECT_EQ(names, fieldNames);

    // Restoring one's own backup leaves its tasks as they were.
    mine.tasks[1]->paused = false;
    // The backup now holds key 6 unpaused, and the current list already has it with that command,
    // so restoring it pauses nothing.
    const std::string unpaused = mine.Backup(&fieldNames);
    std::istringstream again(unpaused);
    ASSERT_TRUE(RestoreFromTransportableFile(mine.contacts, mine.memos, mine.tasks, again, names, options, nullptr, paused));
    EXPECT_EQ(paused, 0);
    EXPECT_FALSE(mine.tasks[1]->paused);
}
