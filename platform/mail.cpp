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

MailOptions g_options;

bool Compose(const MailMessage& message) {
    if (MailComposer().Compose(message)) return true;
    LogDebug("MAIL: the mail client could not be started");
    return false;
}

}  // namespace

const MailOptions& CurrentMailOptions() { return g_options; }
void SetMailOptions(const MailOptions& options) { g_options = options; }

void SendMailTo(std::string_view address, std::string_view name) {
    AddMailToHistory(address, name);
    const std::string recipient = MailRecipientText(name, address);
    if (g_options.UseMAPI) {
        MailMessage m;
        m.to.push_back(recipient);
        Compose(m);
        return;
    }
    if (address.empty()) return;
    // Every byte but letters, digits and "-_~" is percent-encoded: no part of
    // the address can become a header field of the link.
    const QUrl url(QString::fromLatin1("mailto:" + MailtoEscape(recipient)), QUrl::StrictMode);
    if (!ShellOpen().OpenUrl(url)) LogDebug("MAIL: the mailto link could not be opened");
}

bool SendMailToList(const StringList& addresses) {
    return Compose(ListMessage(addresses, g_options.MAPIField));
}

int SendMapiMail(const std::string& subject, const std::string& body, const std::string& /*senderName*/,
                 const std::string& /*senderAddress*/, const StringList& bcc, const StringList& cc,
                 const StringList& to, const StringList& attachments) {
    // The mail client's command line takes no sender: it writes from the
    // account the user set up in it.
    MailMessage m{subject, body, to, cc, bcc, attachments};
    Compose(m);
    return 0;
}

}  // namespace kv
