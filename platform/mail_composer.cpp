/*
 * Turns a message into xdg-email arguments and starts xdg-email detached. With $MAILER set it
 * starts at once and reports that result. Otherwise it first asks the desktop for the mailto
 * handler.
 */
#include "platform/mail_composer.h"

#include <QObject>

#include "platform/process_spawn.h"
#include "platform/shell_open.h"

namespace kv {

QStringList XdgMailComposer::Arguments(const MailMessage& message) {
    QStringList out;
    for (const std::string& a : XdgEmailArguments(message)) out << QString::fromUtf8(a.data(), qsizetype(a.size()));
    return out;
}

XdgMailComposer::XdgMailComposer() : context_(std::make_unique<QObject>()) {}
XdgMailComposer::~XdgMailComposer() = default;

bool XdgMailComposer::Compose(const MailMessage& message, std::function<void()> refused) {
    const QStringList arguments = Arguments(message);
    if (!qEnvironmentVariableIsEmpty("MAILER")) return SpawnDetached(QStringLiteral("xdg-email"), arguments);
    AskDesktopDefaultHandler("x-scheme-handler/mailto", context_.get(),
                             [arguments, refused = std::move(refused)](const QString& handler) {
                                 // No handler, or a failed start, both end in `refused`.
                                 if (!handler.isEmpty() && SpawnDetached(QStringLiteral("xdg-email"), arguments)) return;
                                 if (refused) refused();
                             });
    // Here true only means the desktop was asked; a refusal arrives later through `refused`.
    return true;
}

}  // namespace kv
