/*
 * These are the shared option controls. A check list reports user toggles by row and changes
 * silently when code sets it. A radio group rebuilds its buttons with ids 0 upward and fits them
 * into the tab order. The hot key helpers convert Qt keys to key codes with modifier flags and
 * back to display text, and THotKeyEdit captures a key press into that form.
 */
#include "dialogs/options/option_controls.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>

#include "core/options_rules.h"
#include "dialogs/options/options_page.h"

namespace kv {

TCheckListBox::TCheckListBox(QWidget* parent) : QListWidget(parent) {
    // Toggled fires for any item change. Every setter below blocks signals, so only changes made
    // by the user reach Toggled.
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { emit Toggled(row(item)); });
}

void TCheckListBox::SetItems(const QStringList& items) {
    // Signals are blocked so building the rows emits no Toggled.
    const QSignalBlocker quiet(this);
    clear();
    for (const QString& text : items) {
        auto* item = new QListWidgetItem(text, this);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
}

bool TCheckListBox::Checked(int row) const {
    const QListWidgetItem* it = item(row);
    // A row outside the list has no item and reads as unchecked; the setters ignore it.
    return it && it->checkState() == Qt::Checked;
}

void TCheckListBox::SetChecked(int row, bool on) {
    QListWidgetItem* it = item(row);
    if (!it) return;
    const QSignalBlocker quiet(this);
    it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

bool TCheckListBox::ItemEnabled(int row) const {
    const QListWidgetItem* it = item(row);
    return it && (it->flags() & Qt::ItemIsEnabled);
}

void TCheckListBox::SetItemEnabled(int row, bool on) {
    QListWidgetItem* it = item(row);
    if (!it) return;
    const QSignalBlocker quiet(this);
    // Only ItemIsEnabled is flipped, so the check and select flags are kept.
    it->setFlags(on ? it->flags() | Qt::ItemIsEnabled : it->flags() & ~Qt::ItemIsEnabled);
}

void TCheckListBox::TakeLook(const QColor& color) {
    PaintWithLook(this, color);
    const QSignalBlocker quiet(this);
    // The height is measured after PaintWithLook, in the font in force then: the height of "Xy"
    // plus 2 pixels, applied to every row.
    const int height = QFontMetrics(font()).boundingRect(QStringLiteral("Xy")).height() + 2;
    for (int i = 0; i < count(); ++i) SetItemHeight(item(i), height);
}

// The button group is a child of this box and is deleted with it. The layout made here is the one
// SetItems fills through layout().
TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent), group_(new QButtonGroup(this)) {
    new QVBoxLayout(this);
}

void TRadioGroup::SetItems(const QStringList& items) {
    // Old buttons are taken out of the group and deleted before the new ones are added, so ids
    // always start at 0 again.
    for (QAbstractButton* b : group_->buttons()) {
        group_->removeButton(b);
        delete b;
    }
    int id = 0;
    // Tab reaches the items where the group stands, not after every other
    // control of the window: they follow the control before the group.
    QWidget* previous = previousInFocusChain();
    while (previous != window() && previous->focusPolicy() == Qt::NoFocus) previous = previous->previousInFocusChain();
    for (const QString& text : items) {
        auto* b = new QRadioButton(text, this);
        // Ids follow list order, so ItemIndex is a position; checkedId gives -1 when no button is
        // checked.
        group_->addButton(b, id++);
        layout()->addWidget(b);
        if (previous != window()) setTabOrder(previous, b);
        previous = b;
    }
}

int TRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
    // An index with no button is ignored and the current choice stays.
    if (QAbstractButton* b = group_->button(index)) b->setChecked(true);
}

int TRadioGroup::Count() const { return static_cast<int>(group_->buttons().size()); }

QRadioButton* TRadioGroup::Button(int index) const { return qobject_cast<QRadioButton*>(group_->button(index)); }

// --- the hot key ------------------------------------------------------------

