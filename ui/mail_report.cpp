/*
 * Tells the user which recipients were refused and whether any mail program took the message,
 * through the warning and error boxes.
 */
#include "ui/mail_report.h"

#include "core/dial_string.h"
#include "core/format.h"
#include "kv_strings.h"
#include "ui/msgbox.h"

namespace kv {

bool ReportMailOutcome(QWidget* owner, const MailOutcome& outcome) {
    if (!outcome.refused.empty()) {
        std::string list;
        // Each refused address goes on its own line after a CRLF, with its control characters
        // stripped.
        for (const std::string& r : outcome.refused) list += "\r\n" + StripControlChars(r);
        ShowWarning(owner, Format(LoadStr(Str::MailRecipientsRefused), {list}));
    }
    if (outcome.result == MailOutcome::NoProgram) ShowError(owner, LoadStr(Str::MailNoProgram));
    // The refused-recipient warning is shown whatever the result.
    return outcome.result == MailOutcome::Handed;
}

}  // namespace kv
