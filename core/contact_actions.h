#pragma once
// When the main window's dial, mail and web commands may run: toolkit-free
// rules over what the lists show.
namespace kv {

struct ContactActionState {
    bool contactsPage = false;
    int selectedContacts = 0;
    // Of the one selected contact (ignored for any other count).
    bool hasDefaultDial = false, hasDefaultMail = false, hasDefaultWeb = false;
    bool memosPage = false;
    int selectedMemos = 0;
    bool useMapi = false;
};

bool CanDialDefault(const ContactActionState& s);
// One contact with a default address, or with the mail client several.
bool CanMailDefault(const ContactActionState& s);
bool CanOpenDefaultWeb(const ContactActionState& s);
// Selected contacts or memos as the text of a new message (mail client only).
bool CanMailSelectedRecords(const ContactActionState& s);

}  // namespace kv
