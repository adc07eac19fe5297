#pragma once
// The desktop's mail client as the program sees it: a message is handed over
// with everything filled in, and the user finishes and sends it there.  The
// client's window lives on its own; nothing waits for it.
#include <QStringList>
#include <vector>

#include "core/mail_message.h"

namespace kv {

class IMailComposer {
public:
    virtual ~IMailComposer() = default;
    // False when no mail client took the message (none is set up, or it
    // could not be started).
    virtual bool Compose(const MailMessage& message) = 0;
};

// xdg-email started detached, from an argument list (XdgEmailArguments),
// once the desktop names a program for "mailto:" links or $MAILER is set:
// without either xdg-email would end at once, with nobody told.
class XdgMailComposer : public IMailComposer {
public:
    bool Compose(const MailMessage& message) override;
    static QStringList Arguments(const MailMessage& message);
};

// Records every message and answers with `result`; for tests.
class FakeMailComposer : public IMailComposer {
public:
    bool Compose(const MailMessage& message) override {
        messages.push_back(message);
        return result;
    }
    std::vector<MailMessage> messages;
    bool result = true;
};

}  // namespace kv
