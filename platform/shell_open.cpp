#include "platform/shell_open.h"

#include <QDesktopServices>
#include <QProcess>

namespace kv {

bool IsAllowedLinkScheme(const QUrl& url) {
    static const QStringList kAllowed = {"http", "https", "ftp", "mailto"};
    return url.isValid() && kAllowed.contains(url.scheme().toLower());
}

bool QtShellOpen::OpenUrl(const QUrl& url) {
    if (!IsAllowedLinkScheme(url)) return false;
    return QDesktopServices::openUrl(url);
}

bool QtShellOpen::OpenFile(const QString& path) {
    if (path.isEmpty()) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool QtShellOpen::StartProgram(const QString& program, const QStringList& arguments,
                               const QString& workingDirectory) {
    if (program.isEmpty()) return false;
    return QProcess::startDetached(program, arguments, workingDirectory);
}

bool IsDialLinkScheme(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "tel" || scheme == "callto");
}

bool QtShellOpen::OpenDialLink(const QUrl& url) {
    if (!IsDialLinkScheme(url)) return false;
    return QDesktopServices::openUrl(url);
}

bool QtShellOpen::HasSchemeHandler(const QString& scheme) {
    QProcess query;
    query.start("xdg-mime", {"query", "default", "x-scheme-handler/" + scheme});
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return false;
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

bool FakeShellOpen::OpenDialLink(const QUrl& url) {
    if (!IsDialLinkScheme(url)) return false;
    calls.push_back({Call::DialLink, url.toString(QUrl::FullyEncoded), {}});
    return result;
}

bool FakeShellOpen::OpenUrl(const QUrl& url) {
    if (!IsAllowedLinkScheme(url)) return false;
    calls.push_back({Call::Url, url.toString(QUrl::FullyEncoded), {}});
    return result;
}

bool FakeShellOpen::OpenFile(const QString& path) {
    calls.push_back({Call::File, path, {}});
    return result;
}

bool FakeShellOpen::StartProgram(const QString& program, const QStringList& arguments, const QString&) {
    calls.push_back({Call::Program, program, arguments});
    return result;
}

namespace {
IShellOpen* g_shell = nullptr;
}

IShellOpen& ShellOpen() {
    static QtShellOpen qt;
    return g_shell ? *g_shell : qt;
}

void SetShellOpen(IShellOpen* shell) { g_shell = shell; }

}  // namespace kv
