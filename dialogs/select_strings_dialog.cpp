/*
 * Lets the user tick any subset of a list of strings and returns the ticked ones. SetStrings fills
 * a checkable list and keeps each string's original bytes in Qt::UserRole. Ticked reads those
 * bytes back rather than the shown text, so the caller gets exactly what it passed in. Two list
 * actions tick or untick every item. SelectMultipleStrings wraps the dialog: it builds it, fills
 * it, runs it modally and copies the result back.
 */
#include "dialogs/select_strings_dialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "kv_strings.h"
#include "ui/qstr.h"
#include "ui/ui_utils.h"

namespace kv {

TSelectMultipleStringsDialog::TSelectMultipleStringsDialog(QWidget* parent) : TZTDialog(parent) {
    setObjectName("TSelectMultipleStringsDialog");
    ValuesList = new QListWidget(this);
    ValuesList->setObjectName("ValuesList");
    // Shows the actions added to the list below as its right-click menu.
    ValuesList->setContextMenuPolicy(Qt::ActionsContextMenu);
    SelectAllItem = new QAction(this);
    SelectAllItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    SelectNoneItem = new QAction(this);
    SelectNoneItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    for (QAction* a : {SelectAllItem, SelectNoneItem}) {
        // With WidgetShortcut, Ctrl+A and Ctrl+N fire only while the list has focus.
        a->setShortcutContext(Qt::WidgetShortcut);
        ValuesList->addAction(a);
    }
    auto* buttons = NewOkCancelRow(this, OKBtn, CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ValuesList);
    layout->addLayout(buttons);
    resize(300, 320);
    ValuesList->setFocus();
    connect(SelectAllItem, &QAction::triggered, this, [this] { TickAll(true); });
    connect(SelectNoneItem, &QAction::triggered, this, [this] { TickAll(false); });
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    Loaded();
}

void TSelectMultipleStringsDialog::ApplyLanguage() {
    SelectAllItem->setText(ToQ(LoadStr(Str::EdSelectAll)));
    SelectNoneItem->setText(ToQ(LoadStr(Str::EdSelectNone)));
    OKBtn->setText(ToQ(LoadStr(Str::EdOk)));
    CancelBtn->setText(ToQ(LoadStr(Str::EdCancel)));
}

void TSelectMultipleStringsDialog::SetStrings(const StringList& strings, bool initialCheck) {
    // Replaces any earlier items, so calling this again does not append.
    ValuesList->clear();
    for (const auto& s : strings) {
        auto* item = new QListWidgetItem(ToQ(s), ValuesList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(initialCheck ? Qt::Checked : Qt::Unchecked);
        // The item's own bytes, so that texts the code page round-trips
        // come back exactly.
        item->setData(Qt::UserRole, QByteArray::fromStdString(s));
    }
}

StringList TSelectMultipleStringsDialog::Ticked() const {
    StringList out;
    for (int i = 0; i < ValuesList->count(); ++i) {
        const QListWidgetItem* item = ValuesList->item(i);
        // Only checked items are kept, in list order, so the result may be empty.
        if (item->checkState() == Qt::Checked) out.push_back(item->data(Qt::UserRole).toByteArray().toStdString());
    }
    return out;
}

void TSelectMultipleStringsDialog::TickAll(bool on) {
    // Ticks or unticks each item regardless of its current state.
    for (int i = 0; i < ValuesList->count(); ++i) ValuesList->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

bool SelectMultipleStrings(QWidget* owner, const QString& caption, StringList& strings, bool initialCheck) {
    TSelectMultipleStringsDialog dlg(owner);
    dlg.setWindowTitle(caption);
    dlg.SetStrings(strings, initialCheck);
    if (dlg.exec() != QDialog::Accepted) return false;
    // On OK with nothing ticked, strings becomes empty and the result is false, which differs from
    // cancel, where strings is left unchanged.
    strings = dlg.Ticked();
    return !strings.empty();
}

}  // namespace kv
