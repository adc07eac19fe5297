#pragma once
// A desktop of its own for a test: an X server in memory (Xvfb) with a window
// manager (openbox), so that frames, titles and window states are the ones a
// user's desktop gives.  Programs started through Env() show there; the X
// tools (xdotool, xprop, xwininfo) look at it through Tool().
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace kvtest {

class VirtualDesktop {
public:
    explicit VirtualDesktop(int width = 1366, int height = 768) {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty()) {
            missing_ = "Xvfb is not installed: the desktop checks need it";
            return;
        }
        home_ = std::make_unique<QTemporaryDir>();
        const QString size = QString("%1x%2x24").arg(width).arg(height);
        for (int n = 100 + getpid() % 500; n < 1000 && !server_; n += 7) {
            if (QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)) || QFile::exists(QString("/tmp/.X%1-lock").arg(n)))
                continue;
            auto server = std::make_unique<QProcess>();
            server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            server->start("Xvfb", {QString(":%1").arg(n), "-screen", "0", size, "-nolisten", "tcp", "-noreset"});
            for (int i = 0; i < 100 && server->state() != QProcess::NotRunning; ++i) {
                if (QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n))) break;
                QTest::qWait(50);
            }
            if (server->state() == QProcess::Running) {
                server_ = std::move(server);
                display_ = QString(":%1").arg(n);
            }
        }
        if (!server_) return;
        wm_ = std::make_unique<QProcess>();
        wm_->setProcessEnvironment(Env(QProcessEnvironment::systemEnvironment()));
        wm_->start("openbox", {"--sm-disable"});
        // The manager is up once the root window names it.
        for (int i = 0; i < 200; ++i) {
            if (Tool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id")) {
                ready_ = true;
                break;
            }
            QTest::qWait(50);
        }
    }

    ~VirtualDesktop() {
        for (auto* p : {wm_.get(), server_.get()}) {
            if (p && p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000)) {
                    p->kill();
                    p->waitForFinished(3000);
                }
            }
        }
    }

    // Why the checks cannot run here (empty when they can).
    const QString& Missing() const { return missing_; }
    bool Ready() const { return ready_; }
    const QString& Display() const { return display_; }

    // The environment of a program shown on this desktop.
    QProcessEnvironment Env(QProcessEnvironment env) const {
        env.insert("DISPLAY", display_);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("WAYLAND_DISPLAY");
        if (home_ && !env.contains("HOME")) env.insert("HOME", home_->path());
        return env;
    }

    // Runs an X tool against the desktop; its standard output.
    QString Tool(const QString& program, const QStringList& args, int timeoutMs = 10000) const {
        QProcess p;
        p.setProcessEnvironment(Env(QProcessEnvironment::systemEnvironment()));
        p.start(program, args);
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished();
            return {};
        }
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // The frame of a top-level window as the manager placed it.
    QRect Frame(const QString& window) const {
        const QString info = Tool("xwininfo", {"-frame", "-id", window});
        auto value = [&](const QString& label) {
            for (const QString& line : info.split('\n'))
                if (line.trimmed().startsWith(label)) return line.section(':', 1).trimmed().toInt();
            return -1;
        };
        return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"));
    }

    // The window's title as the manager shows it.
    QString Title(const QString& window) const { return Tool("xdotool", {"getwindowname", window}); }

    // The _NET_WM_STATE atoms of a window ("MAXIMIZED_VERT", "HIDDEN", ...).
    QStringList States(const QString& window) const {
        const QString line = Tool("xprop", {"-id", window, "_NET_WM_STATE"});
        QStringList states;
        for (QString atom : line.section('=', 1).split(',', Qt::SkipEmptyParts))
            states << atom.trimmed().remove("_NET_WM_STATE_");
        return states;
    }

    // The visible top-level windows of a class, waiting up to timeoutMs for
    // at least `count`.
    QStringList Windows(const QString& windowClass, int count = 1, int timeoutMs = 20000) const {
        QStringList ids;
        for (int waited = 0; waited <= timeoutMs; waited += 100) {
            ids = Tool("xdotool", {"search", "--onlyvisible", "--class", windowClass}).split('\n', Qt::SkipEmptyParts);
            if (ids.size() >= count) break;
            QTest::qWait(100);
        }
        return ids;
    }

private:
    QString missing_;
    QString display_;
    bool ready_ = false;
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<QProcess> server_;
    std::unique_ptr<QProcess> wm_;
};

}  // namespace kvtest

// Skips the test when the desktop cannot run here; fails when it should and
// did not come up.
#define KV_NEED_DESKTOP(desktop)                                                  \
    do {                                                                          \
        if (!(desktop).Missing().isEmpty()) QSKIP(qPrintable((desktop).Missing())); \
        QVERIFY2((desktop).Ready(), "the virtual desktop did not start");         \
    } while (0)
