#pragma once
// The one way the program dials a number, opens a web link, a document or a
// folder.  Every dial is recorded in the call history first, then made by
// the method the options name.  Outside programs get argument lists and
// links are built by QUrl, so record text never becomes a command.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "comm/beep.h"
#include "core/line_dialer.h"

class QWidget;

namespace kv {

class IShellOpen;
struct ActionHistories;

// The dialing options ("PhoheSettings", and the redial pause of "MainWindow").
struct DialOptions {
    // 0 the desktop's "tel:" handler, 1 telephony line, 2 modem (both with
    // the progress window), 3 none (a beep), 4 external program, 5 "callto:".
    int UseSystemDialer = 0;
    bool DialMethod = true;  // pulse
    bool WaitDialtone = true;
    std::string DialPrefix, DialSuffix;
    bool HideWindow = false;
    int PortID = 0;          // 0-7: /dev/ttyS0-7
    std::string PortDevice;  // any other device; wins over PortID when set
    std::string ModemInitString = "ATX2X4";
    std::string ExternalDialerApp, ExternalDialerCMD;
    bool RedialOnBusy = false;
    bool RedialPause = false;
    int RedialPauseV = 0;
};

enum DialMethodNumber {
    kDialAssisted = 0, kDialLine = 1, kDialModem = 2, kDialNone = 3, kDialExternal = 4, kDialCallto = 5
};

// The progress window as the dispatcher sees it.
class IDialStatusWindow {
public:
    virtual ~IDialStatusWindow() = default;
    virtual void SetLabels(const std::string& contactName, const std::string& number,
                           const std::string& description) = 0;
    // Modal; a failure while shown is raised.
    virtual void ShowModal() = 0;
};
// Makes the progress window for options.UseSystemDialer with the dialer set
// up to dial `dialString`; raises (or returns null) for a method it has none for.
// (The program's own window takes its telephony line from the dispatcher's
// line devices.)
using DialStatusWindowFactory = std::function<std::unique_ptr<IDialStatusWindow>(
    const DialOptions& options, const std::string& dialString, QWidget* owner)>;

// Dials by the method the options name, and enters every number in the call
// history first.  One dialer serves the whole window: while its progress
// window is up a second dial only beeps.
class DialDispatcher {
public:
    // An empty factory makes the program's own progress window
    // (comm/call_status_form.h).
    DialDispatcher(IShellOpen& shell, ActionHistories& histories, DialStatusWindowFactory factory = {})
        : shell_(shell), histories_(histories), factory_(std::move(factory)) {}

    // The telephony line of the program's progress window; unset: the
    // desktop's (which has none).
    void SetLineDevices(LineDeviceFactory lineDevices) { lineDevices_ = std::move(lineDevices); }
    // The sound of a dial that cannot be made; unset: the desktop's alert.
    void SetBeep(Beeper beep) { beep_ = std::move(beep); }

    // The window hidden while the progress window shows (HideWindow), and
    // shown again afterwards, when it is the owner of the dial.
    void SetMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }
    // True while a progress window is up.
    bool Busy() const { return busy_; }

    // Texts are Windows-1251.  Exceptions of the external dialer reach the caller.
    void Dial(const DialOptions& options, std::string_view prefix, std::string_view number,
              std::string_view phoneLabel, QWidget* owner, std::string_view description,
              std::string_view contactName);
    void DialWithStatusWindow(const DialOptions& options, std::string_view number, std::string_view phoneLabel,
                              std::string_view contactName, QWidget* owner, std::string_view description);

private:
    void Beep() const { beep_ ? beep_() : DesktopBeep(); }

    IShellOpen& shell_;
    ActionHistories& histories_;
    DialStatusWindowFactory factory_;
    LineDeviceFactory lineDevices_;
    Beeper beep_;
    QWidget* mainWindow_ = nullptr;
    bool busy_ = false;
};

// The assisted-dialing result codes and their message (empty for 0).  The
// desktop is asked aside for a program of "tel:" links: `done` gets the
// code on this thread once it has answered.
void AssistedDialRequest(IShellOpen& shell, std::string_view number, std::function<void(int)> done);
std::string AssistedDialMessage(int result);
// Hands "tel:" with the number as FilterDialNumber keeps it to the desktop;
// reports a failure in an error box.
void DialAssisted(IShellOpen& shell, std::string_view number, std::string_view contactName);

// The template split into arguments (QProcess::splitCommand rules), then
// "%PHONE%", "%CONTACT%" and "%DESC%" replaced inside each.  The number
// keeps only dial characters (FilterDialNumber).  A value that would make
// an argument begin with "-", where the template's own text does not, is
// refused: it would reach the dialer as an option.  Raises with the
// message the user is shown.
QStringList ExternalDialerArguments(const QString& commandTemplate, const QString& number,
                                    const QString& contactName, const QString& description);
void RunExternalDialer(IShellOpen& shell, const DialOptions& options, std::string_view number,
                       std::string_view description, std::string_view contactName);

// "callto:" + prefix + number, every character of them kept in the path.
QUrl CalltoUrl(std::string_view prefix, std::string_view number);

// Opens an http, https, ftp or mailto link ("www." gets "http://"; a
// "mailto:" link loses its query) and enters it in the link history; any
// other link beeps and is not recorded.  When no program takes the link the
// user is told (perhaps later, once the desktop has answered).
bool OpenWebLink(IShellOpen& shell, ActionHistories& histories, QWidget* owner, std::string_view link,
                 const Beeper& beep = DesktopBeep);
// The error box telling that no program of the desktop takes the link.
void ShowNoWebProgram(QWidget* owner, const QUrl& url);
// Opens a document with its program, or starts a program once the user
// agreed.  A failure shows "Код ошибки" 2 (missing or would not start) or
// 31 (no program for it) when showMessage, else beeps; the desktop may turn
// a document down later, once it has answered, with the same message.
bool ShellOpenWithMessage(IShellOpen& shell, QWidget* owner, std::string_view path, bool showMessage,
                          const Beeper& beep = DesktopBeep);
// False, with nothing opened, when the folder does not exist.
bool OpenFolder(IShellOpen& shell, std::string_view folder, QWidget* window);
// The desktop keeps no list of recent documents for us: nothing to do.
void AddToRecentDocuments(std::string_view path);

}  // namespace kv
