#pragma once
// A message handed to the desktop's mail client, and the small text rules
// around addresses and the contacts' entry lists.  Texts are Windows-1251.
#include <string>
#include <string_view>
#include <vector>

#include "core/strlist.h"

namespace kv {

struct MailMessage {
    std::string subject, body;
    StringList to, cc, bcc;
    StringList attachments;  // full paths
};

// Where the addresses of a message to many people go ("MAPIField").
enum MailListField { kMailTo = 0, kMailCc = 1, kMailBcc = 2 };
// One message with every address in To, Cc or Bcc by `field` (others: To).
MailMessage ListMessage(const StringList& addresses, int field);

// "name <address>", or the address alone for an empty name.  A name holding
// a character that is special in an address header goes in double quotes,
// so it cannot split into other recipients; control characters are left out.
std::string MailRecipientText(std::string_view name, std::string_view address);

// Whether a recipient may go to the mail client's command line: not an
// option ("-"), not a link of its own ("mailto:"), and an address at all ("@").
bool AcceptableMailRecipient(std::string_view recipient);

// The command line of xdg-email, in UTF-8: "--utf8", the subject and the
// body when not empty, "--cc"/"--bcc" for each, "--attach" for each path,
// then the To recipients.  Recipients AcceptableMailRecipient refuses are
// left out.
std::vector<std::string> XdgEmailArguments(const MailMessage& message);

// A contact's entry ("value\tdescription") as a menu caption: the value cut
// to 27 characters and "..." beyond 30, the description to 37 and "..."
// beyond 40; "value - description " (trailing blank), or the value alone.
std::string ContactEntryMenuCaption(std::string_view entry);

}  // namespace kv
