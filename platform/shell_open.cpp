#include "platform/shell_open.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QStandardPaths>

#include "platform/process_spawn.h"

namespace kv {

bool IsAllowedLinkScheme(const QUrl& url) {
    static const QStringList kAllowed = {"http", "https", "ftp", "mailto"};
    return url.isValid() && kAllowed.contains(url.scheme().toLower());
}

QUrl RecordTextLink(const QUrl& url) {
    if (!IsAllowedLinkScheme(url)) return {};
    if (url.scheme().compare("mailto", Qt::CaseInsensitive) != 0) return url;
    QUrl address;
    address.setScheme("mailto");
    address.setPath(url.path(QUrl::FullyEncoded), QUrl::StrictMode);
    return address.isValid() && !address.path().isEmpty() ? address : QUrl();
}

namespace {

QString XdgMimeQuery(const QStringList& arguments) {
    const SpawnedOutput query = SpawnAndRead("xdg-mime", QStringList{"query"} + arguments, 5000);
    if (!query.finished || query.exitCode != 0) return {};
    return QString::fromUtf8(query.output).trimmed();
}

bool IsWebScheme(const QString& scheme) { return scheme == "http" || scheme == "https" || scheme == "ftp"; }

// The browsers xdg-open tries when the desktop names none.
bool HasFallbackBrowser() {
    if (!qEnvironmentVariableIsEmpty("BROWSER")) return true;
    for (const char* browser : {"x-www-browser", "www-browser", "firefox", "chromium", "chromium-browser"})
        if (!QStandardPaths::findExecutable(browser).isEmpty()) return true;
    return false;
}

bool HasFileHandler(const QString& path) {
    // xdg-open asks xdg-mime for the type; Qt's own reading of the shared
    // MIME database and its parents answer when that finds none.
    QStringList types;
    if (const QString type = XdgMimeQuery({"filetype", path}).section(';', 0, 0).trimmed(); !type.isEmpty())
        types << type;
    const QMimeType qtType = QMimeDatabase().mimeTypeForFile(path);
    types << qtType.name() << qtType.allAncestors();
    types.removeDuplicates();
    for (const QString& type : types)
        if (type != "application/octet-stream" && !DesktopDefaultHandler(type).isEmpty()) return true;
    return false;
}

}  // namespace

QString DesktopDefaultHandler(const QString& mimeType) { return XdgMimeQuery({"default", mimeType}); }

bool QtShellOpen::OpenUrl(const QUrl& url) {
    if (!IsAllowedLinkScheme(url)) return false;
    const QString scheme = url.scheme().toLower();
    if (!HasSchemeHandler(scheme) && !(IsWebScheme(scheme) && HasFallbackBrowser())) return false;
    return QDesktopServices::openUrl(url);
}

bool QtShellOpen::OpenFile(const QString& path) {
    if (path.isEmpty() || !HasFileHandler(path)) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool QtShellOpen::StartProgram(const QString& program, const QStringList& arguments,
                               const QString& workingDirectory) {
    if (program.isEmpty()) return false;
    return SpawnDetached(program, arguments, workingDirectory);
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
    return !DesktopDefaultHandler("x-scheme-handler/" + scheme).isEmpty();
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

}  // namespace kv