int HotKeyCodeOfQtKey(int qtKey) {
    // For A–Z and 0–9, Qt's key value equals the character code, so it is returned unchanged.
    // Function keys count up from 0x70: Key_F5 gives 0x70 + 4 = 0x74.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + (qtKey - Qt::Key_F1);
    static const std::pair<int, int> kNamed[] = {
        {Qt::Key_Space, 0x20}, {Qt::Key_PageUp, 0x21}, {Qt::Key_PageDown, 0x22}, {Qt::Key_End, 0x23},
        {Qt::Key_Home, 0x24},  {Qt::Key_Left, 0x25},   {Qt::Key_Up, 0x26},       {Qt::Key_Right, 0x27},
        {Qt::Key_Down, 0x28},  {Qt::Key_Insert, 0x2D}, {Qt::Key_Delete, 0x2E},   {Qt::Key_Pause, 0x13},
        {Qt::Key_Return, 0x0D}, {Qt::Key_Enter, 0x0D},      {Qt::Key_Backspace, 0x08}};
    for (auto [qt, code] : kNamed)
        if (qt == qtKey) return code;
    // 0 means the key has no code, and THotKeyEdit ignores it.
    return 0;
}

QString HotKeyText(int hotKey) {
    // The key code is in the low byte and the modifier flags sit above it; no key gives empty
    // text.
    const int code = hotKey & 0xFF;
    if (code == 0) return QString();
    QString key;
    // Codes 0x70 to 0x87 print as F1 to F24, for example 0x74 - 0x6F = 5 gives "F5". A code
    // missing from the name table leaves the key empty, so only the modifiers show.
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) key = QChar(code);
    else if (code >= 0x70 && code <= 0x87) key = QStringLiteral("F%1").arg(code - 0x6F);
    else {
        static const std::pair<int, const char*> kNames[] = {
            {0x20, "Space"}, {0x21, "PgUp"}, {0x22, "PgDn"}, {0x23, "End"}, {0x24, "Home"}, {0x25, "Left"},
            {0x26, "Up"}, {0x27, "Right"}, {0x28, "Down"}, {0x2D, "Ins"}, {0x2E, "Del"}, {0x13, "Pause"},
            {0x0D, "Enter"}, {0x08, "BkSp"}};
        for (auto [c, name] : kNames)
            if (c == code) key = QString::fromLatin1(name);
    }
    QString text;
    // Modifiers are always written Shift, Ctrl, Alt in that order, so Ctrl with Alt and A gives
    // "Ctrl+Alt+A".
    if (hotKey & kHotKeyShift) text += QStringLiteral("Shift+");
    if (hotKey & kHotKeyCtrl) text += QStringLiteral("Ctrl+");
    if (hotKey & kHotKeyAlt) text += QStringLiteral("Alt+");
    return text + key;
}

THotKeyEdit::THotKeyEdit(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    // The field is read-only, so only keyPressEvent can change it; it starts at Ctrl+Alt+A.
    SetHotKey(kHotKeyCtrl | kHotKeyAlt | 'A');
}

void THotKeyEdit::SetHotKey(int hotKey) {
    // The value kept and shown is the one after HotKeyWithRequiredModifiers, not the raw argument.
    hotKey_ = HotKeyWithRequiredModifiers(hotKey);
    setText(HotKeyText(hotKey_));
}

void THotKeyEdit::keyPressEvent(QKeyEvent* e) {
    const int code = HotKeyCodeOfQtKey(e->key());
    // A key with no code never replaces the hot key. Only Escape and Backtab go on to the base
    // handler; every other such key is swallowed.
    if (code == 0) {
        // Tab and Escape keep moving focus and closing the window.
        if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Backtab) QLineEdit::keyPressEvent(e);
        else e->accept();
        return;
    }
    // The modifiers held at the press are combined with the key code, so Shift and F5 stores 0x74
    // | kHotKeyShift.
    int mods = 0;
    if (e->modifiers() & Qt::ShiftModifier) mods |= kHotKeyShift;
    if (e->modifiers() & Qt::ControlModifier) mods |= kHotKeyCtrl;
    if (e->modifiers() & Qt::AltModifier) mods |= kHotKeyAlt;
    SetHotKey(code | mods);
    e->accept();
}

}  // namespace kv
