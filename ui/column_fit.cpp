#include "ui/column_fit.h"

#include <QAbstractItemDelegate>
#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <algorithm>

#include "core/format.h"
#include "core/text1251.h"

namespace kv {

namespace {
// Rows measured spread evenly over the list stand for the rest: a list of a
// million rows must not be measured whole, and the first few hundred of a
// sorted list are much alike.
constexpr int kRowsSpread = 200;
// Rows in sight and rows just changed are measured too, so many at most.
constexpr int kRowsMore = 200;
}  // namespace

ColumnFitter::ColumnFitter(QTreeView* view)
    : QObject(view), view_(view), viewport_(view->viewport()), headerViewport_(view->header()->viewport()) {
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &ColumnFitter::Fit);
    QHeaderView* header = view_->header();
    header->setStretchLastSection(false);
    // A caption gives way before any value, and shows that it does.
    header->setTextElideMode(Qt::ElideRight);
    view_->installEventFilter(this);
    viewport_->installEventFilter(this);
    headerViewport_->installEventFilter(this);

    connect(header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (applying_ || !dragging_) return;
        SyncColumnCount();
        if (section < 0 || section >= static_cast<int>(hand_.size())) return;
        hand_[static_cast<size_t>(section)] = std::max(size, 1);
        draggedByHand_ = true;
    });
    // A double click on a column's edge hands the column back to the fit.
    connect(header, &QHeaderView::sectionHandleDoubleClicked, this, [this](int section) {
        SyncColumnCount();
        if (section >= 0 && section < static_cast<int>(hand_.size())) hand_[static_cast<size_t>(section)] = 0;
        Schedule(true);
    });
    connect(header, &QHeaderView::sectionCountChanged, this, [this] { Schedule(true); });

    if (QAbstractItemModel* model = view_->model()) {
        const auto all = [this] {
            changedRows_.clear();
            Schedule(true);
        };
        connect(model, &QAbstractItemModel::modelReset, this, all);
        connect(model, &QAbstractItemModel::layoutChanged, this, all);
        connect(model, &QAbstractItemModel::rowsRemoved, this, all);
        connect(model, &QAbstractItemModel::columnsInserted, this, all);
        connect(model, &QAbstractItemModel::columnsRemoved, this, all);
        connect(model, &QAbstractItemModel::headerDataChanged, this, all);
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
            if (!parent.isValid()) NoteRows(first, last);
            Schedule(true);
        });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                    if (!topLeft.parent().isValid()) NoteRows(topLeft.row(), bottomRight.row());
                    Schedule(true);
                });
    }
    Schedule(true);
}

void ColumnFitter::NoteRows(int first, int last) {
    // A change of many rows is as good as a new list: the spread sample
    // covers it.
    if (last - first + 1 + static_cast<int>(changedRows_.size()) > kRowsMore) {
        changedRows_.clear();
        return;
    }
    for (int row = first; row <= last; ++row) changedRows_.push_back(row);
}

void ColumnFitter::SyncColumnCount() {
    const size_t count = static_cast<size_t>(std::max(view_->header()->count(), 0));
    // Widths read before the columns exist wait for them.
    if (hand_.size() < count) hand_.resize(count, 0);
}

std::string ColumnFitter::WidthsText() const {
    const int count = view_->header()->count();
    std::string text;
    bool any = false;
    for (int i = 0; i < count; ++i) {
        const int width = i < static_cast<int>(hand_.size()) ? hand_[static_cast<size_t>(i)] : 0;
        if (width > 0) {
            text += IntToStr(width);
            any = true;
        }
        text += '|';
    }
    return any ? text : std::string();
}

void ColumnFitter::SetWidthsText(const std::string& text) {
    if (text.empty()) return;
    std::vector<int> widths;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('|', start);
        if (end == std::string::npos) end = text.size();
        int width = 0;
        widths.push_back(TryStrToInt(Trim(std::string_view(text).substr(start, end - start)), width) && width > 0
                             ? width
                             : 0);
        start = end + 1;
    }
    hand_ = widths;
    SyncColumnCount();
    Schedule(false);
}

bool ColumnFitter::SizedByHand(int column) const {
    return column >= 0 && column < static_cast<int>(hand_.size()) && hand_[static_cast<size_t>(column)] > 0;
}

void ColumnFitter::FitAll() {
    std::fill(hand_.begin(), hand_.end(), 0);
    changedRows_.clear();
    measure_ = true;
    FitNow();
}

void ColumnFitter::FitNow() {
    timer_.stop();
    Fit();
}

void ColumnFitter::Schedule(bool contentsChanged) {
    if (contentsChanged) measure_ = true;
    if (!timer_.isActive()) timer_.start();
}

