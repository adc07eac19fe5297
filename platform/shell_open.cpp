#include "platform/shell_open.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QObject>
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

// As long as xdg-mime has ever taken on a slow desktop; one that runs
// longer is taken to be hung.
constexpr int kXdgMimeTimeoutMs = 5000;

// xdg-mime's answer: `answered` false when it did not end in time.
using XdgMimeAnswer = std::function<void(bool answered, const QString& text)>;

void AskXdgMime(const QStringList& arguments, QObject* context, XdgMimeAnswer answer) {
    SpawnAndReadAside("xdg-mime", QStringList{"query"} + arguments, kXdgMimeTimeoutMs, context,
                      [answer = std::move(answer)](const SpawnedOutput& query) {
                          const bool ok = query.finished && query.exitCode == 0;
                          answer(query.finished, ok ? QString::fromUtf8(query.output).trimmed() : QString());
                      });
}

bool IsWebScheme(const QString& scheme) { return scheme == "http" || scheme == "https" || scheme == "ftp"; }

// The browsers xdg-open tries when the desktop names none.
bool HasFallbackBrowser() {
    if (!qEnvironmentVariableIsEmpty("BROWSER")) return true;
    for (const char* browser : {"x-www-browser", "www-browser", "firefox", "chromium", "chromium-browser"})
        if (!QStandardPaths::findExecutable(browser).isEmpty()) return true;
    return false;
}

}  // namespace

void AskDesktopDefaultHandler(const QString& mimeType, QObject* context, std::function<void(const QString&)> answer) {
    AskXdgMime({"default", mimeType}, context,
               [answer = std::move(answer)](bool, const QString& handler) { answer(handler); });
}

QtShellOpen::QtShellOpen() : context_(std::make_unique<QObject>()) {}
QtShellOpen::~QtShellOpen() = default;

bool QtShellOpen::OpenUrl(const QUrl& url, OpenRefused refused) {
    if (!IsAllowedLinkScheme(url)) return false;
    const QString scheme = url.scheme().toLower();
    // With a browser to fall back on the desktop's answer changes nothing.
    if (IsWebScheme(scheme) && HasFallbackBrowser()) return QDesktopServices::openUrl(url);
    AskSchemeHandler(scheme, [url, refused](bool handled) {
        if (handled && QDesktopServices::openUrl(url)) return;
        if (refused) refused();
    });
    return true;
}

bool QtShellOpen::OpenFile(const QString& path, OpenRefused refused) {
    if (path.isEmpty()) return false;
    // xdg-open opens a file with the program named for the very type
    // xdg-mime gives it, never with one of a parent type (a text editor
    // for an HTML page): only that program counts.  Qt's reading of the
    // shared MIME database names the type where xdg-mime names none.
    const QString qtType = QMimeDatabase().mimeTypeForFile(path).name();
    QObject* context = context_.get();
    AskXdgMime({"filetype", path}, context, [=](bool answered, const QString& answer) {
        const auto open = [path, refused](bool handled) {
            if (handled && QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return;
            if (refused) refused();
        };
        if (!answered) {
            open(false);
            return;
        }
        QString type = answer.section(';', 0, 0).trimmed();
        if (type.isEmpty()) type = qtType;
        AskXdgMime({"default", type}, context,
                   [open](bool, const QString& handler) { open(!handler.isEmpty()); });
    });
    return true;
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

void QtShellOpen::AskSchemeHandler(const QString& scheme, std::function<void(bool)> answer) {
    AskDesktopDefaultHandler("x-scheme-handler/" + scheme, context_.get(),
                             [answer = std::move(answer)](const QString& handler) { answer(!handler.isEmpty()); });
}

bool FakeShellOpen::OpenDialLink(const QUrl& url) {
    if (!IsDialLinkScheme(url)) return false;
    calls.push_back({Call::DialLink, url.toString(QUrl::FullyEncoded), {}});
    return result;
}

bool FakeShellOpen::OpenUrl(const QUrl& url, OpenRefused) {
    if (!IsAllowedLinkScheme(url)) return false;
    calls.push_back({Call::Url, url.toString(QUrl::FullyEncoded), {}});
    return result;
}

bool FakeShellOpen::OpenFile(const QString& path, OpenRefused) {
    calls.push_back({Call::File, path, {}});
    return result;
}

bool FakeShellOpen::StartProgram(const QString& program, const QStringList& arguments, const QString&) {
    calls.push_back({Call::Program, program, arguments});
    return result;
}

}  // namespace kv
