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
// The link a user opens from record text: one of the schemes above, and a
// "mailto:" link reduced to its address, so no "?attach=", "?body=" or
// "?cc=" of an imported record rides along.  Invalid for any other link.
QUrl RecordTextLink(const QUrl& url);

// The desktop file of the program the desktop opens the MIME type (or
// "x-scheme-handler/<scheme>") with, as xdg-mime names it; empty for none.
QString DesktopDefaultHandler(const QString& mimeType);
// tel and callto: the schemes a dial link may open.
bool IsDialLinkScheme(const QUrl& url);

// The main window owns one and hands it to the features and dialogs that
// open something; a test hands in its own.
class IShellOpen {
public:
    virtual ~IShellOpen() = default;
    // False (and nothing opened) for a scheme outside IsAllowedLinkScheme
    // or one no program of the desktop takes.
    virtual bool OpenUrl(const QUrl& url) = 0;
    // A local document or folder, opened by the desktop's handler for its
    // type; false when the desktop has none.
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

// QDesktopServices, and SpawnDetached for programs.  The opener the desktop
// starts ends on its own, and on a plain desktop it waits for the program
// it runs, so its exit cannot tell whether the file opened: a link or file
// is opened only when xdg-mime names a program for its scheme or type (for
// web links a browser named by $BROWSER or found on the path also counts,
// as xdg-open falls back to them).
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

}  // namespace kv
