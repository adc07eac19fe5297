#include "app/help_tip.h"

#include <QApplication>
#include <algorithm>
#include <QWhatsThis>
#include <QWidget>

namespace kv {

QString ControlHint(const QWidget* control) {
    for (const QWidget* w = control; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        for (const QString& hint : {w->toolTip(), w->statusTip(), w->whatsThis()})
            if (!hint.trimmed().isEmpty()) return hint.trimmed();
    }
    return {};
}

void ShowFocusedHint() {
    QWidget* focus = QApplication::focusWidget();
    const QString hint = ControlHint(focus);
    if (hint.isEmpty()) {
        QApplication::beep();
        return;
    }
    // Just below the control's top edge, where the eye already is.
    const QPoint at = focus->mapToGlobal(QPoint(focus->width() / 4, std::min(focus->height() / 2, 24)));
    QWhatsThis::showText(at, hint, focus);
}

}  // namespace kv
