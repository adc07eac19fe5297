#pragma once
// The three record lists a window works on, with short ways to add a record
// of each kind in a group.
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "app/group_tree.h"
#include "core/datafile.h"
#include "core/records.h"
#include "core/reminder.h"

namespace kvtest {

struct RecordData {
    kv::TAddressList contacts;
    kv::TMemosList memos;
    kv::TReminderList tasks;
    kv::TGroupTreeLists Lists() { return {&contacts, &memos, &tasks}; }

    kv::TAddressRecord* Contact(const std::string& fio, const std::string& group, const std::string& phone = {}) {
        auto r = std::make_unique<kv::TAddressRecord>();
        r->fio = fio;
        r->group = group;
        r->default_dial = phone;
        return contacts.Add(std::move(r));
    }
    kv::TMemosRecord* Memo(const std::string& group) {
        auto r = std::make_unique<kv::TMemosRecord>();
        r->group = group;
        return memos.Add(std::move(r));
    }
    kv::TReminderRecord* Task(const std::string& group) {
        auto r = std::make_unique<kv::TReminderRecord>();
        r->group = group;
        return tasks.Add(std::move(r));
    }
};

// A data folder holding contacts (name, group) and nothing else.
inline void SaveContactsInGroups(const std::filesystem::path& folder,
                                 std::initializer_list<std::pair<const char*, const char*>> contacts) {
    kv::DataFileContents c;
    for (const auto& [name, group] : contacts) {
        auto contact = std::make_unique<kv::TAddressRecord>();
        contact->fio = name;
        contact->group = group;
        c.contacts.Add(std::move(contact));
    }
    bool backup = false;
    kv::SaveDataFile(folder, kv::kDefaultDataFileKey, c, backup);
}

}  // namespace kvtest
