/*
 * Puts the quick-filter edit box into a panel the main window made, and ties it to the group tree
 * and the record lists. Each edit restarts a single-shot timer. When the timer fires, Refill shows
 * the tree's selected node again through the lists, which read the filter text back through a
 * callback installed here. Hiding or clearing the bar refills the list and keeps one selected
 * record. A change of tree node can hide the bar before the new list is filled.
 */
#include "app/quick_filter.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "app/group_tree.h"
#include "app/record_lists.h"
#include "core/regexpr.h"
#include "core/search_matcher.h"
#include "core/settings_pool.h"
#include "core/text1251.h"
#include "ui/msgbox.h"
#include "ui/qstr.h"

namespace kv {

bool LoadUseRegExpSearch() { return IniReadBool(GetIniFileName(), "MainWindow", "UseRegExpSearch", false); }

void SaveUseRegExpSearch(bool on) { IniWriteBool(GetIniFileName(), "MainWindow", "UseRegExpSearch", on); }

bool QuickFilterHidesOnTreeChange(bool autohide, int targetImage) {
    // With autohide off, moving to a contact group keeps the bar, while moving to a letter or the
    // alphabet root hides it.
    return autohide || targetImage == tiAlphabetRoot || targetImage == tiLetter;
}

QuickFilter::QuickFilter(QWidget& panel, GroupTree& tree, RecordLists& lists)
    : QObject(&panel), panel_(panel), tree_(tree), lists_(lists) {
    QFilterLabel = panel.findChild<QLabel*>("QFilterLabel");
    QFilterComboBox = new QComboBox(&panel);
    QFilterComboBox->setObjectName("QFilterComboBox");
    QFilterComboBox->setEditable(true);
    QFilterComboBox->setInsertPolicy(QComboBox::NoInsert);
    QFilterComboBox->setCompleter(nullptr);
    QFilterComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    QFilterComboBox->setMinimumContentsLength(20);
    if (auto* box = qobject_cast<QBoxLayout*>(panel.layout())) {
        // After the label, before the stretch.
        const int at = QFilterLabel ? box->indexOf(QFilterLabel) + 1 : 0;
        box->insertWidget(at, QFilterComboBox, 1);
    }
    if (QFilterLabel) {
        QFilterLabel->setBuddy(QFilterComboBox);
        QFilterLabel->installEventFilter(this);
    }
    QFilterTimer = new QTimer(this);
    QFilterTimer->setObjectName("QFilterTimer");
    QFilterTimer->setSingleShot(true);
    QFilterTimer->setInterval(kRefillDelay);
    connect(QFilterComboBox, &QComboBox::editTextChanged, this, &QuickFilter::QFilterComboBoxChange);
    connect(QFilterTimer, &QTimer::timeout, this, &QuickFilter::QFilterTimerTimer);

    // The bar and the lists go at different times when the window closes.
    const QPointer<QuickFilter> self(this);
    // A weak pointer: once the filter is destroyed the lists get empty text and the node hook does
    // nothing, instead of calling into a freed object.
    lists_.QuickFilterText = [self] { return self ? self->FilterText() : std::string(); };
    lists_.NodeChanging = [self](int image) {
        if (self) self->GroupTreeChanging(image);
    };
}

bool QuickFilter::IsQuickFilterOn() const { return !panel_.isHidden(); }

std::string QuickFilter::FilterText() const {
    // A hidden bar filters nothing, whatever text its box still holds.
    return IsQuickFilterOn() ? Trim(FromQ(QFilterComboBox->currentText())) : std::string();
}

void QuickFilter::SetQuickFilterVisible(bool on) {
    if (on == IsQuickFilterOn()) return;
    panel_.setVisible(on);
    if (on) {
        // The signal is blocked so that clearing the box starts no timer; the list is refilled
        // only when the user types.
        const QSignalBlocker block(QFilterComboBox);
        QFilterComboBox->setEditText(QString());
        QFilterComboBox->setFocus(Qt::OtherFocusReason);
    } else {
        QFilterTimer->stop();
        RefillKeepingSelection();
    }
    lists_.UpdateStatusCounts();
}

void QuickFilter::DropQuickFilter() {
    if (AutohideQuickFilter) {
        SetQuickFilterVisible(false);
        return;
    }
    {
        const QSignalBlocker block(QFilterComboBox);
        QFilterComboBox->setEditText(QString());
    }
    QFilterTimer->stop();
    RefillKeepingSelection();
    lists_.UpdateStatusCounts();
}

void QuickFilter::RefillKeepingSelection() {
    // The record kept is a selected one: the current row may be elsewhere
    // (Ctrl+arrow moves it alone), and the command that dropped the filter
    // must act on what the user selected.  Of several, the current one if
    // it is among them, else the first.
    const int page = lists_.CurrentPage();
    const std::vector<TAbstractRecord*>& selected = lists_.SelectedRecords(page);
    const TAbstractRecord* focused = lists_.FocusedRecord(page);
    const TAbstractRecord* kept = nullptr;
    if (!selected.empty())
        kept = std::find(selected.begin(), selected.end(), focused) != selected.end() ? focused : selected.front();
    Refill();
    if (kept) lists_.SelectRecord(page, kept);
}

void QuickFilter::Refill() {
    const QModelIndex node = tree_.SelectedNode();
    // With no node selected there is no list to refill, and refilled is not emitted.
    if (!node.isValid()) return;
    const int image = tree_.NodeImage(node);
    try {
        // Letter nodes are shown by their text, every other node by its path in the tree.
        lists_.ShowNode(image, image == tiLetter ? tree_.NodeText(node) : tree_.NodePath(node));
    } catch (const ERegExpr& e) {
        // Reported here, once per refill: nothing leaves the timer's slot.
        ShowError(panel_.window(), std::string(e.what()));
    }
    emit refilled();
}

void QuickFilter::QFilterComboBoxChange() {
    // Stopping and starting restarts the whole pause, so only the last keystroke within 500 ms
    // leads to a refill.
    QFilterTimer->stop();
    QFilterTimer->start();
}

void QuickFilter::QFilterTimerTimer() {
    QFilterTimer->stop();
    Refill();
}

void QuickFilter::KeepThroughStartUp() {
    keepThroughStartUp_ = true;
    // A zero-delay shot runs once control is back in the event loop, after the start-up selection
    // has passed GroupTreeChanging.
    QTimer::singleShot(0, this, [this] { keepThroughStartUp_ = false; });
}

void QuickFilter::GroupTreeChanging(int image) {
    if (keepThroughStartUp_ || !IsQuickFilterOn() || !QuickFilterHidesOnTreeChange(AutohideQuickFilter, image)) return;
    // The new node's list is filled right after this, now without a filter.
    panel_.hide();
    QFilterTimer->stop();
}

bool QuickFilter::AtTop() const {
    auto* box = qobject_cast<QBoxLayout*>(panel_.parentWidget()->layout());
    // A parent without a box layout counts as having the panel at the top.
    return !box || box->indexOf(&panel_) == 0;
}

void QuickFilter::SetAtTop(bool top) {
    auto* box = qobject_cast<QBoxLayout*>(panel_.parentWidget()->layout());
    if (!box) return;
    box->removeWidget(&panel_);
    // After removeWidget, count() is the end of the box, so false puts the panel last.
    box->insertWidget(top ? 0 : box->count(), &panel_);
}

void QuickFilter::QFilterLabelDblClick() { SetAtTop(!AtTop()); }

bool QuickFilter::eventFilter(QObject* watched, QEvent* e) {
    if (watched == QFilterLabel && e->type() == QEvent::MouseButtonDblClick) {
        QFilterLabelDblClick();
        // The double-click is consumed, so the label gets no other handling for it.
        return true;
    }
    return QObject::eventFilter(watched, e);
}

}  // namespace kv
