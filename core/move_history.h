#pragma once
// The navigation history: the records the user opened or made, to step back
// and forward through like a browser.  Entries do not own their records; a
// deleted record stays as a dead entry until the next purge and is never
// dereferenced, since an entry is live only while one of the three lists
// still holds a record with its address and its serial.
#include <cstdint>
#include <vector>

namespace kv {

class TAbstractRecord;
class TAddressList;
class TMemosList;
class TReminderList;

class TMoveHistory {
public:
    // After an addition the history holds at most this many entries.
    static constexpr int kCapacity = 33;

    TMoveHistory(const TAddressList& contacts, const TMemosList& memos, const TReminderList& tasks);

    void Clear();
    // An entry of the record moves to the end and becomes current; the entries
    // after the current one are kept.
    void Add(const TAbstractRecord& record);
    // 1 contacts, 2 memos, 3 tasks; 0 when no list holds the entry's record.
    int EntryKind(int index) const;
    // The live record of an entry, or null.
    TAbstractRecord* EntryRecord(int index) const;
    // Step to the next (prior) live entry; false at the end (the beginning).
    bool GoNext(TAbstractRecord*& record);
    bool GoPrior(TAbstractRecord*& record);
    // Drops dead entries, then the oldest beyond kCapacity - 1.
    void Purge();

    int Count() const { return static_cast<int>(entries_.size()); }
    int Current() const { return current_; }

private:
    struct Entry {
        const TAbstractRecord* record;  // compared, never followed unless found in a list
        std::uint64_t serial;
    };
    TAbstractRecord* Find(const Entry& e, int& kind) const;

    const TAddressList& contacts_;
    const TMemosList& memos_;
    const TReminderList& tasks_;
    std::vector<Entry> entries_;
    int current_ = 0;
};

}  // namespace kv
