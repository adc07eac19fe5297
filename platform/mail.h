#pragma once
// Writing mail: every command that starts a message of the program ends
// here.  A message to one address goes to the mail client or, as a "mailto:"
// link, to the desktop; a message to many always goes to the mail client.
// Recipients come from records, perhaps from files others wrote: only those
// AcceptableMailRecipient passes are handed over, and the outcome names the
// others so the user learns who was left out.
#include <functional>
#include <string>
#include <string_view>

#include "core/strlist.h"

namespace kv {

class IMailComposer;
class IShellOpen;
struct ActionHistories;

// The options of the section "MailSettings".
struct MailOptions {
    bool UseMAPI = false;
    int MAPIField = 0;  // 0 To, 1 Cc, 2 Bcc
    bool ShowNickNameInMailTo = false;
};

// What became of a message.
struct MailOutcome {
    enum Result {
        Handed,       // the mail client or the desktop took it
        NoProgram,    // no mail program took it (none set up, or it did not start)
        NothingSent,  // every recipient was refused, or there was none
    };
    Result result = Handed;
    StringList refused;  // recipients left out, as the caller gave them
};

class TMailer {
public:
    // Messages to one address enter the mail history of `histories`.
    TMailer(IMailComposer& composer, IShellOpen& shell, ActionHistories& histories)
        : composer_(composer), shell_(shell), histories_(histories) {}

    const MailOptions& Options() const { return options_; }
    void SetOptions(const MailOptions& options) { options_ = options; }
    // Told when a message that was handed over is turned down later (the
    // desktop, asked aside, names no mail program), on the thread that
    // sent it; the outcome returned then said Handed.
    void SetLateRefusal(std::function<void()> report) { lateRefusal_ = std::move(report); }

    // Writes to "name <address>" (the address alone for an empty name) and
    // enters the mail history.  With the mail client an empty address opens
    // an empty message; without it, nothing happens.
    MailOutcome SendMailTo(std::string_view address, std::string_view name);
    // One message to all the addresses, in To, Cc or Bcc by MAPIField.
    MailOutcome SendMailToList(const StringList& addresses);
    // Hands the message to the mail client.  The client's command line takes
    // no sender: it writes from the account the user set up in it.
    MailOutcome SendMapiMail(const std::string& subject, const std::string& body, const std::string& senderName,
                             const std::string& senderAddress, const StringList& bcc, const StringList& cc,
                             const StringList& to, const StringList& attachments);

private:
    std::function<void()> LateRefusal() const;

    MailOptions options_;
    std::function<void()> lateRefusal_;
    IMailComposer& composer_;
    IShellOpen& shell_;
    ActionHistories& histories_;
};

}  // namespace kv
