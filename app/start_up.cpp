#include "app/start_up.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QThread>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <typeinfo>

#include "app/command_line.h"
#include "app/exit_save.h"
#include "app/main_window.h"
#include "app/progress.h"
#include "app/splash.h"
#include "core/data_session.h"
#include "core/debug_log.h"
#include "core/format.h"
#include "core/settings_pool.h"
#include "core/task_log.h"
#include "core/text1251.h"
#include "core/version_info.h"
#include "kv_strings.h"
#include "platform/instance_channel.h"
#include "ui/ini_flush_timer.h"
#include "ui/msgbox.h"
#include "ui/qstr.h"

namespace kv {

namespace {

std::string ProgramPath() {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? Utf8ToCp1251(std::string(buf, static_cast<size_t>(n))) : std::string("kvarnel");
}

std::string ClassName(const std::exception& e) {
    int status = 0;
    const char* mangled = typeid(e).name();
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : mangled;
}

// SIGTERM and SIGHUP (the session ending, a service manager stopping us)
// take the path of a session end: save, then quit.
int gSignalPipe[2] = {-1, -1};
void OnSignal(int) {
    char c = 1;
    [[maybe_unused]] auto n = ::write(gSignalPipe[1], &c, 1);
}

}  // namespace

TZtApplication::TZtApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TZtApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        AppException(e, __builtin_return_address(0));
    } catch (...) {
        AppException(std::runtime_error("unknown exception"), __builtin_return_address(0));
    }
    return false;
}

void AppException(const std::exception& e, void* raisedAt) {
    CloseProgressWindows();
    void* frames[2] = {nullptr, nullptr};
    ::backtrace(frames, 2);
    try {
        LogDebugFmt(LoadStr(Str::MainLogError),
                    {static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(frames[1])),
                     static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(raisedAt)), ClassName(e), e.what()});
    } catch (...) {
        // The report of a fault must not raise one of its own.
    }
    ShowError(QApplication::activeWindow(), std::string(e.what()));
}

// How long a start waits for a copy that is ending its run.
constexpr int kEndingCopyWaitMs = 5000;
// How long "exit" waits, after the running copy saved, for it to write its
// settings, let the data folder go and end.
constexpr int kEndAfterExitWaitMs = 60000;

namespace {
const char* SendResultText(InstanceChannel::SendResult result) {
    switch (result) {
    case InstanceChannel::SendResult::Delivered: return "delivered";
    case InstanceChannel::SendResult::Unreachable: return "unreachable";
    case InstanceChannel::SendResult::NotSaved: return "not saved";
    case InstanceChannel::SendResult::StillRunning: return "still running";
    case InstanceChannel::SendResult::NotSavedStillRunning: return "not saved, still running";
    }
    return "";
}
}  // namespace

