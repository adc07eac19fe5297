#pragma once
// What the user is told after a message was handed to the mail program.
#include "platform/mail.h"

class QWidget;

namespace kv {

// Names the recipients that were left out, and says so when no mail program
// took the message.  True when the message was handed over.
bool ReportMailOutcome(QWidget* owner, const MailOutcome& outcome);

}  // namespace kv
