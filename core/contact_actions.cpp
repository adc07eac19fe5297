/*
 * Decides whether the dial, mail and web commands are enabled, from a snapshot of the current page
 * and selection. Single-contact commands need exactly one selected contact with a default value.
 * Mailing several records depends on useMapi.
 */
#include "core/contact_actions.h"

namespace kv {

bool CanDialDefault(const ContactActionState& s) {
    return s.contactsPage && s.selectedContacts == 1 && s.hasDefaultDial;
}

bool CanMailDefault(const ContactActionState& s) {
    if (!s.contactsPage || s.selectedContacts < 1) return false;
    // With one contact, its own default address decides; several contacts can be mailed only when
    // useMapi is set.
    return s.selectedContacts == 1 ? s.hasDefaultMail : s.useMapi;
}

bool CanOpenDefaultWeb(const ContactActionState& s) {
    return s.contactsPage && s.selectedContacts == 1 && s.hasDefaultWeb;
}

bool CanMailSelectedRecords(const ContactActionState& s) {
    if (!s.useMapi) return false;
    return (s.contactsPage && s.selectedContacts >= 1) || (s.memosPage && s.selectedMemos >= 1);
}

}  // namespace kv
