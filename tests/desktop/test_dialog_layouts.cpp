// Every dialog as a user meets it on a 1366 x 768 desktop with a window
// manager, filled with long Russian texts: the framed window stays on the
// screen, no text is cut by its control, no two controls cover each other,
// no control is squeezed below the height it needs, column headers are not
// cut while the list has room, a dialog with OK has a default button, and
// Tab reaches the controls above the buttons before the buttons.  Every
// drop-down list is opened: its pop-up shows each choice as a readable row.
//
// KV_SHOTS=<folder> keeps a picture of every window state there for a look.
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QStackedWidget>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolButton>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "comm/call_status_form.h"
#include "comm/history_form.h"
#include "comm/manual_dial.h"
#include "core/action_history.h"
#include "core/contact_draft.h"
#include "core/event_date.h"
#include "core/line_dialer.h"
#include "core/settings_pool.h"
#include "dialogs/about_box.h"
#include "dialogs/add_edit_date_dialog.h"
#include "dialogs/add_edit_dialog.h"
#include "dialogs/contact_editor.h"
#include "dialogs/day_set_pickers.h"
#include "dialogs/export_tuneup.h"
#include "dialogs/export_wizard.h"
#include "dialogs/filter_dialog.h"
#include "dialogs/group_picker.h"
#include "dialogs/highlighter_rule_dialogs.h"
#include "dialogs/import_text_form.h"
#include "dialogs/input_value_dialog.h"
#include "dialogs/lost_tasks.h"
#include "dialogs/memo_editor.h"
#include "dialogs/memo_text_edit.h"
#include "dialogs/nearest_dates.h"
#include "dialogs/options_dialog.h"
#include "dialogs/options_list.h"
#include "dialogs/password_prompt.h"
#include "dialogs/reminder_popup.h"
#include "dialogs/select_image.h"
#include "dialogs/select_strings_dialog.h"
#include "dialogs/sync_options_dialog.h"
#include "dialogs/task_editor.h"
#include "platform/shell_open.h"
#include "support/cp1251.h"
#include "support/event_dates.h"
#include "support/record_data.h"
#include "support/temp_dir.h"
#include "ui/flat_style.h"
#include "ui/image_strips.h"

using namespace kv;
using kvtest::W;

namespace {

// --- what the checks measure ------------------------------------------------

QString Name(const QWidget* w) {
    // Names a widget in a fault message by its object name, or by its class when it has none. A
    // button's quoted text, or the first 40 characters of a label's text, follows.
    QString name = w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) name += " \"" + b->text() + "\"";
    if (auto* l = qobject_cast<const QLabel*>(w)) name += " \"" + l->text().left(40) + "\"";
    return name;
}

// Top-level widgets are excluded, so pop-ups and other windows a dialog owns are not measured as
// its controls. Zero-sized widgets show nothing to check.
bool Shown(const QWidget* w) { return w->isVisible() && !w->isWindow() && w->width() > 0 && w->height() > 0; }

// The size a text takes drawn in one line per line break, mnemonics as the
// widget shows them.
QSize TextSize(const QFontMetrics& fm, const QString& text, bool mnemonic) {
    // QFontMetrics::size breaks lines at each newline. With TextShowMnemonic a single "&" takes no
    // width and "&&" counts as one ampersand, as the widget draws it.
    return fm.size(mnemonic ? Qt::TextShowMnemonic : 0, text);
}

// A label shows "&" as a mnemonic only when it has a buddy; without one a
// caption written with a mnemonic shows the ampersand itself.
bool ShowsMnemonicAmpersand(const QLabel* label) {
    // Matches an "&" at the start or after any character other than "&", followed by a character
    // that is neither "&" nor white space. "&Файл" matches, while "A && B" and "a & b" do not.
    static const QRegularExpression mnemonic("(^|[^&])&[^&\\s]");
    return !label->buddy() && label->textFormat() != Qt::RichText && !Qt::mightBeRichText(label->text()) &&
           mnemonic.match(label->text()).hasMatch();
}

void CheckLabel(const QLabel* label, QStringList& faults) {
    // Empty labels and labels showing a picture have no text to cut.
    if (label->text().isEmpty() || !label->pixmap().isNull()) return;
    if (ShowsMnemonicAmpersand(label)) faults << QString("%1: shows its \"&\"").arg(Name(label));
    // A word-wrapped label is not measured: its text takes as many lines as its width gives, so
    // the one-line-per-break size does not apply.
    if (label->wordWrap()) return;
    QString text = label->text();
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    // Rich text is measured as the plain text it shows, so tags and entities add nothing to the
    // width.
    if (rich) text = QTextDocumentFragment::fromHtml(text).toPlainText();
    QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    int indent = label->indent();
    // Follows QLabel's own rule: a negative indent on a framed label becomes half the width of
    // "x", and an unframed label keeps no indent.
    if (indent < 0 && label->frameWidth() > 0) indent = label->fontMetrics().horizontalAdvance('x') / 2;
    if (indent > 0) room.setWidth(room.width() - indent);
    // Mnemonics leave the measure only when the label has a buddy, matching
    // ShowsMnemonicAmpersand. Without a buddy the "&" is drawn and takes room.
    const QSize need = TextSize(label->fontMetrics(), text, label->buddy() != nullptr);
    if (need.width() > room.width() || need.height() > room.height())
        faults << QString("%1: text needs %2x%3, has %4x%5")
                      .arg(Name(label))
                      .arg(need.width())
                      .arg(need.height())
                      .arg(room.width())
                      .arg(room.height());
}

