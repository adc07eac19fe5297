#pragma once
// Opening links, documents and programs through the desktop.  Record text
// never becomes a shell command: web links open only for the schemes below,
// documents go to the desktop's handler as file URLs, and programs start from
// an argument list.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <vector>

namespace kv {

// http, https, ftp and mailto: the schemes a link in record text may open.
bool IsAllowedLinkScheme(const QUrl& url);
// tel and callto: the schemes a dial link may open.
bool IsDialLinkScheme(const QUrl& url);

class IShellOpen {
public:
    virtual ~IShellOpen() = default;
    // False (and nothing opened) for a scheme outside IsAllowedLinkScheme.
    virtual bool OpenUrl(const QUrl& url) = 0;
    // A local document or folder, opened by the desktop's handler for its type.
    virtual bool OpenFile(const QString& path) = 0;
    // A program started detached; the arguments are passed as they are.
    virtual bool StartProgram(const QString& program, const QStringList& arguments,
                              const QString& workingDirectory = {}) = 0;
    // A "tel:" or "callto:" link to the desktop's handler of its scheme;
    // false (nothing opened) for any other scheme.
    virtual bool OpenDialLink(const QUrl& url) = 0;
    // Whether the desktop names a program for links of the scheme.
    virtual bool HasSchemeHandler(const QString& scheme) = 0;
};

// QDesktopServices and QProcess::startDetached.
class QtShellOpen : public IShellOpen {
public:
    bool OpenUrl(const QUrl& url) override;
    bool OpenFile(const QString& path) override;
    bool StartProgram(const QString& program, const QStringList& arguments,
                      const QString& workingDirectory = {}) override;
    bool OpenDialLink(const QUrl& url) override;
    // Asks xdg-mime for the default handler of x-scheme-handler/<scheme>.
    bool HasSchemeHandler(const QString& scheme) override;
};

// Records every request and answers with `result`; for tests.
class FakeShellOpen : public IShellOpen {
public:
    struct Call {
        enum Kind { Url, File, Program, DialLink } kind;
        QString target;  // the URL text, path or program
        QStringList arguments;
    };
    bool OpenUrl(const QUrl& url) override;
    bool OpenFile(const QString& path) override;
    bool StartProgram(const QString& program, const QStringList& arguments,
                      const QString& workingDirectory = {}) override;
    bool OpenDialLink(const QUrl& url) override;
    bool HasSchemeHandler(const QString&) override { return schemeHandler; }

    std::vector<Call> calls;
    bool result = true;
    bool schemeHandler = true;
};

// The process-wide adapter (a QtShellOpen unless a test installs another).
IShellOpen& ShellOpen();
// Installs `shell` (not owned); nullptr puts the Qt one back.
void SetShellOpen(IShellOpen* shell);

}  // namespace kv
