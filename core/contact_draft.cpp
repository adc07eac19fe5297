#include "core/contact_draft.h"

#include "core/records.h"

namespace kv {

ContactDraft DraftFromContact(const TAddressRecord& record) {
    ContactDraft d;
    d.fio = record.fio;
    d.group = record.group;
    d.default_dial = record.default_dial;
    d.default_mail = record.default_mail;
    d.default_web = record.default_web;
    d.phones = record.phones;
    d.emails = record.emails;
    d.webs = record.webs;
    d.addresses = SetCommaText(record.address);
    d.additions = record.additions;
    d.dates = record.dates;
    d.comment = record.comment;
    d.icon = record.icon;
    d.creation = record.creation;
    d.modification = record.modification;
    return d;
}

void ApplyDraftToContact(const ContactDraft& draft, TAddressRecord& record) {
    record.fio = draft.fio;
    record.group = draft.group;
    record.default_dial = draft.default_dial;
    record.default_mail = draft.default_mail;
    record.default_web = draft.default_web;
    record.phones = draft.phones;
    record.emails = draft.emails;
    record.webs = draft.webs;
    record.address = GetCommaText(draft.addresses);
    record.additions = draft.additions;
    record.dates = draft.dates;
    record.comment = draft.comment;
    record.icon = draft.icon;
}

}  // namespace kv
