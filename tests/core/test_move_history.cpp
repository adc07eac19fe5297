/*
 * Tests TMoveHistory, the back-and-forward list of opened records kept over the contact, memo and
 * task lists. HistoryBench makes contacts by name and renders the entries, with dead ones as x and
 * the current one in brackets. Scripted runs check what stepping shows and what entries remain.
 * Deleted records are stepped over and purged on the next Add, adding a record again moves it to
 * the end, and only the last 33 additions are kept.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/move_history.h"
#include "core/records.h"
#include "core/reminder.h"

using namespace kv;

namespace {

// Contacts, memos and tasks by a one-word name, with the history over them.
struct HistoryBench {
    TAddressList contacts;
    TMemosList memos;
    TReminderList tasks;
    // Declared after the three lists, so the references it takes point to lists that are already
    // built.
    TMoveHistory history{contacts, memos, tasks};
    std::map<const TAbstractRecord*, std::string> names;

    TAbstractRecord* Contact(const std::string& name) {
        auto* r = contacts.Add(std::make_unique<TAddressRecord>());
        r->fio = name;
        names[r] = name;
        return r;
    }
    // Only a name whose record is still in contacts matches, checked through IndexOf. Otherwise a
    // new contact is made, so "+A" creates A on first use.
    TAbstractRecord* ByName(const std::string& name) {
        for (auto& [r, n] : names)
            if (n == name && contacts.IndexOf(r) >= 0) return const_cast<TAbstractRecord*>(r);
        return Contact(name);
    }
    void Delete(const std::string& name) {
        TAbstractRecord* r = ByName(name);
        names.erase(r);
        contacts.Delete(static_cast<size_t>(contacts.IndexOf(r)));
    }
    std::string NameOf(TAbstractRecord* r) { return r ? names[r] : std::string("-"); }
    // The live entries in order, the current one in brackets.
    std::string Entries() {
        std::ostringstream out;
        for (int i = 0; i < history.Count(); ++i) {
            if (i) out << ' ';
            // EntryKind 0 marks an entry whose record is gone, shown as x.
            const std::string n = history.EntryKind(i) ? NameOf(history.EntryRecord(i)) : std::string("x");
            out << (i == history.Current() ? "[" + n + "]" : n);
        }
        return out.str();
    }
};

// A script: "+A" opens A, "-A" deletes A, "*A" makes a contact A that is
// not opened, "<" and ">" step back and forward.  Each step names what a step
// shows ("-" for nothing).
struct Script {
    const char* name;
    std::vector<std::string> steps;
    std::string shown;    // the records the steps showed, in order
    std::string entries;  // the history after the script
};

// Trace of the first script: after +A +B +C, C is current. "<" shows B, "<" shows A, and ">" shows
// B again, leaving "A [B] C".
const Script kScripts[] = {
    {"back twice from C shows A, then forward B", {"+A", "+B", "+C", "<", "<", ">"}, "B A B", "A [B] C"},
    {"opening A again moves it to the end", {"+A", "+B", "+A"}, "", "B [A]"},
    {"a deleted record is stepped over", {"+A", "+B", "+C", "-B", "<", ">"}, "A C", "A x [C]"},
    {"back at the oldest shows nothing", {"+A", "<", "<"}, "- -", "[A]"},
    {"forward at the newest shows nothing", {"+A", "+B", ">"}, "-", "A [B]"},
    {"an addition purges dead entries", {"+A", "+B", "-A", "+C"}, "", "B [C]"},
    {"an addition keeps what lies after the current entry", {"+A", "+B", "+C", "<", "<", "+D"}, "B A",
     "A B C [D]"},
    // The freed record's place is likely taken by the next record made;
    // the dead entry must stay dead all the same.
    {"a record made after a delete does not revive the entry", {"+A", "+B", "-B", "*N", "<", ">"}, "A -",
     "A [x]"},
};

class MoveHistoryScript : public ::testing::TestWithParam<Script> {};

TEST_P(MoveHistoryScript, Runs) {
    const Script& s = GetParam();
    HistoryBench b;
    std::string shown;
    for (const std::string& step : s.steps) {
        TAbstractRecord* r = nullptr;
        bool moved = false;
        switch (step[0]) {
        // Only the step commands are checked and recorded; opening, deleting and making a record
        // continue to the next step.
        case '+': b.history.Add(*b.ByName(step.substr(1))); continue;
        case '-': b.Delete(step.substr(1)); continue;
        case '*': b.Contact(step.substr(1)); continue;
        case '<': moved = b.history.GoPrior(r); break;
        case '>': moved = b.history.GoNext(r); break;
        }
        // A step must return true exactly when it hands back a record.
        EXPECT_EQ(moved, r != nullptr);
        if (!shown.empty()) shown += ' ';
        shown += moved ? b.NameOf(r) : "-";
    }
    EXPECT_EQ(shown, s.shown);
    EXPECT_EQ(b.Entries(), s.entries);
}

// Lets gtest print a Script by its name instead of its bytes.
void PrintTo(const Script& s, std::ostream* out) { *out << s.name; }

// Test names are the script names with each non-alphanumeric character turned into an underscore.
INSTANTIATE_TEST_SUITE_P(Steps, MoveHistoryScript, ::testing::ValuesIn(kScripts), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// After forty additions, 33 entries remain: the oldest seven are dropped, so entry 0 is R7 and the
// last, current one is R39.
TEST(MoveHistory, AdditionsKeepTheLast33) {
    HistoryBench b;
    std::vector<TAbstractRecord*> opened;
    for (int i = 0; i < 40; ++i) {
        opened.push_back(b.Contact("R" + std::to_string(i)));
        b.history.Add(*opened.back());
    }
    ASSERT_EQ(b.history.Count(), 33);
    EXPECT_EQ(b.history.EntryRecord(0), opened[7]);
    EXPECT_EQ(b.history.EntryRecord(32), opened[39]);
    EXPECT_EQ(b.history.Current(), 32);
}

TEST(MoveHistory, EntryKindTellsTheListThatHoldsTheRecord) {
    HistoryBench b;
    TAbstractRecord* contact = b.Contact("C");
    TAbstractRecord* memo = b.memos.Add(std::make_unique<TMemosRecord>());
    TAbstractRecord* task = b.tasks.Add(std::make_unique<TReminderRecord>());
    for (TAbstractRecord* r : {contact, memo, task}) b.history.Add(*r);
    b.memos.Delete(0);
    // A contact gives 1 and a task gives 3. The deleted memo and an index past the end both give
    // 0.
    EXPECT_EQ(b.history.EntryKind(0), 1);
    EXPECT_EQ(b.history.EntryKind(1), 0);
    EXPECT_EQ(b.history.EntryKind(2), 3);
    EXPECT_EQ(b.history.EntryKind(3), 0);  // no such entry
    // After Clear nothing is left, so GoPrior fails.
    b.history.Clear();
    EXPECT_EQ(b.history.Count(), 0);
    TAbstractRecord* r = nullptr;
    EXPECT_FALSE(b.history.GoPrior(r));
}

}  // namespace