void CheckButton(const QAbstractButton* button, QStringList& faults) {
    // A button without text has nothing to cut.
    if (button->text().isEmpty()) return;
    QRect room;
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = button->text();
    opt.icon = button->icon();
    opt.iconSize = button->iconSize();
    // An icon takes its own width plus a 4-pixel gap from the text's room. A push button's menu
    // adds the style's indicator width below.
    int extra = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    if (auto* push = qobject_cast<const QPushButton*>(button)) {
        if (push->isFlat()) opt.features |= QStyleOptionButton::Flat;
        if (push->menu()) {
            opt.features |= QStyleOptionButton::HasMenu;
            extra += button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, button);
        }
        // Each button kind gets the rectangle its style leaves for the contents after the frame,
        // check box or radio indicator.
        room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
    } else if (qobject_cast<const QCheckBox*>(button)) {
        room = button->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, button);
    } else if (qobject_cast<const QRadioButton*>(button)) {
        room = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, button);
    } else if (auto* tool = qobject_cast<const QToolButton*>(button)) {
        // Tool buttons are judged only by their size hint's width against their width. An
        // icon-only tool button that has an icon has no text to fit.
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull()) return;
        if (tool->sizeHint().width() > tool->width())
            faults << QString("%1: needs %2 pixels, has %3").arg(Name(tool)).arg(tool->sizeHint().width()).arg(tool->width());
        return;
    } else {
        // Other button kinds are not measured.
        return;
    }
    // Button text is measured with mnemonics hidden, the way a button draws its caption, with "&"
    // marking the underlined letter.
    const QSize text = TextSize(button->fontMetrics(), button->text(), true);
    if (text.width() + extra > room.width() || text.height() > room.height())
        faults << QString("%1: text needs %2x%3, has %4x%5")
                      .arg(Name(button))
                      .arg(text.width() + extra)
                      .arg(text.height())
                      .arg(room.width())
                      .arg(room.height());
}

// A value the user cannot edit shows its start, and when it is longer than
// its box the whole value is its tip.
void CheckReadOnlyEdit(const QLineEdit* edit, QStringList& faults) {
    // Only read-only edits that hold a value are checked.
    if (!edit->isReadOnly() || edit->text().isEmpty()) return;
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    // The frame width is set so that the style subtracts the edit's frame when it works out the
    // text rectangle.
    opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
    const QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit)
                           .marginsRemoved(edit->textMargins());
    const int need = edit->fontMetrics().horizontalAdvance(edit->text()) + 4;  // the edit's own text margins
    // A long value passes only when its tip is the whole value and its cursor is at 0, so that its
    // start is shown. Example: a value needing 320 pixels in a 200-pixel box passes with that tip
    // at position 0. It fails at position 15, or with any other tip.
    if (need > room.width() && (edit->toolTip() != edit->text() || edit->cursorPosition() != 0))
        faults << QString("%1: value \"%2\" needs %3, has %4, shown from %5, no full tip")
                      .arg(Name(edit), edit->text())
                      .arg(need)
                      .arg(room.width())
                      .arg(edit->cursorPosition());
}

void CheckGroupBox(const QGroupBox* box, QStringList& faults) {
    if (box->title().isEmpty()) return;
    // The title needs its text plus 16 pixels, and a checkable box adds its indicator width and a
    // 4-pixel gap. The sum is compared with the box's whole width.
    int need = TextSize(box->fontMetrics(), box->title(), true).width() + 16;
    if (box->isCheckable()) need += box->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 4;
    if (need > box->width()) faults << QString("%1: title needs %2, has %3").arg(Name(box)).arg(need).arg(box->width());
}

void CheckTabBar(const QTabBar* bar, QStringList& faults) {
    // The bar's size hint is the width its tabs take side by side.
    if (bar->sizeHint().width() > bar->width())
        faults << QString("%1: tabs need %2, have %3").arg(Name(bar)).arg(bar->sizeHint().width()).arg(bar->width());
}

// A cut caption is a fault where the list had room for every column whole;
// a cut cell where it had room for every column's cells (captions give way
// first).
void CheckColumns(const QAbstractItemView* view, const QHeaderView* header, QStringList& faults) {
    // Without a model or a header there are no columns to measure.
    if (!view->model() || !header) return;
    int values = 0, total = 0;
    QStringList cutCaptions, cutCells;
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i)) continue;
        const QString caption = view->model()->headerData(i, Qt::Horizontal).toString();
        // A hidden header shows no captions, so its captions need no width.
        const int captionNeed = header->isHidden() ? 0 : header->sectionSizeHint(i);
        const int cells = view->sizeHintForColumn(i);
        values += cells;
        // total is what every column needs to show whole: the wider of its caption and its cells.
        // values counts the cells alone. Example: captions 80 and 90 with cells 150 and 60 give
        // total 240 and values 210.
        total += std::max(captionNeed, cells);
        const int has = header->sectionSize(i);
        if (has < captionNeed) cutCaptions << QString("\"%1\" %2<%3").arg(caption).arg(has).arg(captionNeed);
        if (has < cells) cutCells << QString("\"%1\" %2<%3").arg(caption).arg(has).arg(cells);
    }
    // The viewport's width is the room the columns share, without the frame or a vertical scroll
    // bar.
    const int room = view->viewport()->width();
    // Cut captions are reported when the list could fit total. Otherwise cut cells are reported
    // when it could fit values. With the numbers above and a 220-pixel viewport, cut captions are
    // excused, but a column narrower than its cells is reported, since 210 fits.
    if (!cutCaptions.isEmpty() && total <= room)
        faults << QString("%1: captions cut with room to spare: %2").arg(Name(view), cutCaptions.join(", "));
    else if (!cutCells.isEmpty() && values <= room)
        faults << QString("%1: columns cut with room to spare: %2").arg(Name(view), cutCells.join(", "));
}

