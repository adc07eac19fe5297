/*
 * Routes a dial to the method named by options.UseSystemDialer, and opens web links, documents and
 * folders through an IShellOpen. Dial enters the number in the call history before any method
 * runs, so a dial that only beeps or that fails is recorded as well. The progress-window path
 * guards itself with busy_, so a second dial while a window is modal only beeps. It also shows the
 * owner again afterwards whether or not dialing failed. Numbers passed to outside programs are
 * first reduced by FilterDialNumber, and links are built as QUrl objects with decoded paths rather
 * than by joining command text.
 */
#include "comm/dial_and_mail.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QUrl>
#include <QWidget>
#include <cerrno>

#include "comm/beep.h"
#include "comm/call_status_form.h"
#include "core/action_history.h"
#include "core/dial_string.h"
#include "core/errors.h"
#include "core/format.h"
#include "core/text1251.h"
#include "kv_strings.h"
#include "platform/shell_open.h"
#include "ui/ask.h"
#include "ui/msgbox.h"
#include "ui/qstr.h"

namespace kv {

namespace {

// Turns Windows-1251 text, the encoding the dispatcher's texts use, into a QString through ToQ.
QString Q(std::string_view cp1251) { return ToQ(cp1251); }

}  // namespace

void DialDispatcher::Dial(const DialOptions& options, std::string_view prefix, std::string_view number,
                          std::string_view phoneLabel, QWidget* owner, std::string_view description,
                          std::string_view contactName) {
    // Recorded before the switch: the history gets the number even when the chosen method then
    // beeps, fails or throws.
    histories_.AddCall(number, contactName);
    // Values 1 (line) and 2 (modem), and any value not listed, fall to the default branch and the
    // progress window.
    switch (options.UseSystemDialer) {
    case kDialNone:
        Beep();
        break;
    case kDialAssisted:
        DialAssisted(shell_, number, contactName);
        break;
    case kDialExternal:
        // Exceptions from the external dialer are not caught here; they reach the caller of Dial.
        RunExternalDialer(shell_, options, number, description, contactName);
        break;
    case kDialCallto:
        // Only this branch uses `prefix`. A link nobody opens gets the same beep as kDialNone.
        if (!shell_.OpenDialLink(CalltoUrl(prefix, number))) Beep();
        break;
    default:
        DialWithStatusWindow(options, number, phoneLabel, contactName, owner, description);
        break;
    }
}

// --- assisted dialing ----------------------------------------------------------

namespace {
QUrl TelUrl(std::string_view number) {
    QUrl url;
    url.setScheme("tel");
    // DecodedMode takes the number as literal path text, so a "%" in it is not read as an escape
    // sequence.
    url.setPath(Q(number), QUrl::DecodedMode);
    return url;
}
}  // namespace

void AssistedDialRequest(IShellOpen& shell, std::string_view number, std::function<void(int)> done) {
    // The desktop's dialer gets the number as the modem would dial it.
    const std::string dialNumber = FilterDialNumber(number);
    // A number with no dial digit left after filtering gets -4 at once, before the desktop is
    // asked anything.
    if (!HasDialDigit(dialNumber)) {
        done(-4);
        return;
    }
    // The callback runs once the desktop answers, perhaps later. Because `shell` is captured by
    // reference, it must outlive the request. A missing handler gives -2, and a refused link gives
    // -16.
    shell.AskSchemeHandler("tel", [&shell, url = TelUrl(dialNumber), done = std::move(done)](bool handled) {
        if (!handled) done(-2);
        else done(shell.OpenDialLink(url) ? 0 : -16);
    });
}

// Code 0 gives an empty text. A code not listed, such as -7, is formatted into the DialErrUnknown
// message.
std::string AssistedDialMessage(int result) {
    switch (result) {
    case 0: return {};
    case -2: return LoadStr(Str::DialErrNoDialer);
    case -3: return LoadStr(Str::DialErrQueueFull);
    case -4: return LoadStr(Str::DialErrBadNumber);
    case -16: return LoadStr(Str::DialErrRejected);
    case -18: return LoadStr(Str::DialErrBadArgs);
    default: return Format(LoadStr(Str::DialErrUnknown), {result});
    }
}

void DialAssisted(IShellOpen& shell, std::string_view number, std::string_view /*contactName*/) {
    // The desktop's handler takes only the number; the name has nowhere to go.
    AssistedDialRequest(shell, number, [](int result) {
        // The error box is shown without a parent window.
        if (result != 0) ShowError(nullptr, AssistedDialMessage(result));
    });
}

// --- external dialer -------------------------------------------------------------

QStringList ExternalDialerArguments(const QString& commandTemplate, const QString& number,
                                    const QString& contactName, const QString& description) {
    // The number is record text, perhaps from an imported file: only its
    // dial characters reach the dialer, none of them "-", and no extension
    // or word written after it.
    const QString dialNumber = Q(FilterDialNumber(FromQ(number)));
    // The template is split first and the values are substituted inside each argument. A contact
    // such as "Ivan Petrov" in "-n %CONTACT%" therefore stays one argument, giving ["-n", "Ivan
    // Petrov"].
    QStringList arguments = QProcess::splitCommand(commandTemplate);
    for (QString& argument : arguments) {
        // Decided before substitution. "-c%PHONE%" was an option in the template and passes, while
        // "%CONTACT%" filled with "-x" becomes option-like and is refused.
        const bool optionInTemplate = argument.startsWith('-');
        // Placeholders match only in upper case: "%phone%" is left as written.
        argument.replace("%PHONE%", dialNumber, Qt::CaseSensitive);
        argument.replace("%CONTACT%", contactName, Qt::CaseSensitive);
        argument.replace("%DESC%", description, Qt::CaseSensitive);
        if (!optionInTemplate && argument.startsWith('-'))
            throw Exception(Format(LoadStr(Str::DialErrOptionLikeValue), {FromQ(argument)}));
    }
    return arguments;
}

void RunExternalDialer(IShellOpen& shell, const DialOptions& options, std::string_view number,
                       std::string_view description, std::string_view contactName) {
    const QString program = Q(options.ExternalDialerApp);
    // Checked before any arguments are built, so a missing or non-regular program file raises the
    // not-found message with the configured path.
    if (program.isEmpty() || !QFileInfo(program).isFile())
        throw Exception(Format(LoadStr(Str::DialErrFileNotFound), {options.ExternalDialerApp}));
    const QStringList arguments =
        ExternalDialerArguments(Q(options.ExternalDialerCMD), Q(number), Q(contactName), Q(description));
    // Cleared so that no errno left by earlier calls is reported. When StartProgram fails without
    // setting errno, ENOEXEC is reported instead.
    errno = 0;
    if (shell.StartProgram(program, arguments)) return;
    const int error = errno != 0 ? errno : ENOEXEC;
    throw Exception(Format(LoadStr(Str::DialErrCannotRun),
                           {options.ExternalDialerApp, FromQ(arguments.join(QLatin1Char(' '))), error}));
}

// --- the progress window ---------------------------------------------------------

void DialDispatcher::DialWithStatusWindow(const DialOptions& options, std::string_view number,
                                          std::string_view /*phoneLabel*/, std::string_view contactName,
                                          QWidget* owner, std::string_view description) {
    // While a progress window is modal another dial can still arrive; it only beeps.
    if (busy_) {
        Beep();
        return;
    }
    busy_ = true;
    // Only an owner that is the main window is hidden and later restored.
    const bool ownerIsMain = owner && owner == mainWindow_;
    bool failed = false;
    try {
        std::unique_ptr<IDialStatusWindow> window;
        // The dial string takes its prefix and suffix from the options; the `prefix` argument of
        // Dial is not used on this path.
        const std::string dialString = MakeDialString(options.DialPrefix, number, options.DialSuffix);
        try {
            // An exception from the factory is handled like a null window: the init message is
            // shown, and the throw hands control to the outer catch, which adds the internal-error
            // message.
            window = factory_ ? factory_(options, dialString, owner)
                              : CreateDialStatusWindow(options, dialString, owner, lineDevices_);
        } catch (const std::exception&) {
            window.reset();
        }
        if (!window) {
            ShowError(owner, LoadStr(Str::DialErrTapiInit));
            throw Exception("no progress window");
        }
        // An empty description is shown as the DialNoDescription text.
        window->SetLabels(std::string(contactName), std::string(number),
                          description.empty() ? LoadStr(Str::DialNoDescription) : std::string(description));
        if (ownerIsMain && options.HideWindow) owner->hide();
        try {
            // A failure while dialing shows DialErrDialing and is rethrown, so the outer catch
            // marks it failed.
            window->ShowModal();
        } catch (const std::exception&) {
            ShowError(owner, LoadStr(Str::DialErrDialing));
            throw;
        }
    } catch (const std::exception&) {
        failed = true;
    }
    // Reached after success and after any std::exception alike, so busy_ is always cleared and the
    // main window restored on those paths.
    busy_ = false;
    if (ownerIsMain) {
        // Shown, raised and activated even when HideWindow left it visible, which brings it back
        // to the front.
        owner->show();
        owner->raise();
        owner->activateWindow();
    }
    if (failed) ShowError(owner, LoadStr(Str::DialErrInternal));
}

QUrl CalltoUrl(std::string_view prefix, std::string_view number) {
    QUrl url;
    url.setScheme("callto");
    // Prefix and number are joined exactly as given, with no filtering: "8" and "495 123" give the
    // path "8495 123".
    url.setPath(Q(std::string(prefix) + std::string(number)), QUrl::DecodedMode);
    return url;
}

// --- links, documents, folders ---------------------------------------------------

bool OpenWebLink(IShellOpen& shell, ActionHistories& histories, QWidget* owner, std::string_view link,
                 const Beeper& beep) {
    const std::string text = Trim(link);
    // An empty or all-blank link returns false without a beep.
    if (text.empty()) return false;
    QString address = Q(text);
    if (address.startsWith("www.", Qt::CaseInsensitive)) address.prepend("http://");
    const QUrl url = RecordTextLink(QUrl(address, QUrl::TolerantMode));
    // A link that comes back invalid from RecordTextLink beeps and is not recorded.
    if (!url.isValid()) {
        beep();
        return false;
    }
    // The history gets the link as the user gave it, not the trimmed or normalised URL.
    histories.AddWeb(link);
    // The owner is held as a QPointer because the refusal may come after the widget is gone.
    const auto noProgram = [owner = QPointer<QWidget>(owner), url] { ShowNoWebProgram(owner, url); };
    if (shell.OpenUrl(url, noProgram)) return true;
    // OpenUrl said no at once, so the message is shown now rather than later.
    noProgram();
    return false;
}

void ShowNoWebProgram(QWidget* owner, const QUrl& url) {
    ShowError(owner, Format(LoadStr(Str::WebNoProgram), {FromQ(url.toDisplayString())}));
}

namespace {
// Something that starts a program when opened, rather than a document.
bool IsRunnable(const QFileInfo& fi) {
    const QString suffix = fi.suffix().toLower();
    // A ".desktop" launcher counts as runnable even without the executable bit.
    return fi.isFile() && (fi.isExecutable() || suffix == "desktop");
}
}  // namespace

bool ShellOpenWithMessage(IShellOpen& shell, QWidget* owner, std::string_view path, bool showMessage,
                          const Beeper& beep) {
    const QString trimmed = Q(Trim(path));
    const QFileInfo fi(trimmed);
    // The codes are those the error box has always shown: 2 for a file that
    // is not there or would not start, 31 for one no program opens.
    int code = 0;
    // With showMessage off, a failure only beeps. The code is passed twice because the message
    // format uses it twice.
    const auto failed = [owner = QPointer<QWidget>(owner), showMessage, beep](int code) {
        if (showMessage) ShowError(owner, Format(LoadStr(Str::DetShellOpenError), {code, code}));
        else beep();
    };
    // Used when the desktop refuses the file later; it reports 31.
    const auto noProgram = [failed] { failed(31); };
    // An empty or missing path gives 2 without asking the user anything.
    if (trimmed.isEmpty() || !fi.exists()) {
        code = 2;
    } else if (IsRunnable(fi)) {
        // The path may come from record text, perhaps from an imported file:
        // a program runs only when the user says so.
        const std::string question = Format(LoadStr(Str::DetRunProgramQuestion), {FromQ(fi.absoluteFilePath())});
        // When the user says no, the function returns false with no message and no beep.
        if (!ConfirmYesNo(owner, question)) return false;
        const bool launcher = fi.suffix().toLower() == "desktop";
        // A launcher is handed to the desktop, while a binary is started directly with its own
        // folder as working directory.
        const bool opened = launcher ? shell.OpenFile(fi.absoluteFilePath(), noProgram)
                                     : shell.StartProgram(fi.absoluteFilePath(), {}, fi.absolutePath());
        // A launcher that fails gives 31 (nothing opens it); a program that fails gives 2 (it
        // would not start).
        if (!opened) code = launcher ? 31 : 2;
    } else if (!shell.OpenFile(fi.absoluteFilePath(), noProgram)) {
        code = 31;
    }
    if (code == 0) return true;
    failed(code);
    return false;
}

bool OpenFolder(IShellOpen& shell, std::string_view folder, QWidget* /*window*/) {
    const QFileInfo fi(Q(folder));
    // An empty path or anything that is not a folder returns false before the shell is called.
    if (folder.empty() || !fi.isDir()) return false;
    return shell.OpenFile(fi.absoluteFilePath());
}

void AddToRecentDocuments(std::string_view) {}

}  // namespace kv
