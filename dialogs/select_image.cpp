/*
 * Shows a range of pictures from an image list as a grid in a pop-up and returns the number of the
 * one the user picks. Each list item stores its picture number in Qt::UserRole, so selection is
 * looked up by number, not by row. PictureDelegate draws every cell at a size fixed from the image
 * list: a solid background, with a red frame when the cell is selected. The form's event filter
 * watches the list and its viewport, turning a left-button release or Return, Enter or Space into
 * a choice and Escape or any other button into a cancel. SelectImage builds the form, places it,
 * preselects the current number and runs it modally.
 */
#include "dialogs/select_image.h"

#include <QKeyEvent>
#include <algorithm>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "kv_strings.h"
#include "ui/image_strips.h"
#include "ui/qstr.h"

namespace kv {

namespace {

// Width in pixels of the frame round each picture, on every side; a 16x16 picture gets a 22x22
// cell.
constexpr int kCellMargin = 3;
// Most columns the grid is sized for; fewer pictures give a narrower window.
constexpr int kColumns = 8;

// A red frame round the selected picture, the list colour elsewhere.
class PictureDelegate : public QStyledItemDelegate {
public:
    PictureDelegate(QColor background, QObject* parent) : QStyledItemDelegate(parent), background_(background) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect r = option.rect;
        // Fills the whole cell with red when selected. The inner fill below then covers all but a
        // kCellMargin border, which is what leaves the red frame.
        painter->fillRect(r, (option.state & QStyle::State_Selected) ? QColor(Qt::red) : background_);
        painter->fillRect(r.adjusted(kCellMargin, kCellMargin, -kCellMargin, -kCellMargin), background_);
        const QPixmap pixmap = index.data(Qt::DecorationRole).value<QIcon>().pixmap(iconSize_);
        // Centres the pixmap, which may come back smaller than iconSize_. For example, a 12x12
        // pixmap in a 22x22 cell is drawn 5 pixels in from each side.
        const QPoint at(r.x() + (r.width() - pixmap.width()) / 2, r.y() + (r.height() - pixmap.height()) / 2);
        painter->drawPixmap(at, pixmap);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return cell_; }
    // Must run before the view lays out, because sizeHint returns cell_ for every item.
    void SetSizes(QSize icon) {
        iconSize_ = icon;
        cell_ = icon + QSize(2 * kCellMargin, 2 * kCellMargin);
    }

private:
    QColor background_;
    QSize iconSize_, cell_;
};

}  // namespace

TSelectImageForm::TSelectImageForm(const TImageList& images, int first, int last, QColor color)
    : TZTDialog(nullptr, Qt::Popup) {
    setObjectName("TSelectImageForm");
    IconsListView = new QListWidget(this);
    IconsListView->setObjectName("IconsListView");
    IconsListView->setViewMode(QListView::IconMode);
    IconsListView->setMovement(QListView::Static);
    IconsListView->setResizeMode(QListView::Adjust);
    IconsListView->setWrapping(true);
    IconsListView->setSpacing(0);
    IconsListView->setSelectionMode(QAbstractItemView::SingleSelection);
    const QSize icon(images.Width(), images.Height());
    const QSize cell = icon + QSize(2 * kCellMargin, 2 * kCellMargin);
    auto* delegate = new PictureDelegate(color, IconsListView);
    delegate->SetSizes(icon);
    IconsListView->setItemDelegate(delegate);
    IconsListView->setGridSize(cell);
    IconsListView->setIconSize(icon);
    QPalette pal = IconsListView->palette();
    pal.setColor(QPalette::Base, color);
    IconsListView->setPalette(pal);
    // Numbers first..last inclusive. When last < first no item is added.
    for (int i = first; i <= last; ++i) {
        auto* item = new QListWidgetItem(QString::number(i), IconsListView);
        item->setIcon(images.Icon(i));
        // The picture number, read back by SetIndex and SelectedIndex. Rows start at 0 while
        // numbers start at first.
        item->setData(Qt::UserRole, i);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(IconsListView);
    // Kept at least 1 so that columns is never 0 in the division below. For first 0 and last 19:
    // count 20, columns 8, rows 3.
    const int count = last >= first ? last - first + 1 : 1;
    const int columns = std::min(kColumns, count);
    const int rows = (count + columns - 1) / columns;
    const int frame = 2 * IconsListView->frameWidth() + 4;
    // The height shows at most six rows; more rows scroll.
    resize(columns * cell.width() + frame + 16, std::min(rows, 6) * cell.height() + frame);
    // The viewport receives the mouse releases, and the list itself receives the keys.
    IconsListView->viewport()->installEventFilter(this);
    IconsListView->installEventFilter(this);
    connect(IconsListView, &QListWidget::itemDoubleClicked, this, &TSelectImageForm::Choose);
    Loaded();
}

void TSelectImageForm::ApplyLanguage() {
    setWindowTitle(ToQ(LoadStr(Str::EdSelImageCaption)));
    IconsListView->setToolTip(ToQ(LoadStr(Str::EdSelImageHint)));
}

void TSelectImageForm::SetIndex(int index) {
    IconsListView->clearSelection();
    // Matches by stored number, not by row. For first 5 and index 7, row 2 is made current.
    for (int i = 0; i < IconsListView->count(); ++i)
        if (IconsListView->item(i)->data(Qt::UserRole).toInt() == index) {
            IconsListView->setCurrentRow(i);
            IconsListView->scrollToItem(IconsListView->item(i));
            return;
        }
    // An index outside first..last leaves no current row and no selection.
    IconsListView->setCurrentRow(-1);
}

int TSelectImageForm::SelectedIndex() const {
    const auto selected = IconsListView->selectedItems();
    return selected.isEmpty() ? -1 : selected.first()->data(Qt::UserRole).toInt();
}

void TSelectImageForm::PlaceAt(QPoint pos) {
    // A zero in either coordinate leaves the window where it is.
    if (pos.x() == 0 || pos.y() == 0) return;
    const QSize frame = frameGeometry().size() - size();
    // Moves the window up and left by its own size plus the frame decoration, so its outer
    // bottom-right corner lands on pos.
    move(pos.x() - width() - frame.width(), pos.y() - height() - frame.height());
}

void TSelectImageForm::Choose() {
    // Ignored when nothing is selected, so the pop-up stays open.
    if (SelectedIndex() >= 0) accept();
}

bool TSelectImageForm::eventFilter(QObject* watched, QEvent* event) {
    // The view has already selected the item on the press, so Choose sees the clicked picture. Any
    // other button cancels.
    if (event->type() == QEvent::MouseButtonRelease && watched == IconsListView->viewport()) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            Choose();
        else
            reject();
        // Returns false so the view still processes the release itself.
        return false;
    }
    if (event->type() == QEvent::KeyPress && watched == IconsListView) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Space:
                Choose();
                // These keys are consumed so the list does not act on them as well.
                return true;
            case Qt::Key_Escape:
                reject();
                return true;
            default:
                break;
        }
    }
    return TZTDialog::eventFilter(watched, event);
}

bool SelectImage(int& index, const TImageList& images, int last, QPoint pos, QColor color, int first) {
    TSelectImageForm form(images, first, last, color);
    form.PlaceAt(pos);
    form.SetIndex(index);
    if (form.exec() != QDialog::Accepted) return false;
    const int chosen = form.SelectedIndex();
    // An accepted form with no selection still counts as a cancel, leaving index unchanged.
    if (chosen < 0) return false;
    index = chosen;
    return true;
}

}  // namespace kv