// A list of choices shows each choice whole: an item wider than the list
// is cut short unless the list scrolls sideways.
void CheckListItems(const QListView* list, QStringList& faults) {
    // Only list mode is measured. A list that shows its horizontal scroll bar lets wide items be
    // scrolled into view, so it is skipped.
    if (!list->model() || list->viewMode() != QListView::ListMode || list->horizontalScrollBar()->isVisible()) return;
    const int room = list->viewport()->width();
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        if (list->isRowHidden(row)) continue;
        // Measured by the style from the item's own text, check box and
        // picture, whatever size the window may have told the list.
        QStyleOptionViewItem opt;
        opt.initFrom(list);
        opt.font = list->font();
        opt.text = index.data().toString();
        opt.features = QStyleOptionViewItem::HasDisplay;
        if (index.flags() & Qt::ItemIsUserCheckable) opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        if (!index.data(Qt::DecorationRole).isNull()) {
            opt.features |= QStyleOptionViewItem::HasDecoration;
            // A list without a valid icon size is measured as if its picture were 16 by 16.
            opt.decorationSize = list->iconSize().isValid() ? list->iconSize() : QSize(16, 16);
        }
        // The style's own size for the item, so padding, check box and picture count as they will
        // be drawn.
        const int need = list->style()->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), list).width();
        if (need > room)
            faults << QString("%1: item \"%2\" needs %3, has %4")
                          .arg(Name(list), index.data().toString())
                          .arg(need)
                          .arg(room);
    }
}

// The widget kinds whose overlap with a sibling is reported. Plain widgets used as panels are not
// among them, so panels are never compared.
bool IsControl(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
           qobject_cast<const QGroupBox*>(w) || qobject_cast<const QSlider*>(w) ||
           qobject_cast<const QTabWidget*>(w) || qobject_cast<const QProgressBar*>(w);
}

// Widgets whose children are their own parts, laid out by themselves.
bool IsCompound(const QWidget* w) {
    // Marks widgets whose parts sit inside them, such as a combo's edit, a scroll area's viewport
    // and bars, or a tab widget's bar. The sibling, height, label and button checks skip those
    // parts.
    return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTabWidget*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLineEdit*>(w);
}

void CheckSiblings(const QWidget* parent, QStringList& faults) {
    // The children of a compound widget are placed by the widget itself, so they are not compared.
    if (IsCompound(parent)) return;
    QList<const QWidget*> controls;
    for (const QObject* o : parent->children()) {
        auto* w = qobject_cast<const QWidget*>(o);
        // Children whose names start with "qt_", as Qt names its own internal widgets, are left
        // out.
        if (w && Shown(w) && IsControl(w) && !w->objectName().startsWith("qt_")) controls << w;
    }
    // Each pair of shown controls under one parent is compared once. Rectangles sharing any pixel
    // count as an overlap.
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j)
            if (controls[i]->geometry().intersects(controls[j]->geometry()))
                faults << QString("%1 and %2 overlap").arg(Name(controls[i]), Name(controls[j]));
}

// Single-line entry controls and buttons below the height their style needs
// show clipped frames and texts.
void CheckHeight(const QWidget* w, QStringList& faults) {
    if (!(qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
          qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QPushButton*>(w)))
        return;
    // The edit inside an editable combo or a spin box is measured as part of its owner, not on its
    // own.
    if (w->parentWidget() && IsCompound(w->parentWidget())) return;
    // The height the widget reports as its least is the bar it must reach.
    const int need = w->minimumSizeHint().height();
    if (w->height() < need)
        faults << QString("%1: %2 pixels high, needs %3").arg(Name(w)).arg(w->height()).arg(need);
}

// The window with the manager's frame, as the platform reports it now (the
// widget's own frame geometry may be an old one).
QRect Frame(const QWidget* window) { return window->windowHandle()->frameGeometry(); }

// Tab runs through the window's controls before it reaches the default
// button's row: nothing above that row comes after the button.
void CheckTabOrder(QWidget* window, const QPushButton* defaultButton, QStringList& faults) {
    // The top of the default button in window coordinates. A control whose bottom is at or above
    // it sits above the button row.
    const int rowTop = defaultButton->mapTo(window, QPoint()).y();
    bool after = false;
    QWidget* w = window;
    // Walks the focus chain from the window. The guard ends the walk if the chain never comes back
    // to the window.
    for (int guard = 0; guard < 5000; ++guard) {
        w = w->nextInFocusChain();
        // Back at the window: the chain has been walked once around.
        if (w == window) break;
        if (w == defaultButton) {
            after = true;
            continue;
        }
        // Only widgets met after the default button count, and only those a user could tab into in
        // this window: shown, enabled and taking Tab focus.
        if (!after || !Shown(w) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->window() != window)
            continue;
        // Example: with the button's top at 500, a line edit spanning 460 to 484 and met after the
        // button is reported. Another button on the same row, with its bottom at 524, is not.
        if (w->mapTo(window, QPoint(0, w->height())).y() <= rowTop)
            faults << QString("%1 comes after the default button in the tab order").arg(Name(w));
    }
}

bool IsOkButton(const QPushButton* b) {
    // The ampersand is removed before comparing. The Russian spellings are written in Cyrillic
    // letters.
    const QString text = b->text().remove('&').trimmed();
    return text == "OK" || text == QString::fromUtf8("ОК") || text == QString::fromUtf8("Ок");
}

