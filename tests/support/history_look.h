#pragma once
// What an opened history window shows of the main window's look: the record
// list's colours on its painted list, and pictures on its pop-up items.
#include <QAction>
#include <QMenu>
#include <QTreeWidget>
#include <QtTest>

#include "comm/history_form.h"
#include "support/pixels.h"

namespace kvtest {

inline QImage IconImage(const QIcon& icon) { return icon.pixmap(16, 16).toImage(); }

// The list is painted in `listColor` with the record list's text colour;
// with `pictures` every item the pop-up shows has one, the OK item that of
// `okCommand`; without, no item has one.
inline void CheckHistoryLook(kv::THistoryForm* form, const QColor& listColor, const QColor& textColor,
                             const QAction* okCommand, bool pictures) {
    QTreeWidget* list = form->HistoryListView;
    QCOMPARE(list->palette().color(QPalette::Text), textColor);
    // Below the last row only the list's own background is painted.
    const QImage painted = list->viewport()->grab().toImage();
    const int rowsEnd = list->visualItemRect(list->topLevelItem(list->topLevelItemCount() - 1)).bottom() + 1;
    QVERIFY(rowsEnd < painted.height() - 4);
    QCOMPARE(DominantColor(painted, QRect(0, rowsEnd + 2, painted.width(), painted.height() - rowsEnd - 2)), listColor);

    form->UpdateCommands();
    for (QAction* item : form->HistoryPopupMenu->actions()) {
        if (item->isSeparator() || !item->isVisible()) continue;
        QVERIFY2(item->icon().isNull() != pictures, qPrintable(item->text()));
    }
    if (pictures) QCOMPARE(IconImage(form->OkItem->icon()), IconImage(okCommand->icon()));
}

}  // namespace kvtest
