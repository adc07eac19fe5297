#include "core/contact_draft.h"

#include "core/records.h"

namespace kv {

namespace {

// The fields that cross as they are, named once for both directions so the
// two cannot drift apart.  The addresses change form on the way; the dates
// of creation and modification only go to the editor.
template <typename Copy>
void ForEachPlainField(Copy&& copy) {
    copy(&ContactDraft::fio, &TAddressRecord::fio);
    copy(&ContactDraft::group, &TAddressRecord::group);
    copy(&ContactDraft::default_dial, &TAddressRecord::default_dial);
    copy(&ContactDraft::default_mail, &TAddressRecord::default_mail);
    copy(&ContactDraft::default_web, &TAddressRecord::default_web);
    copy(&ContactDraft::phones, &TAddressRecord::phones);
    copy(&ContactDraft::emails, &TAddressRecord::emails);
    copy(&ContactDraft::webs, &TAddressRecord::webs);
    copy(&ContactDraft::additions, &TAddressRecord::additions);
    copy(&ContactDraft::dates, &TAddressRecord::dates);
    copy(&ContactDraft::comment, &TAddressRecord::comment);
    copy(&ContactDraft::icon, &TAddressRecord::icon);
}

}  // namespace

ContactDraft DraftFromContact(const TAddressRecord& record) {
    ContactDraft d;
    ForEachPlainField([&](auto draftField, auto recordField) { d.*draftField = record.*recordField; });
    d.addresses = SetCommaText(record.address);
    d.creation = record.creation;
    d.modification = record.modification;
    return d;
}

void ApplyDraftToContact(const ContactDraft& draft, TAddressRecord& record) {
    ForEachPlainField([&](auto draftField, auto recordField) { record.*recordField = draft.*draftField; });
    record.address = GetCommaText(draft.addresses);
}

}  // namespace kv
