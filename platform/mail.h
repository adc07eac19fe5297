#pragma once
// Writing mail: every command that starts a message of the program ends
// here.  A message to one address goes to the mail client or, as a "mailto:"
// link, to the desktop; a message to many always goes to the mail client.
#include <string>
#include <string_view>

#include "core/strlist.h"

namespace kv {

// The options of the section "MailSettings", set by the main window.
struct MailOptions {
    bool UseMAPI = false;
    int MAPIField = 0;  // 0 To, 1 Cc, 2 Bcc
    bool ShowNickNameInMailTo = false;
};
const MailOptions& CurrentMailOptions();
void SetMailOptions(const MailOptions& options);

// Enters the mail history, then writes to "name <address>" (the address
// alone for an empty name).  Failures are not reported.
void SendMailTo(std::string_view address, std::string_view name);
// One message to all the addresses, in To, Cc or Bcc by MAPIField.  False
// when the mail client could not be started.
bool SendMailToList(const StringList& addresses);
// Hands the message to the mail client and returns 0 at once; how it ends is
// not reported back.
int SendMapiMail(const std::string& subject, const std::string& body, const std::string& senderName,
                 const std::string& senderAddress, const StringList& bcc, const StringList& cc, const StringList& to,
                 const StringList& attachments);

}  // namespace kv
