#include "app/help_tip.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QWhatsThis>
#include <QWidget>
#include <algorithm>

namespace kv {

namespace {

// A menu caption as a reader says it: no accelerator mark, no trailing dots.
QString PlainCaption(QString caption) {
    caption.replace("&&", QChar(0x1)).remove('&').replace(QChar(0x1), "&");
    while (caption.endsWith('.') || caption.endsWith(' ')) caption.chop(1);
    return caption;
}

// "Caption — what it does" for each command of the menu and its sub-menus
// that shows and has a status text.
void DescribeCommands(const QMenu& menu, const QAction* skip, QStringList& lines) {
    for (QAction* a : menu.actions()) {
        if (!a->isVisible() || a->isSeparator() || a == skip) continue;
        if (const QMenu* sub = a->menu()) {
            DescribeCommands(*sub, skip, lines);
            continue;
        }
        const QString what = a->statusTip().trimmed();
        if (!what.isEmpty()) lines << PlainCaption(a->text()) + QString::fromUtf8(" — ") + what;
    }
}

// The pop-up menu a control brings with it, made as its child.
const QMenu* OwnPopupMenu(const QWidget& control) {
    return control.findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace

QString ControlHint(const QWidget* control, const QAction* skip) {
    for (const QWidget* w = control; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        for (const QString& hint : {w->toolTip(), w->statusTip(), w->whatsThis()})
            if (!hint.trimmed().isEmpty()) return hint.trimmed();
        if (const QMenu* menu = OwnPopupMenu(*w)) {
            QStringList lines;
            DescribeCommands(*menu, skip, lines);
            if (!lines.isEmpty()) return lines.join('\n');
        }
    }
    return {};
}

void ShowFocusedHint(const QAction* skip) {
    QWidget* focus = QApplication::focusWidget();
    const QString hint = ControlHint(focus, skip);
    if (hint.isEmpty()) {
        QApplication::beep();
        return;
    }
    // Just below the control's top edge, where the eye already is.
    const QPoint at = focus->mapToGlobal(QPoint(focus->width() / 4, std::min(focus->height() / 2, 24)));
    QWhatsThis::showText(at, hint, focus);
}

}  // namespace kv
