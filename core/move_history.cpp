/*
 * Stores each history entry as a record address plus its serial and resolves it through the
 * contact, memo and task lists on every read, so a record that was deleted, or replaced by another
 * at the same address, reads as dead (kind 0, null). Only Clear, Add and Purge remove entries;
 * GoNext and GoPrior merely step over dead ones.
 */
#include "core/move_history.h"

#include "core/records.h"
#include "core/reminder.h"

namespace kv {

TMoveHistory::TMoveHistory(const TAddressList& contacts, const TMemosList& memos, const TReminderList& tasks)
    : contacts_(contacts), memos_(memos), tasks_(tasks) {}

void TMoveHistory::Clear() {
    entries_.clear();
    current_ = 0;
}

TAbstractRecord* TMoveHistory::Find(const Entry& e, int& kind) const {
    const TAbstractContainerList* lists[] = {&contacts_, &memos_, &tasks_};
    // A found address whose serial differs now holds another record, so the search stops there and
    // the entry counts as dead.
    for (int k = 0; k < 3; ++k) {
        const int at = lists[k]->IndexOf(e.record);
        // Found by address first: only then is the record alive to be read.
        if (at >= 0) {
            TAbstractRecord* r = lists[k]->Record(static_cast<size_t>(at));
            if (r->serial != e.serial) break;
            kind = k + 1;
            return r;
        }
    }
    kind = 0;
    return nullptr;
}

int TMoveHistory::EntryKind(int index) const {
    if (index < 0 || index >= Count()) return 0;
    int kind = 0;
    Find(entries_[static_cast<size_t>(index)], kind);
    return kind;
}

TAbstractRecord* TMoveHistory::EntryRecord(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    int kind = 0;
    return Find(entries_[static_cast<size_t>(index)], kind);
}

void TMoveHistory::Add(const TAbstractRecord& record) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].record == &record && entries_[i].serial == record.serial) {
            entries_.erase(entries_.begin() + static_cast<long>(i));
            break;
        }
    // Purge keeps at most kCapacity - 1 = 32 entries, so after the push there are at most 33; it
    // also zeroes current_, which the next line moves to the new entry.
    Purge();
    entries_.push_back({&record, record.serial});
    current_ = Count() - 1;
}

void TMoveHistory::Purge() {
    // Walks backwards so that an erase never shifts an entry that has not been checked yet.
    for (int i = Count() - 1; i >= 0; --i)
        if (EntryKind(i) == 0) entries_.erase(entries_.begin() + i);
    while (Count() > kCapacity - 1) entries_.erase(entries_.begin());
    current_ = 0;
}

bool TMoveHistory::GoNext(TAbstractRecord*& record) {
    // With no entries the bound is -1 and nothing runs; when no live entry lies ahead, current_ is
    // still left on the last one.
    while (current_ < Count() - 1) {
        ++current_;
        if (TAbstractRecord* r = EntryRecord(current_)) {
            record = r;
            return true;
        }
    }
    return false;
}

bool TMoveHistory::GoPrior(TAbstractRecord*& record) {
    // Likewise, a failed step back leaves current_ at 0.
    while (current_ > 0) {
        --current_;
        if (TAbstractRecord* r = EntryRecord(current_)) {
            record = r;
            return true;
        }
    }
    return false;
}

}  // namespace kv
