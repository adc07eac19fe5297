#pragma once
// Answers a modal window from inside the test: `body` runs on the window of
// class Dialog once it is up.  Another window (or none) fails the test and
// is closed, so a failed check never leaves the test waiting on it.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <functional>

namespace kvtest {

template <class Dialog>
void WhenModal(std::function<void(Dialog*)> body) {
    QTimer::singleShot(0, [body] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<Dialog*>(modal);
        if (!dialog) {
            if (modal) modal->close();
            QFAIL("the expected window is not up");
        }
        body(dialog);
    });
}

}  // namespace kvtest
