#pragma once
// A message handed to the desktop's mail client, and the small text rules
// around addresses and the contacts' entry lists.  Texts are Windows-1251.
#include <string>
#include <string_view>
#include <vector>

#include "core/strlist.h"

namespace kv {

class TAddressRecord;

struct MailMessage {
    std::string subject, body;
    StringList to, cc, bcc;
    StringList attachments;  // full paths
};

// Where the addresses of a message to many people go ("MAPIField").
enum MailListField { kMailTo = 0, kMailCc = 1, kMailBcc = 2 };
// One message with every address in To, Cc or Bcc by `field` (others: To).
MailMessage ListMessage(const StringList& addresses, int field);

// "name <address>", or the address alone for an empty name.  Addresses come
// from files others wrote and reach a mail client's command line, where
// quotes and backslashes could end a value early: the name loses control
// characters, double quotes, backslashes, back quotes and angle brackets, an
// apostrophe becomes a typographic one, and a name holding any other
// character special in an address header (or beginning with "-") goes in
// double quotes, so it cannot split into other recipients.
std::string MailRecipientText(std::string_view name, std::string_view address);

// The recipients of a contact's e-mail entries, in order, added to `out`:
// each entry's address (the text before its first tab), or with `nickNames`
// MailRecipientText of the contact's name and that address.  Every window
// that mails contacts collects them here, so a name reaches the mail client
// the same way from each.
void AddContactMailRecipients(const TAddressRecord& contact, bool nickNames, StringList& out);

// Whether the text is an address and nothing more: a local part of letters
// (Latin or Cyrillic), digits and ".!#$%+-/=^_{|}~" that neither begins with
// "-" or "." nor holds "..", one "@", and a domain of dot-separated labels of
// letters, digits and inner hyphens.  Quotes, commas, blanks, "?", "&", "*",
// backslashes and control characters never pass, nor anything after the
// domain.
bool IsPlainMailAddress(std::string_view address);

// Whether a recipient may go to the mail client: a plain address, or
// "name <address>" as MailRecipientText writes it (the name plain, or in
// double quotes without quotes or backslashes inside).  Blanks around it are
// allowed.
bool AcceptableMailRecipient(std::string_view recipient);

// The recipients of the message (To, then Cc, then Bcc) that
// AcceptableMailRecipient refuses.
StringList RefusedMailRecipients(const MailMessage& message);

// The command line of xdg-email, in UTF-8: "--utf8", the subject and the
// body when not empty, "--cc"/"--bcc" for each, "--attach" for each path,
// then the To recipients.  Recipients AcceptableMailRecipient refuses are
// left out; the others are passed without their surrounding blanks.
std::vector<std::string> XdgEmailArguments(const MailMessage& message);

// A contact's entry ("value\tdescription") as a menu caption: the value cut
// to 27 characters and "..." beyond 30, the description to 37 and "..."
// beyond 40; "value - description " (trailing blank), or the value alone.
std::string ContactEntryMenuCaption(std::string_view entry);

}  // namespace kv
