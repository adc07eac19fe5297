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

// Where the pointer is, as the X server has it; (-1, -1) when unknown.
inline QPoint PointerPosition() {
    QProcess p;
    p.start("xdotool", {"getmouselocation", "--shell"});
    if (!p.waitForFinished(30000)) return {-1, -1};
    QPoint at(-1, -1);
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.startsWith("X=")) at.setX(line.mid(2).toInt());
        if (line.startsWith("Y=")) at.setY(line.mid(2).toInt());
    }
    return at;
}

// Moves the pointer and waits until the X server has it there.  A
// synchronised move to where the pointer is already would wait for a motion
// that never comes, some fifteen seconds until xdotool gives up.
inline bool MovePointer(QPoint global) {
    if (PointerPosition() == global) return true;
    return XDoTool({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y())});
}

// A click at a point of the screen (1 left, 3 right).
inline bool ClickAt(QPoint global, int button = 1) {
    return MovePointer(global) && XDoTool({"click", QString::number(button)});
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
