#include "ui/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace kv {

namespace {
// Whether the override cursor on Qt's stack is ours.  We keep at most one
// entry there and change it in place, so guards released out of order still
// end with the cursor each of them remembered.
bool g_pushed = false;
}  // namespace

Qt::CursorShape ScreenCursor() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return (g_pushed && c) ? c->shape() : Qt::ArrowCursor;
}

void SetScreenCursor(Qt::CursorShape shape) {
    if (shape == Qt::ArrowCursor) {
        if (g_pushed) QGuiApplication::restoreOverrideCursor();
        g_pushed = false;
    } else if (g_pushed) {
        QGuiApplication::changeOverrideCursor(QCursor(shape));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(shape));
        g_pushed = true;
    }
}

TWaitCursor::TWaitCursor(Qt::CursorShape shape) : saved_(ScreenCursor()) { SetScreenCursor(shape); }

TWaitCursor::~TWaitCursor() { SetScreenCursor(saved_); }

WaitCursorHandle WaitCursor(Qt::CursorShape shape) { return std::make_shared<TWaitCursor>(shape); }

}  // namespace kv