QStringList LayoutFaults(QWidget* window) {
    QStringList faults;
    // The manager's frame is used rather than the widget's geometry, so the title bar and borders
    // must fit on the screen too.
    const QRect frame = Frame(window);
    // The available geometry leaves out areas the desktop reserves, such as panels.
    const QRect screen = window->screen()->availableGeometry();
    if (!screen.contains(frame))
        faults << QString("the window %1,%2 %3x%4 is not inside the screen's %5x%6")
                      .arg(frame.x())
                      .arg(frame.y())
                      .arg(frame.width())
                      .arg(frame.height())
                      .arg(screen.width())
                      .arg(screen.height());
    bool hasOk = false;
    QPushButton* defaultButton = nullptr;
    // Every descendant widget, including those of pop-ups and child windows; the checks below drop
    // those that belong to other windows.
    QList<QWidget*> all = window->findChildren<QWidget*>();
    // The window itself is checked too, so its direct children are compared as siblings.
    all.prepend(window);
    for (QWidget* w : all) {
        if (w != window && !Shown(w)) continue;
        if (w->window() != window) continue;
        CheckSiblings(w, faults);
        CheckHeight(w, faults);
        // Each widget goes to at most one of the checks below: the first class in this order that
        // it matches. A QTreeWidget is checked as a tree view and a QListWidget as a list view.
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (!w->parentWidget() || !IsCompound(w->parentWidget())) CheckLabel(label, faults);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // Labels and buttons inside compound widgets are not measured. Tool buttons are
            // measured wherever they sit, except when a tab bar is their parent.
            if (!w->parentWidget() || !IsCompound(w->parentWidget()) || qobject_cast<QToolButton*>(w)) {
                if (!qobject_cast<QTabBar*>(w->parentWidget())) CheckButton(button, faults);
            }
            if (auto* push = qobject_cast<QPushButton*>(w)) {
                // The dialog counts as having OK when any push button reads OK. The last default
                // button found is the one whose tab order is checked.
                hasOk = hasOk || IsOkButton(push);
                if (push->isDefault()) defaultButton = push;
            }
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            CheckGroupBox(box, faults);
        } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
            CheckTabBar(bar, faults);
        } else if (auto* tree = qobject_cast<QTreeView*>(w)) {
            CheckColumns(tree, tree->header(), faults);
        } else if (auto* list = qobject_cast<QListView*>(w)) {
            CheckListItems(list, faults);
        } else if (auto* table = qobject_cast<QTableView*>(w)) {
            CheckColumns(table, table->horizontalHeader(), faults);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            CheckReadOnlyEdit(edit, faults);
        }
    }
    if (hasOk && !defaultButton) faults << "OK is there but no button is the default";
    // Tab order is checked only when some button is the default.
    if (defaultButton) CheckTabOrder(window, defaultButton, faults);
    // The same message raised twice is kept once.
    faults.removeDuplicates();
    return faults;
}

// A row of a drop-down list as high as a line of text needs, give or take
// the style's padding, and its text painted: the row's pixels are not all
// of one colour.
void CheckPopupRows(const QComboBox* combo, QStringList& faults) {
    const QAbstractItemView* view = combo->view();
    // One picture of the open list's viewport serves every row.
    const QImage shot = view->viewport()->grab().toImage();
    const int line = view->fontMetrics().height();
    for (int row = 0; row < combo->count(); ++row) {
        const QModelIndex index = combo->model()->index(row, combo->modelColumn());
        const QRect rect = view->visualRect(index).intersected(view->viewport()->rect());
        if (rect.isEmpty()) continue;  // scrolled out of sight
        const QString text = index.data().toString();
        // A row must be at least one line high and at most three. With a 17-pixel line, rows of 17
        // to 51 pixels pass, while 12 or 60 fail.
        if (rect.height() < line || rect.height() > 3 * line) {
            faults << QString("%1 pop-up: row %2 \"%3\" is %4 pixels high for a %5-pixel line")
                          .arg(Name(combo))
                          .arg(row)
                          .arg(text)
                          .arg(rect.height())
                          .arg(line);
            continue;
        }
        // A blank choice has no text to paint, so only its height is checked.
        if (text.trimmed().isEmpty()) continue;
        // The grab is in device pixels, so the row's logical rectangle is scaled by the picture's
        // ratio; at ratio 2, for example, it is doubled.
        const QRect pixels = QRect(rect.topLeft() * shot.devicePixelRatio(), rect.size() * shot.devicePixelRatio());
        const QImage part = shot.copy(pixels);
        // The pixel at the left edge, halfway down, stands for the background. The row counts as
        // painted when any pixel differs from it.
        const QRgb first = part.pixel(0, part.height() / 2);
        bool painted = false;
        for (int y = 0; y < part.height() && !painted; ++y)
            for (int x = 0; x < part.width() && !painted; ++x) painted = part.pixel(x, y) != first;
        if (!painted) faults << QString("%1 pop-up: row %2 \"%3\" shows no text").arg(Name(combo)).arg(row).arg(text);
    }
}

// Opens each drop-down list of the window as a user does and looks at what
// drops down: inside the screen, one readable row per choice.
QStringList PopupFaults(QWidget* window, const std::function<void(QWidget*, const QString&)>& keep,
                        const QString& shotName) {
    QStringList faults;
    // Each visible, enabled, non-empty combo box of this window is opened in turn.
    for (QComboBox* combo : window->findChildren<QComboBox*>()) {
        if (!combo->isVisible() || !combo->isEnabled() || combo->window() != window || combo->count() == 0) continue;
        // A click on the arrow, which opens editable lists too.
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        // The arrow's rectangle comes from the style. When the style gives none, the click goes to
        // the middle of the combo.
        const QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, combo);
        QTest::mouseClick(combo, Qt::LeftButton, {}, arrow.isValid() ? arrow.center() : combo->rect().center());
        // The pop-up is the top-level window that holds the combo's list view.
        QWidget* popup = combo->view()->window();
        if (!QTest::qWaitForWindowExposed(popup) || !combo->view()->isVisible()) {
            faults << QString("%1: its pop-up does not open").arg(Name(combo));
            continue;
        }
        // A short wait before the pop-up is pictured and measured.
        QTest::qWait(100);
        keep(popup, shotName + "_" + combo->objectName());
        // The pop-up is compared with the whole screen here, not its available part.
        const QRect screen = combo->screen()->geometry();
        const QRect placed = popup->geometry();
        if (!screen.contains(placed))
            faults << QString("%1 pop-up at %2,%3 %4x%5 runs off the screen")
                          .arg(Name(combo))
                          .arg(placed.x())
                          .arg(placed.y())
                          .arg(placed.width())
                          .arg(placed.height());
        CheckPopupRows(combo, faults);
        // Each pop-up is closed, and its closing awaited, before the next combo is clicked. One
        // that stays open is reported.
        combo->hidePopup();
        if (!QTest::qWaitFor([popup] { return !popup->isVisible(); }, 5000))
            faults << QString("%1: its pop-up does not close").arg(Name(combo));
    }
    return faults;
}

