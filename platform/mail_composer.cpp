#include "platform/mail_composer.h"

#include "platform/process_spawn.h"
#include "platform/shell_open.h"

namespace kv {

QStringList XdgMailComposer::Arguments(const MailMessage& message) {
    QStringList out;
    for (const std::string& a : XdgEmailArguments(message)) out << QString::fromUtf8(a.data(), qsizetype(a.size()));
    return out;
}

bool XdgMailComposer::Compose(const MailMessage& message) {
    if (qEnvironmentVariableIsEmpty("MAILER") && DesktopDefaultHandler("x-scheme-handler/mailto").isEmpty())
        return false;
    return SpawnDetached(QStringLiteral("xdg-email"), Arguments(message));
}

}  // namespace kv