int RunProgram(int argc, char** argv, std::unique_ptr<IMainData>& keptUntilExit) {
    // The switches are read before the toolkit takes its own out of argv.
    std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine cmd(args);
    cmd.ResolvePassword(std::cin);
    SetDebugLogEnabled(cmd.HasSwitchDebug());
    const std::string path = ProgramPath();
    LogDebugFmt(LoadStr(Str::StartLogStart), {path, VersionText(), kBuildDateText});
    struct StopLine {
        std::string path;
        ~StopLine() { LogDebugFmt(LoadStr(Str::StartLogStop), {path}); }
    } stopLine{path};

    TZtApplication app(argc, argv);
    QApplication::setApplicationName("kvarnel");
    QApplication::setQuitOnLastWindowClosed(false);
    IniFlushTimer iniFlushTimer;

    InstanceChannel channel;
    QString runtimeError;
    if (!channel.TryBecomeFirst(&runtimeError)) {
        if (!runtimeError.isEmpty()) {
            // Not another copy: a folder that cannot hold the lock.
            const std::string text = Format(LoadStr(Str::StartRuntimeFolderUnusable), {FromQ(runtimeError)});
            LogDebugFmt("START: %s", {runtimeError.toStdString()});
            std::cerr << Cp1251ToUtf8(text) << std::endl;
            ShowError(nullptr, text);
            return 1;
        }
        InstanceRequest request = cmd.HasSwitchExit()   ? InstanceRequest::Exit
                                  : cmd.HasSwitchFind() ? InstanceRequest::Find
                                                        : InstanceRequest::Show;
        // An exit waits for the running copy's save, however long it takes,
        // and then for the copy to end: "kvarnel -exit && cp -a" copies
        // finished files.
        const bool exit = request == InstanceRequest::Exit;
        auto result = InstanceChannel::Send(request, exit ? 600000 : 10000, exit ? kEndAfterExitWaitMs : 0);
        LogDebugFmt("SECOND: %s %s", {InstanceRequestText(request).toStdString(), SendResultText(result)});
        const std::pair<InstanceChannel::SendResult, Str> failures[] = {
            {InstanceChannel::SendResult::NotSaved, Str::StartExitNotSaved},
            {InstanceChannel::SendResult::StillRunning, Str::StartExitNotEnded},
            {InstanceChannel::SendResult::NotSavedStillRunning, Str::StartExitNotSavedNotEnded},
        };
        for (const auto& [failure, text] : failures) {
            if (result != failure) continue;
            std::cerr << Cp1251ToUtf8(Format(LoadStr(text), {kEndAfterExitWaitMs / 1000})) << std::endl;
            return 1;
        }
        if (exit && result == InstanceChannel::SendResult::Unreachable) {
            // A copy that answers no more may be finishing an exit of its
            // own: it is done once it lets the lock go.  One that keeps it
            // (its user is asked whether to try a failed save again) is
            // still running, and "-exit && cp -a" must not go on.
            if (channel.WaitToBecomeFirst(kEndingCopyWaitMs)) {
                channel.Release();
                return 0;
            }
            std::cerr << Cp1251ToUtf8(Format(LoadStr(Str::StartExitNoAnswerNotEnded), {kEndingCopyWaitMs / 1000}))
                      << std::endl;
            return 1;
        }
        if (result == InstanceChannel::SendResult::Delivered) return 0;
        // A copy finishing its exit answers no more but holds the lock until
        // its last file is written: this start takes over once it is gone.
        if (!channel.WaitToBecomeFirst(kEndingCopyWaitMs)) {
            ShowWarning(nullptr, LoadStr(Str::StartAlreadyRunning));
            return 0;
        }
    }
    if (cmd.HasSwitchExit()) return 0;
    // Should it fail (no descriptor left), the channel tries again by itself.
    if (!channel.Listen()) LogDebugFmt("START: %s", {"not listening yet"});

    // Ending is not a request the windows may turn down: a question or a
    // reminder on the screen must not keep a copy alive that has saved and
    // been told to go.  exit() ends every loop now running, a dialog's too,
    // and any dialog opened on the way out returns at once.
    bool ending = false;
    // Before the window exists nothing is there to save: another copy's exit
    // ends the start where it is, a warning about the command line included.
    channel.SetHandler(
        [&ending, &channel](InstanceRequest request) {
            LogDebugFmt("REQUEST: %s", {InstanceRequestText(request).toStdString()});
            channel.StopListening();
            ending = true;
            QCoreApplication::exit(0);
        },
        InstanceChannel::Serving::ExitOnly);

    const auto folder = GetDataFolder(cmd, CurrentDataFolderEnv(),
                                      [](const std::string& text) { ShowWarning(nullptr, text); });
    if (ending) return 0;
    SetIniFolder(folder);
    SetTaskLogFolder(folder);

    TSplashFormDialog splash;
    if (args.empty()) {
        splash.show();
        splash.repaint();
        QApplication::processEvents();
    }
    // No display name is set: the desktop would add it to every caption.
    QThread::msleep(500);
    if (ending) return 0;

    TMainZtForm window(folder, CreateMainData(), WindowEnvironment{cmd, TrayDesktop{}});
    QObject::connect(
        &window, &TMainZtForm::exitRequested, &app,
        [&ending] {
            ending = true;
            QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
    // Another copy's exit is carried out from here on, a question of the
    // start still open included (the window then ends its start there);
    // FIND and SHOW wait for the window.
    channel.SetExitResult([&window] { return ExitRequestOutcome(window.Session()); });
    channel.SetHandler(
        [&window, &channel](InstanceRequest request) {
            LogDebugFmt("REQUEST: %s", {InstanceRequestText(request).toStdString()});
            if (request == InstanceRequest::Exit) {
                channel.StopListening();
                window.SendMessage(MainMsg::ExitRequest);
                return;
            }
            // Back in the state it had: a maximised window stays maximised.
            if (window.isMinimized()) window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
            if (window.isHidden()) window.show();
            window.raise();
            window.activateWindow();
            if (request == InstanceRequest::Find) window.SendMessage(MainMsg::FindRequest);
        },
        InstanceChannel::Serving::ExitOnly);

    const bool running = window.FormCreate();
    QThread::msleep(200);
    splash.hide();
    if (!running) return 0;

    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, [&window] { window.QueryEndSession(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, [&window, &channel] {
        channel.StopListening();
        window.FormDestroy();
    });

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) == 0) {
        auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
            char c;
            [[maybe_unused]] auto n = ::read(gSignalPipe[0], &c, 1);
            window.QueryEndSession();
            emit window.exitRequested();
        });
        struct sigaction sa {};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGHUP, &sa, nullptr);
    }

    channel.ServeAll();
    window.AfterStartCheck();
    // An end asked for before the main loop ran would be forgotten by it.
    if (ending) QMetaObject::invokeMethod(&app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    const int status = app.exec();
    // Everything is written and the data folder unlocked: the next start may
    // take over now, and the records need not be freed one by one.
    channel.Release();
    keptUntilExit = window.TakeData();
    return status;
}

}  // namespace kv