// --- the fixture --------------------------------------------------------------

const char* kLongName = "Константинопольская-Преображенская Александра Владиславовна";

// An event date in its stored form, with the description given as text and passed through W.
std::string Dated(int y, int m, int d, int mode, int before, const char* description) {
    return kvtest::StoredEventDate(y, m, d, mode, before, W(description));
}

// A contact with long values and several entries in every list, plus a long group path and a
// two-line comment, so each column and field of the editor is measured at its widest.
ContactDraft LongContact() {
    ContactDraft d;
    d.fio = W(kLongName);
    d.group = W("Сотрудники\\Отдел продаж\\Региональные представители");
    d.phones = {W("+7 (495) 123-45-67 доб. 1234\t") + W("рабочий, приёмная генерального директора"),
                "+7 (916) 000-00-00\t" + W("мобильный личный"), "+7 (812) 765-43-21\t" + W("домашний в Санкт-Петербурге"),
                "8-800-555-35-35\t" + W("горячая линия"), "+7 (383) 222-33-44\t" + W("филиал в Новосибирске"),
                "+7 (343) 111-22-33\t" + W("факс бухгалтерии"), "+49 30 1234567\t" + W("Берлин, представительство")};
    d.emails = {"aleksandra.konstantinopolskaya-preobrazhenskaya@example-corporation.ru\t" + W("рабочий"),
                "sasha1985@example.org\t" + W("личный")};
    d.webs = {"https://www.example-corporation.ru/ru/about/management/regional-representatives/\t" + W("сайт компании")};
    d.addresses = {W("Российская Федерация, 119019, г. Москва, Краснопресненская набережная, дом 12, "
                     "подъезд 4, этаж 17, офис 1705, Центр международной торговли\tрабочий"),
                   W("Санкт-Петербург, Васильевский остров, 14-я линия, дом 97, кв. 245\tдомашний")};
    d.dates = {Dated(1985, 6, 10, 2, 7, "день рождения"), Dated(2010, 9, 1, 0, 0, "начало работы в компании")};
    d.additions = {W("Должность\tзаместитель директора по региональному развитию"), "ICQ\t123456789",
                   W("Ассистент\tЕкатерина Сергеевна Рождественская-Воскресенская")};
    d.comment = W("Встреча по вопросам регионального развития переносится на следующую неделю.\r\n"
                  "Обязательно уточнить состав делегации и список документов для подписания.\r\n");
    d.icon = 3;
    // Creation and modification are each a date plus a time of day, added together.
    d.creation = EncodeDate(2019, 3, 14) + EncodeTime(9, 41, 0, 0);
    d.modification = EncodeDate(2024, 11, 29) + EncodeTime(18, 5, 30, 0);
    d.default_dial = W("+7 (495) 123-45-67 доб. 1234");
    d.default_mail = "aleksandra.konstantinopolskaya-preobrazhenskaya@example-corporation.ru";
    d.default_web = "https://www.example-corporation.ru/ru/about/management/regional-representatives/";
    return d;
}

struct Records : kvtest::RecordData {
    Records() {
        const TDateTime today = Date();
        // Twelve contacts whose event dates fall from today to four days ahead, as i % 5 cycles
        // through 0 to 4, with birth years 1980 to 1991.
        for (int i = 0; i < 12; ++i) {
            TAddressRecord* c = Contact(W(kLongName) + " " + std::to_string(i), W("Сотрудники\\Отдел продаж"),
                                        "+7 (495) 123-45-" + std::to_string(10 + i));
            int y, m, d;
            // Only the month and day of today + i % 5 are kept; the year comes from 1980 + i.
            DecodeDate(today + i % 5, y, m, d);
            c->dates = {Dated(1980 + i, m, d, 2, 7, "день рождения и именины")};
            c->comment = W("региональное развитие");
            c->emails = {"aleksandra" + std::to_string(i) + "@example-corporation.ru\t" + W("рабочий")};
            c->GetId();
        }
        // Six memos in one group, with numbered names and modification times that decrease with i.
        for (int i = 0; i < 6; ++i) {
            TMemosRecord* m = Memo(W("Протоколы совещаний"));
            m->name = W("Протокол совещания по вопросам регионального развития №") + std::to_string(i);
            m->text = W("региональное развитие");
            m->modification = Now() - i;
        }
        // Six tasks in one group: even ones show a message and odd ones run a program, so both
        // kinds of action text appear.
        for (int i = 0; i < 6; ++i) {
            TReminderRecord* t = Task(W("Звонки"));
            t->action = i % 2 ? kRunProgram : kShowMessage;
            t->actiontext = i % 2 ? "/usr/bin/run-quarterly-report --region=north-west --format=pdf"
                                  : W("Позвонить в региональное представительство по поводу отчёта");
            t->recurring = kDaily;
            // Modification holds only a time of day, from 9:30 for the first task to 14:30 for the
            // last.
            t->modification = EncodeTime(9 + i, 30, 0, 0);
            t->GetId();
        }
    }
};

// A host that ignores messages, navigation and beeps. FindTask searches the task list once
// initTestCase has set tasks, and returns null before that.
class Host : public IListWindowHost {
public:
    void Post(ListWindowMsg) override {}
    void GoToContact(const std::string&) override {}
    TReminderRecord* FindTask(const std::string& key) override { return tasks ? FindRecordById(key, *tasks) : nullptr; }
    void DefaultBeep() override {}
    ITaskEffects& TaskEffects() override { return effects; }
    IShellOpen& Desktop() override { return desktop; }
    TReminderList* tasks = nullptr;
    NoTaskEffects effects;
    FakeShellOpen desktop;
};

