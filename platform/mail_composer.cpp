#include "platform/mail_composer.h"

#include <QProcess>

namespace kv {

QStringList XdgMailComposer::Arguments(const MailMessage& message) {
    QStringList out;
    for (const std::string& a : XdgEmailArguments(message)) out << QString::fromUtf8(a.data(), qsizetype(a.size()));
    return out;
}

bool XdgMailComposer::Compose(const MailMessage& message) {
    return QProcess::startDetached(QStringLiteral("xdg-email"), Arguments(message));
}

namespace {
IMailComposer* g_composer = nullptr;
}

IMailComposer& MailComposer() {
    static XdgMailComposer xdg;
    return g_composer ? *g_composer : xdg;
}

void SetMailComposer(IMailComposer* composer) { g_composer = composer; }

}  // namespace kv
