#pragma once
// The window manager's stacking order and the window it gives the keyboard,
// as the X tools read them from the root window.
#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QString>
#include <QWidget>
#include <QtTest>
#include <functional>

namespace kvtest {

// Client windows bottom to top (_NET_CLIENT_LIST_STACKING).
inline QList<WId> StackingOrder() {
    QProcess p;
    p.start("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    p.waitForFinished(30000);
    const QString list = QString::fromUtf8(p.readAllStandardOutput()).section('#', 1);
    QList<WId> order;
    for (const QString& id : list.split(',', Qt::SkipEmptyParts)) order << id.trimmed().toULong(nullptr, 16);
    return order;
}

// Whether the manager stacks window `upper` above window `lower`.
inline bool Above(WId upper, WId lower) {
    const QList<WId> order = StackingOrder();
    const qsizetype u = order.indexOf(upper), l = order.indexOf(lower);
    return u >= 0 && l >= 0 && u > l;
}

// The window the X server gives the keyboard to (0 when none).
inline WId XActiveWindow() {
    QProcess p;
    p.start("xdotool", {"getactivewindow"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toULong();
}

// Waits until `condition` holds at three looks in a row, a tenth of a second
// apart: a window manager stacking windows that come and go passes through
// orders that do not last.
inline bool Settled(const std::function<bool()>& condition) {
    QElapsedTimer waited;
    waited.start();
    int inARow = 0;
    while (inARow < 3 && waited.elapsed() < 30000) {
        inARow = condition() ? inARow + 1 : 0;
        if (inARow < 3) QTest::qWait(100);
    }
    return inARow == 3;
}

}  // namespace kvtest