// The reminder pop-up's host. Every association is named with the long contact name, and the
// remind-later option is on.
class PopupHost : public IReminderPopupHost {
public:
    TReminderRecord* FindTask(const std::string& key) override { return tasks ? FindRecordById(key, *tasks) : nullptr; }
    std::string AssociationName(const std::string&) override { return W(kLongName); }
    bool RemindLaterOption() override { return true; }
    bool AddingFromTray() override { return false; }
    void StopSound() override {}
    void DefaultBeep() override {}
    TReminderList* tasks = nullptr;
};

// A window and the states in which it is looked at (its pages, tabs, kinds).
struct Subject {
    std::unique_ptr<QWidget> window;
    // Each state has a name for messages and pictures, and an action that brings the window into
    // it. The test enters the states in order on one window, so each state starts where the one
    // before it left off.
    std::vector<std::pair<QString, std::function<void()>>> states;
};

}  // namespace

class TestDialogLayouts : public QObject {
    Q_OBJECT
    kvtest::TempDir dir_;
    // One set of records serves every subject. The hosts and several factories are given pointers
    // into it.
    Records records_;
    Host host_;
    PopupHost popupHost_;
    ActionHistories histories_;
    StringList history_;
    std::unique_ptr<TImageList> pictures_;
    // Factories by row name. Each one builds its window only when its row runs.
    std::map<QString, std::function<Subject()>> subjects_;
    QDir shots_;
    bool keepShots_ = false;

    // Registers a factory and a data row under the same name. The test function finds the factory
    // by that name.
    void Add(const QString& name, std::function<Subject()> make) {
        subjects_[name] = std::move(make);
        QTest::newRow(qPrintable(name)) << name;
    }

    // Shows the window, waits for the manager to frame it and for it to be
    // painted, keeps a picture when asked.
    void Look(QWidget* window, const QString& shotName) {
        // A window that is already shown is not shown again.
        if (!window->isVisible()) window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // A pop-up has no frame of the manager.
        if (window->windowType() != Qt::Popup) QTRY_VERIFY_WITH_TIMEOUT(Frame(window) != window->geometry(), 10000);
        // A further 150 ms for painting before any picture or measure.
        QTest::qWait(150);
        if (keepShots_) {
            const QRect f = Frame(window);
            // Grabbing window 0 takes the screen area under the frame, so the picture includes the
            // manager's title bar and borders.
            window->screen()->grabWindow(0, f.x(), f.y(), f.width(), f.height()).save(shots_.filePath(shotName + ".png"));
        }
    }

