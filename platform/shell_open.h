#pragma once
// Opening links, documents and programs through the desktop.  Record text
// never becomes a shell command: web links open only for the schemes below,
// documents go to the desktop's handler as file URLs, and programs start from
// an argument list.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace kv {

// http, https, ftp and mailto: the schemes a link in record text may open.
bool IsAllowedLinkScheme(const QUrl& url);
// The link a user opens from record text: one of the schemes above, and a
// "mailto:" link reduced to its address, so no "?attach=", "?body=" or
// "?cc=" of an imported record rides along.  Invalid for any other link.
QUrl RecordTextLink(const QUrl& url);

// The desktop file of the program the desktop opens the MIME type (or
// "x-scheme-handler/<scheme>") with, as xdg-mime names it (empty for none),
// handed to `answer` later as a queued call on the thread of `context`.
// xdg-mime runs aside: the calling thread never waits for it, and one that
// does not answer in time is ended with its process group and counts as
// naming none.
void AskDesktopDefaultHandler(const QString& mimeType, QObject* context, std::function<void(const QString&)> answer);
// tel and callto: the schemes a dial link may open.
bool IsDialLinkScheme(const QUrl& url);

// Told when the desktop turns down a request it first took (no program of
// the desktop takes the link or file): later, on the thread that made it.
using OpenRefused = std::function<void()>;

// The main window owns one and hands it to the features and dialogs that
// open something; a test hands in its own.
class IShellOpen {
public:
    virtual ~IShellOpen() = default;
    // False (and nothing opened) for a scheme outside IsAllowedLinkScheme.
    // Otherwise true, and the link opens once the desktop names a program
    // for it; `refused` runs when it names none.
    virtual bool OpenUrl(const QUrl& url, OpenRefused refused = {}) = 0;
    // A local document or folder, opened by the desktop's handler for its
    // type, once the desktop names one; `refused` runs when it names none.
    // False (nothing opened) for an empty path.
    virtual bool OpenFile(const QString& path, OpenRefused refused = {}) = 0;
    // A program started detached; the arguments are passed as they are.
    virtual bool StartProgram(const QString& program, const QStringList& arguments,
                              const QString& workingDirectory = {}) = 0;
    // A "tel:" or "callto:" link to the desktop's handler of its scheme;
    // false (nothing opened) for any other scheme.
    virtual bool OpenDialLink(const QUrl& url) = 0;
    // Whether the desktop names a program for links of the scheme, handed
    // to `answer` on this thread.
    virtual void AskSchemeHandler(const QString& scheme, std::function<void(bool)> answer) = 0;
};

// QDesktopServices, and SpawnDetached for programs.  The opener the desktop
// starts ends on its own, and on a plain desktop it waits for the program
// it runs, so its exit cannot tell whether the file opened: a link or file
// is opened only when xdg-mime names a program for its scheme or for the
// file's own type, as xdg-open asks (a program for a parent type, such as
// plain text for HTML, does not count; for web links a browser named by
// $BROWSER or found on the path also counts, as xdg-open falls back to
// them).  xdg-mime is asked aside, so a desktop that does not answer never
// holds up the window; the answers come back as queued calls, and none
// arrives once the opener is gone.
class QtShellOpen : public IShellOpen {
public:
    QtShellOpen();
    ~QtShellOpen() override;
    QtShellOpen(const QtShellOpen&) = delete;
    QtShellOpen& operator=(const QtShellOpen&) = delete;

    bool OpenUrl(const QUrl& url, OpenRefused refused = {}) override;
    bool OpenFile(const QString& path, OpenRefused refused = {}) override;
    bool StartProgram(const QString& program, const QStringList& arguments,
                      const QString& workingDirectory = {}) override;
    bool OpenDialLink(const QUrl& url) override;
    // Asks xdg-mime for the default handler of x-scheme-handler/<scheme>.
    void AskSchemeHandler(const QString& scheme, std::function<void(bool)> answer) override;

private:
    std::unique_ptr<QObject> context_;  // where the answers are delivered
};

// Records every request and answers with `result`; for tests.
class FakeShellOpen : public IShellOpen {
public:
    struct Call {
        enum Kind { Url, File, Program, DialLink } kind;
        QString target;  // the URL text, path or program
        QStringList arguments;
    };
    // Turns down at once (false) when `result` is false; never calls
    // `refused`.
    bool OpenUrl(const QUrl& url, OpenRefused refused = {}) override;
    bool OpenFile(const QString& path, OpenRefused refused = {}) override;
    bool StartProgram(const QString& program, const QStringList& arguments,
                      const QString& workingDirectory = {}) override;
    bool OpenDialLink(const QUrl& url) override;
    // Answers at once with `schemeHandler`.
    void AskSchemeHandler(const QString&, std::function<void(bool)> answer) override { answer(schemeHandler); }

    std::vector<Call> calls;
    bool result = true;
    bool schemeHandler = true;
};

}  // namespace kv
