#pragma once
// For desktop tests that start the real program: where it is, and which of
// its windows are on the screen.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace kvtest {

inline QString Kvarnel() { return QString(KV_BINARY_DIR) + "/kvarnel"; }

// The X ids of the visible windows whose title matches `title` (a regular
// expression, as xdotool takes it).
inline QStringList VisibleWindows(const QString& title) {
    QProcess p;
    p.start("xdotool", {"search", "--onlyvisible", "--name", title});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

}  // namespace kvtest
