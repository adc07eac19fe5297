#pragma once
// For tests run by tests/desktop/desktop_session.py: input through the X
// server as a user gives it, and what the screen shows.
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace kvtest {

// The whole screen as the X server has it (window manager frames included).
inline QImage Screenshot() {
    QProcess import;
    import.start("import", {"-window", "root", "png:-"});
    if (!import.waitForFinished(30000) || import.exitStatus() != QProcess::NormalExit || import.exitCode() != 0)
        return {};
    return QImage::fromData(import.readAllStandardOutput(), "PNG");
}

// xdotool with its arguments; true when it succeeded.
inline bool XDoTool(const QStringList& args) { return QProcess::execute("xdotool", args) == 0; }

// A left click at a point of the screen.
inline bool ClickAt(QPoint global) {
    return XDoTool({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y()), "click", "1"});
}

}  // namespace kvtest
