#include "ui/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace kv {

// The program keeps at most one entry on Qt's override-cursor stack and
// changes it in place, so guards released out of order still end with the
// cursor each of them remembered.  Every override cursor of the program is
// set here, so whatever is on the stack is that entry.
Qt::CursorShape ScreenCursor() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}

void SetScreenCursor(Qt::CursorShape shape) {
    const bool set = QGuiApplication::overrideCursor() != nullptr;
    if (shape == Qt::ArrowCursor) {
        if (set) QGuiApplication::restoreOverrideCursor();
    } else if (set) {
        QGuiApplication::changeOverrideCursor(QCursor(shape));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(shape));
    }
}

TWaitCursor::TWaitCursor(Qt::CursorShape shape) : saved_(ScreenCursor()) { SetScreenCursor(shape); }

TWaitCursor::~TWaitCursor() { SetScreenCursor(saved_); }

WaitCursorHandle WaitCursor(Qt::CursorShape shape) { return std::make_shared<TWaitCursor>(shape); }

}  // namespace kv
