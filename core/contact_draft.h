#pragma once
// A contact as its editor sees it: every field the editor shows, apart from
// the record, so that the editor never holds or changes a record of the
// lists.  The caller fills a draft from the record, the editor hands back
// the edited draft, and the caller puts it into the record.
#include <cstdint>
#include <string>

#include "core/datetime.h"
#include "core/strlist.h"

namespace kv {

class TAddressRecord;

struct ContactDraft {
    std::string fio;
    std::string group;  // the group path
    std::string default_dial, default_mail, default_web;
    StringList phones, emails, webs, addresses;  // "value TAB description"
    StringList additions;                        // "name TAB value"
    StringList dates;                            // event dates' stored forms
    std::string comment;                         // CR LF line ends
    std::int32_t icon = 0;
    TDateTime creation = 0, modification = 0;    // shown only

    bool operator==(const ContactDraft&) const = default;
};

ContactDraft DraftFromContact(const TAddressRecord& record);
// Every edited field goes into the record; creation and modification stay,
// as the record's commands stamp them.
void ApplyDraftToContact(const ContactDraft& draft, TAddressRecord& record);

// A memo as its editor sees it.
struct MemoDraft {
    std::string name;
    std::string group;
    std::string text;  // CR LF line ends
    bool update_date = true;
    bool operator==(const MemoDraft&) const = default;
};

}  // namespace kv
