#pragma once
// For tests run by tests/desktop/desktop_session.py: input through the X
// server as a user gives it, and what the screen shows.
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtTest>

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

// The screen kept as NAME.png in $KV_SCREENSHOT_DIR, when it is set, for a
// person to look at.
inline void SaveShot(const QString& name) {
    const QString folder = qEnvironmentVariable("KV_SCREENSHOT_DIR");
    if (!folder.isEmpty()) Screenshot().save(folder + "/" + name + ".png");
}

// Waits up to ten seconds for a menu the X server was asked to open.
inline bool WaitShown(QMenu* menu) {
    QElapsedTimer waited;
    waited.start();
    while (menu && !menu->isVisible() && waited.elapsed() < 10000) QTest::qWait(50);
    return menu && menu->isVisible();
}

// Escape, as a user closes an open menu.
inline void CloseMenu(QMenu* menu) {
    XDoTool({"key", "Escape"});
    QTRY_VERIFY(!menu->isVisible());
}

}  // namespace kvtest