bool ColumnFitter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == view_) {
        if (type == QEvent::FontChange || type == QEvent::StyleChange) Schedule(true);
        else if (type == QEvent::Show && waitingForShow_) Schedule(false);
    } else if (watched == viewport_) {
        if (type == QEvent::Resize) Schedule(false);
    } else if (watched == headerViewport_) {
        // Widths change by hand only while a button is held on the header;
        // the others fit once the drag is over.
        if (type == QEvent::MouseButtonPress) {
            dragging_ = true;
        } else if (type == QEvent::MouseButtonRelease) {
            dragging_ = false;
            if (draggedByHand_ || fitAfterDrag_) Schedule(false);
            fitAfterDrag_ = false;
            if (draggedByHand_) {
                draggedByHand_ = false;
                emit sizedByHand();
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

std::vector<ColumnNeed> ColumnFitter::Measure() {
    const QHeaderView* header = view_->header();
    const QAbstractItemModel* model = view_->model();
    const int columns = header->count();
    std::vector<ColumnNeed> needs(static_cast<size_t>(columns));
    const QModelIndex root = view_->rootIndex();
    const int count = model ? model->rowCount(root) : 0;

    std::vector<int> rows;
    const int spread = std::min(count, kRowsSpread);
    for (int r = 0; r < spread; ++r) rows.push_back(spread < 2 ? r : int(qint64(r) * (count - 1) / (spread - 1)));
    if (count > 0) {
        const QModelIndex top = view_->indexAt(QPoint(0, 0));
        const int first = top.isValid() ? top.row() : 0;
        for (int r = first; r < count && r < first + kRowsMore; ++r) {
            rows.push_back(r);
            if (view_->visualRect(model->index(r, 0, root)).top() > view_->viewport()->height()) break;
        }
    }
    for (int r : changedRows_)
        if (r < count) rows.push_back(r);
    changedRows_.clear();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());

    // The options the view paints its cells with.
    QStyleOptionViewItem option;
    option.initFrom(view_);
    option.state &= ~QStyle::State_MouseOver;
    option.font = view_->font();
    option.widget = view_;
    const int icon = view_->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view_);
    option.decorationSize = view_->iconSize().isValid() ? view_->iconSize() : QSize(icon, icon);
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.decorationAlignment = Qt::AlignCenter;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.textElideMode = view_->textElideMode();

    for (int c = 0; c < columns; ++c) {
        if (header->isSectionHidden(c)) continue;
        int values = 0;
        const int indent = view_->rootIsDecorated() && c == view_->treePosition() ? view_->indentation() : 0;
        for (int r : rows) {
            const QModelIndex index = model->index(r, c, root);
            if (QAbstractItemDelegate* delegate = view_->itemDelegateForIndex(index))
                values = std::max(values, delegate->sizeHint(option, index).width() + indent);
        }
        ColumnNeed& need = needs[static_cast<size_t>(c)];
        need.values = std::clamp(values, header->minimumSectionSize(), header->maximumSectionSize());
        need.caption = std::clamp(header->sectionSizeHint(c), header->minimumSectionSize(), header->maximumSectionSize());
        // The list cuts a value short with "…" rather than breaking it: a
        // column gives way down to the narrowest a user could drag it to,
        // and no further.
        need.word = need.least = header->minimumSectionSize();
    }
    return needs;
}

void ColumnFitter::MeasureIfNeeded() {
    if (measure_ || static_cast<int>(needs_.size()) != view_->header()->count()) {
        needs_ = Measure();
        measure_ = false;
    }
}

int ColumnFitter::ContentsWidth() {
    SyncColumnCount();
    MeasureIfNeeded();
    const QHeaderView* header = view_->header();
    int total = 0;
    for (int c = 0; c < header->count(); ++c)
        if (!header->isSectionHidden(c))
            total += hand_[static_cast<size_t>(c)] > 0
                         ? hand_[static_cast<size_t>(c)]
                         : std::max(needs_[static_cast<size_t>(c)].values, needs_[static_cast<size_t>(c)].caption);
    return total;
}

void ColumnFitter::Fit() {
    // Only a shown list has a width to share; a hidden one fits when shown.
    if (!view_->isVisible()) {
        waitingForShow_ = true;
        return;
    }
    waitingForShow_ = false;
    // A column being dragged is the user's until the button is let go.
    if (dragging_) {
        fitAfterDrag_ = true;
        return;
    }
    SyncColumnCount();
    QHeaderView* header = view_->header();
    const int columns = header->count();
    MeasureIfNeeded();
    // A column sized by hand takes its width first; what is left may be
    // too little for the others' minimums, and then the list scrolls.
    int room = view_->viewport()->width();
    std::vector<int> autoColumns;
    std::vector<ColumnNeed> needs;
    int lastShown = -1;
    for (int v = 0; v < columns; ++v) {
        const int c = header->logicalIndex(v);
        if (c < 0 || header->isSectionHidden(c)) continue;
        lastShown = c;
        const int hand = hand_[static_cast<size_t>(c)];
        if (hand > 0) {
            room -= std::clamp(hand, header->minimumSectionSize(), header->maximumSectionSize());
            continue;
        }
        autoColumns.push_back(c);
        needs.push_back(needs_[static_cast<size_t>(c)]);
    }
    const bool stretchLast = !autoColumns.empty() && autoColumns.back() == lastShown;
    const std::vector<int> widths = ShareColumnRoom(needs, room, stretchLast ? SpareRoom::ToLast : SpareRoom::Left);
    applying_ = true;
    for (int c = 0; c < columns; ++c)
        if (hand_[static_cast<size_t>(c)] > 0) header->resizeSection(c, hand_[static_cast<size_t>(c)]);
    for (size_t i = 0; i < autoColumns.size(); ++i) header->resizeSection(autoColumns[i], widths[i]);
    applying_ = false;
}

}  // namespace kv