    // A picture of a pop-up over its window, when asked.
    void KeepPopup(QWidget* popup, const QString& shotName) {
        if (!keepShots_) return;
        // The picture reaches 200 pixels to each side of the pop-up, 60 above and 20 below, so the
        // combo it dropped from and part of its window are in view.
        const QRect r = popup->geometry().adjusted(-200, -60, 200, 20);
        popup->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(shots_.filePath(shotName + ".png"));
    }

private slots:
    // Settings go to the temporary folder. Both hosts look tasks up in the fixture's records, and
    // the first task gets the first contact as its association.
    void initTestCase() {
        InstallFlatStyle();
        SetIniFolder(dir_.path());
        host_.tasks = &records_.tasks;
        popupHost_.tasks = &records_.tasks;
        records_.tasks[0]->association = records_.contacts[0]->RecordKey();
        const QString folder = qEnvironmentVariable("KV_SHOTS");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            shots_ = QDir(folder);
            keepShots_ = true;
        }
        // Twenty calls, with numbers ending 10 to 29, fill the call history.
        for (int i = 0; i < 20; ++i)
            histories_.AddCall("+7 (495) 123-45-" + std::to_string(10 + i), W(kLongName) + W(", рабочий"));
    }

    void dialogFitsAndShowsItsTexts_data() {
        // A single column: the row name, which picks the factory.
        QTest::addColumn<QString>("name");
        Add("contact editor", [] {
            ContactEditorContext context;
            // The extra field names are the same three that the long contact's additions use.
            context.additionFieldNames = {W("Должность"), "ICQ", W("Ассистент")};
            auto dlg = std::make_unique<TRecordsPropertiesDialog>(context);
            dlg->SetDraft(LongContact(), {W("Сотрудники\\Отдел продаж\\Региональные представители"), W("Друзья")}, true);
            Subject s;
            auto* raw = dlg.get();
            // One state per page of the editor's tab control, entered by making that page current.
            for (int tab = 0; tab < raw->PageControl->count(); ++tab)
                s.states.push_back({QString("tab %1").arg(tab), [raw, tab] { raw->PageControl->setCurrentIndex(tab); }});
            s.window = std::move(dlg);
            return s;
        });
        Add("memo editor", [] {
            auto dlg = std::make_unique<TStickWindowEditDlg>();
            dlg->MemoRecordGroupCombo->addItem(QString::fromUtf8("Протоколы совещаний"));
            dlg->MemoNameEdit->setText(QString::fromUtf8("Протокол совещания по вопросам регионального развития"));
            dlg->ValueMemo->SetText(LongContact().comment);
            return Subject{std::move(dlg), {}};
        });
        Add("task editor", [this] {
            auto dlg = std::make_unique<TAddEditRemindDialog>(host_.desktop);
            dlg->FillGroups({W("Звонки"), W("Дом")}, W("Звонки"));
            auto* raw = dlg.get();
            Subject s{std::move(dlg), {}};
            // Each repeat kind is entered through SetKind, followed by the program action and then
            // the sound option, all on the same dialog.
            for (int kind : {int(kDaily), int(kOnce), int(kWeekDays), int(kMonthDays), int(kYearDays), 3})
                s.states.push_back({QString("kind %1").arg(kind), [raw, kind] { raw->SetKind(kind); }});
            s.states.push_back({"program", [raw] { raw->ActionTypeCombo->setCurrentIndex(kRunProgram); }});
            s.states.push_back({"sound", [raw] {
                                    raw->SetSoundHistory({"/usr/share/sounds/alsa/Front_Center.wav",
                                                          W("/home/user/Музыка/напоминание.wav")});
                                    raw->SoundCheck->setChecked(true);
                                }});
            return s;
        });
        Add("entry dialog", [] {
            auto dlg = std::make_unique<TAddEditDialog>();
            dlg->SetValue(W("+7 (495) 123-45-67 доб. 1234"));
            dlg->SetDescription(W("рабочий, приёмная генерального директора"));
            return Subject{std::move(dlg), {}};
        });
        Add("date dialog", [] {
            auto dlg = std::make_unique<TAddEditDateDialog>(nullptr);
            dlg->SetDate(EncodeDate(1985, 6, 10));
            dlg->SetDescription(W("день рождения"));
            dlg->SetRemindMode(2);
            dlg->SetDaysBefore(7);
            return Subject{std::move(dlg), {}};
        });
        Add("field name", [] { return Subject{std::make_unique<TAddEditAdditionFieldsDialog>(), {}}; });
        Add("strings choice", [] {
            auto dlg = std::make_unique<TSelectMultipleStringsDialog>();
            dlg->SetStrings({W("Должность"), "ICQ", W("Ассистент руководителя регионального представительства")}, true);
            return Subject{std::move(dlg), {}};
        });
        Add("week days", [] {
            using K = TWeekDaysSetDialog::Kind;
            // Seven week days, all set. The month and year pickers below get 31 days and 12
            // months, none set.
            return Subject{std::make_unique<TWeekDaysSetDialog>(K::Week, std::vector<bool>(7, true), QColor(Qt::white)), {}};
        });
        Add("month days", [] {
            using K = TWeekDaysSetDialog::Kind;
            return Subject{std::make_unique<TWeekDaysSetDialog>(K::Month, std::vector<bool>(31, false), QColor(Qt::white)), {}};
        });
        Add("year days", [] {
            using K = TWeekDaysSetDialog::Kind;
            return Subject{std::make_unique<TWeekDaysSetDialog>(K::Year, std::vector<bool>(12, false), QColor(Qt::white)), {}};
        });
        Add("reminder", [this] {
            auto popup = std::make_unique<TDisplayRemindDialog>(popupHost_);
            // The first task's text, lengthened by two more sentences, is queued for the pop-up.
            popup->Enqueue(records_.tasks[0]->actiontext + W(". Подготовить сводку по всем филиалам и отправить её "
                                                             "в региональное представительство до конца недели."),
                           5, *records_.tasks[0], true, Now());
            return Subject{std::move(popup), {}};
        });
        Add("picture choice", [this] {
            // The picture list is held by the fixture and filled from the image strip. Every
            // picture from 0 to the last is offered.
            pictures_ = std::make_unique<TImageList>(16, 16, "RECORDSIMAGELISTSMALL");
            LoadImageStrip(*pictures_);
            return Subject{std::make_unique<TSelectImageForm>(*pictures_, 0, pictures_->Count() - 1, QColor(Qt::white)), {}};
        });
        Add("options list", [] {
            auto dlg = std::make_unique<TOptionsTreeDialogForm>();
            dlg->AddRadioSection(W("Контакты, найденные в обоих файлах"),
                                 {W("Добавить новые"), W("Обновить существующие"), W("Добавить и обновить")}, "100");
            dlg->AddCheckSection(W("Дополнительно"), {W("Сохранять резервную копию перед синхронизацией")}, "1");
            return Subject{std::move(dlg), {}};
        });
        Add("link rule", [] { return Subject{std::make_unique<THightlightersItemForm>(), {}}; });
        Add("link rules", [] { return Subject{std::make_unique<THightlightersListForm>(), {}}; });
        Add("sync options", [] { return Subject{std::make_unique<TSyncOptionsDialog>(), {}}; });

        Add("group picker", [] { return Subject{std::make_unique<TSelectTreeNodeDialog>(), {}}; });
        Add("about box", [this] { return Subject{std::make_unique<TAboutBox>(host_.desktop), {}}; });
        // The callback returns false for any text.
        Add("password", [] { return Subject{std::make_unique<TPasswordDlg>([](const QString&) { return false; }), {}}; });
        Add("options", [] {
            auto dlg = std::make_unique<TApplicationPropertiesDialog>();
            OptionValues values;
            values.settings.AdditionFields = {W("Должность"), "ICQ", W("Ассистент")};
            dlg->Load(values);
            auto* raw = dlg.get();
            Subject s{std::move(dlg), {}};
            // One state per page, shown through ShowPage, from 0 to kPageCount - 1.
            for (int page = 0; page < TApplicationPropertiesDialog::kPageCount; ++page)
                s.states.push_back({QString("page %1").arg(page), [raw, page] { raw->ShowPage(page); }});
            return s;
        });
        Add("search", [this] {
            FilterDialogContext context;
            context.lists = {&records_.contacts, &records_.memos, &records_.tasks};
            history_ = {W("региональн"), W("Константинопольская")};
            // history_ is a fixture member, so the pointer stays good after the factory returns.
            context.history = &history_;
            auto dlg = std::make_unique<TFilterDialog>(context);
            dlg->Mode = fmAllData;
            auto* raw = dlg.get();
            Subject s{std::move(dlg), {}};
            // A single unnamed state types a search text and runs the search, so the results list
            // is measured with rows in it.
            s.states.push_back({"", [raw] {
                                    raw->SearchText->setEditText(QString::fromUtf8("региональн"));
                                    raw->Search();
                                }});
            return s;
        });
        Add("nearest dates", [this] {
            auto form = std::make_unique<TNearestDatesForm>(host_, nullptr, true);
            form->ContactsList = &records_.contacts;
            // The events are filled from the twelve contacts before the window is shown. Each
            // state then switches to the day, week or month view.
            form->FillEvents();
            auto* raw = form.get();
            Subject s{std::move(form), {}};
            for (DatesView view : {DatesView::Day, DatesView::Week, DatesView::Month})
                s.states.push_back({QString("view %1").arg(int(view)), [raw, view] { raw->SetViewMode(view); }});
            return s;
        });
        Add("missed tasks", [this] {
            auto form = std::make_unique<TLostTasksForm>(host_);
            std::vector<TReminderRecord*> tasks;
            for (std::size_t i = 0; i < records_.tasks.Count(); ++i) tasks.push_back(records_.tasks[i]);
            form->AddTasks(tasks, nullptr);
            return Subject{std::move(form), {}};
        });
        Add("call history", [this] {
            auto form = std::make_unique<THistoryForm>(host_.desktop, HistoryMode::Calls);
            // Filled with the twenty calls added in initTestCase.
            form->FillHistory(histories_.calls);
            return Subject{std::move(form), {}};
        });
        Add("clipboard history", [this] {
            auto form = std::make_unique<THistoryForm>(host_.desktop, HistoryMode::Clipboard);
            form->FillClipboard({{Now(), W("Российская Федерация, 119019, г. Москва, Краснопресненская набережная")},
                                 {Now() - 1, "aleksandra@example-corporation.ru"}});
            return Subject{std::move(form), {}};
        });
        Add("manual dial", [] {
            auto dlg = std::make_unique<TManualDialDialog>();
            // Two numbers fill the number list, so its pop-up has rows to check.
            dlg->NumberComboBox->addItems({"+7 (495) 123-45-67 доб. 1234", "84951234567"});
            return Subject{std::move(dlg), {}};
        });
        Add("call progress", [] {
            DialOptions options;
            options.UseSystemDialer = kDialLine;
            // Each call to the factory gives a simulated line with an empty script.
            const LineDeviceFactory line = [] { return std::make_unique<SimulatedLine>(SimulatedLine::Script{}); };
            auto form = std::make_unique<TTapiStatusForm>(options, "84951234567", nullptr, line);
            // The scheduler drops every callback, so nothing the form schedules runs while it is
            // measured.
            form->SetScheduler([](int, std::function<void()>) {});
            form->SetLabels(W(kLongName), W("+7 (495) 123-45-67 доб. 1234"), W("рабочий, приёмная генерального директора"));
            return Subject{std::move(form), {}};
        });
        Add("export wizard", [] {
            auto form = std::make_unique<TExportWizardForm>(nullptr, StringList{W("Должность"), "ICQ", W("Ассистент")});
            auto* raw = form.get();
            Subject s{std::move(form), {}};
            // The first state leaves the wizard as it opens. Each later state clicks Next once, so
            // page 3 is reached after two clicks.
            s.states.push_back({"page 1", [] {}});
            s.states.push_back({"page 2", [raw] { raw->NextBtn->click(); }});
            s.states.push_back({"page 3", [raw] { raw->NextBtn->click(); }});
            return s;
        });
        Add("export choice", [] {
            return Subject{std::make_unique<TExportTuneupForm>(nullptr, QColor(Qt::white), 0xffff, 0x7), {}};
        });
        Add("import choice", [] {
            return Subject{std::make_unique<TImportTumeupForm>(nullptr, QColor(Qt::white), 0xff), {}};
        });
        Add("text import", [this] {
            auto form = std::make_unique<TImportTextFrm>();
            std::string bytes = W("Фамилия Имя Отчество\tТелефон\tАдрес электронной почты\tДолжность\r\n");
            for (int i = 0; i < 8; ++i)
                bytes += W(kLongName) + "\t+7 (495) 123-45-67\taleksandra@example-corporation.ru\t" +
                         W("заместитель директора") + "\r\n";
            // A tab-separated file with a header and eight rows, named in Cyrillic, is written
            // into the temporary folder with its bytes unchanged and given to the form by name.
            const std::filesystem::path file = dir_ / "контакты отдела продаж.txt";
            std::ofstream(file, std::ios::binary) << bytes;
            form->SetFileName(file);
            return Subject{std::move(form), {}};
        });
    }

    void dialogFitsAndShowsItsTexts() {
        QFETCH(QString, name);
        // A fresh window for this row, built by its factory.
        Subject s = subjects_.at(name)();
        QVERIFY(s.window);
        // A window with no states is looked at once, as it opens.
        if (s.states.empty()) s.states.push_back({"", [] {}});
        QStringList faults;
        s.window->show();
        // States are entered in order on the same window. After each one, layout and pop-up faults
        // are gathered with the state's name in front.
        for (auto& [state, enter] : s.states) {
            enter();
            QString shot = name + (state.isEmpty() ? "" : " " + state);
            // The shot name has its spaces turned into underscores for use as a file name.
            Look(s.window.get(), shot.replace(' ', '_'));
            for (const QString& fault : LayoutFaults(s.window.get()))
                faults << (state.isEmpty() ? fault : state + ": " + fault);
            const auto keep = [this](QWidget* popup, const QString& shotName) { KeepPopup(popup, shotName); };
            for (const QString& fault : PopupFaults(s.window.get(), keep, shot))
                faults << (state.isEmpty() ? fault : state + ": " + fault);
        }
        s.window->close();
        // Repeated messages are kept once before all of them are reported in a single failure.
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable("\n" + faults.join("\n")));
    }
};

QTEST_MAIN(TestDialogLayouts)
#include "test_dialog_layouts.moc"
