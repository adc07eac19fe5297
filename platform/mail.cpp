/*
 * Routes every message TMailer starts either to the mail composer or, for one address with UseMAPI
 * off, to the desktop as an escaped "mailto:" link. Compose is the shared path for the composer:
 * it notes the refused recipients, drops them from To, Cc and Bcc, and calls the composer only
 * when a recipient is left or there was none to begin with. Each route passes LateRefusal(), so a
 * later turn-down reaches the report set by SetLateRefusal.
 */
#include "platform/mail.h"

#include <QUrl>

#include "core/action_history.h"
#include "core/debug_log.h"
#include "core/mail_message.h"
#include "core/utils.h"
#include "platform/mail_composer.h"
#include "platform/shell_open.h"

namespace kv {

namespace {

MailOutcome Compose(IMailComposer& composer, MailMessage message, const std::function<void()>& refused) {
    MailOutcome outcome;
    // Taken from the message before any filtering, so the names stay as the caller gave them.
    outcome.refused = RefusedMailRecipients(message);
    const bool hadRecipients = !message.to.empty() || !message.cc.empty() || !message.bcc.empty();
    for (StringList* list : {&message.to, &message.cc, &message.bcc})
        std::erase_if(*list, [](const std::string& r) { return !AcceptableMailRecipient(r); });
    const bool hasRecipients = !message.to.empty() || !message.cc.empty() || !message.bcc.empty();
    // A message that never had recipients still goes on and opens an empty message. One whose
    // recipients were all refused stops here: to = {a, b} with both refused gives NothingSent,
    // with refused = {a, b}.
    if (hadRecipients && !hasRecipients) {
        outcome.result = MailOutcome::NothingSent;
        return outcome;
    }
    if (!composer.Compose(message, refused)) {
        LogDebug("MAIL: no mail client took the message");
        outcome.result = MailOutcome::NoProgram;
    }
    return outcome;
}

}  // namespace

std::function<void()> TMailer::LateRefusal() const {
    // Copies the report as it is now, so a later SetLateRefusal does not change messages already
    // handed over.
    return [report = lateRefusal_] {
        LogDebug("MAIL: no mail program took the message");
        if (report) report();
    };
}

MailOutcome TMailer::SendMailTo(std::string_view address, std::string_view name) {
    const std::string recipient = MailRecipientText(name, address);
    // A refused address returns before the history entry, so it is never recorded there.
    if (!address.empty() && !AcceptableMailRecipient(recipient)) {
        return {MailOutcome::NothingSent, {std::string(address)}};
    }
    histories_.AddMail(address, name);
    if (options_.UseMAPI) {
        MailMessage m;
        if (!address.empty()) m.to.push_back(recipient);
        return Compose(composer_, std::move(m), LateRefusal());
    }
    // Without the mail client an empty address has nothing to link to.
    if (address.empty()) return {MailOutcome::NothingSent, {}};
    // Every byte but letters, digits and "-_~" is percent-encoded: no part of
    // the address can become a header field of the link.
    const QUrl url(QString::fromLatin1("mailto:" + MailtoEscape(recipient)), QUrl::StrictMode);
    // An empty outcome means Handed with nobody refused.
    if (shell_.OpenUrl(url, LateRefusal())) return {};
    LogDebug("MAIL: no program took the mailto link");
    return {MailOutcome::NoProgram, {}};
}

MailOutcome TMailer::SendMailToList(const StringList& addresses) {
    return Compose(composer_, ListMessage(addresses, options_.MAPIField), LateRefusal());
}

MailOutcome TMailer::SendMapiMail(const std::string& subject, const std::string& body,
                                  const std::string& /*senderName*/, const std::string& /*senderAddress*/,
                                  const StringList& bcc, const StringList& cc, const StringList& to,
                                  const StringList& attachments) {
    // The sender arguments are dropped.
    return Compose(composer_, MailMessage{subject, body, to, cc, bcc, attachments}, LateRefusal());
}

}  // namespace kv
