#pragma once
// The desktop's mail client as the program sees it: a message is handed over
// with everything filled in, and the user finishes and sends it there.  The
// client's window lives on its own; nothing waits for it.
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "core/mail_message.h"

class QObject;

namespace kv {

class IMailComposer {
public:
    virtual ~IMailComposer() = default;
    // False when no mail client took the message at once (none is set up,
    // or it could not be started); `refused` runs when one that was taken
    // is turned down later, on the calling thread.
    virtual bool Compose(const MailMessage& message, std::function<void()> refused = {}) = 0;
};

// xdg-email started detached, from an argument list (XdgEmailArguments),
// once the desktop names a program for "mailto:" links or $MAILER is set:
// without either xdg-email would end at once, with nobody told.  The desktop
// is asked aside; the answer comes back as a queued call.
class XdgMailComposer : public IMailComposer {
public:
    XdgMailComposer();
    ~XdgMailComposer() override;
    XdgMailComposer(const XdgMailComposer&) = delete;
    XdgMailComposer& operator=(const XdgMailComposer&) = delete;

    bool Compose(const MailMessage& message, std::function<void()> refused = {}) override;
    static QStringList Arguments(const MailMessage& message);

private:
    std::unique_ptr<QObject> context_;  // where the desktop's answer is delivered
};

// Records every message and answers with `result` at once; for tests.
class FakeMailComposer : public IMailComposer {
public:
    bool Compose(const MailMessage& message, std::function<void()> = {}) override {
        messages.push_back(message);
        return result;
    }
    std::vector<MailMessage> messages;
    bool result = true;
};

}  // namespace kv
