/*
 * The view shows a RecordListModel as a flat QTreeView that selects whole rows and repaints on
 * lookChanged. Header clicks sort, or with Ctrl or Alt fit every column. RecordLists owns the
 * three models and views and fills them: Collect picks a list's records that pass the quick filter
 * and a predicate, the model takes them, and FinishFill puts back a wanted record and updates the
 * status. A depth counter held by FillGuard marks tree changes, so nested fills raise no selection
 * signal. Each page caches its selected records until rows or the selection change; removal and
 * restyling use that cache and restore the current row and selection by record identity.
 */
#include "app/record_lists.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "core/format.h"
#include "core/record_search.h"
#include "core/records.h"
#include "core/reminder.h"
#include "core/search_matcher.h"
#include "core/text1251.h"
#include "core/utils.h"
#include "kv_strings.h"
#include "ui/qstr.h"
#include "ui/ui_utils.h"

namespace kv {

// --- the view ------------------------------------------------------------------

RecordListView::RecordListView(RecordListModel* model, QWidget* parent)
    : QTreeView(parent), model_(model), fitter_(nullptr) {
    setModel(model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    SetColumnWidthLimits();
    // The model's lookChanged needs only a repaint of the visible viewport, with no pass over
    // indexes.
    connect(model, &RecordListModel::lookChanged, this, [this] { viewport()->update(); });
    fitter_ = new ColumnFitter(this);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(true);
    // Column 0 ascending matches the model's initial sort state (column 0, not descending), so the
    // indicator is right before any click.
    header()->setSortIndicator(0, Qt::AscendingOrder);
    // sectionClicked carries no modifiers; the click that caused it does.
    header()->viewport()->installEventFilter(this);
    // Ctrl or Alt on a header click fits the columns instead of sorting; the modifiers are the
    // ones eventFilter recorded from that click.
    connect(header(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (clickModifiers_ & (Qt::ControlModifier | Qt::AltModifier)) {
            fitter_->FitAll();
            emit columnsFitted();
            return;
        }
        model_->ColumnClick(section);
        // The indicator is read back from the model after ColumnClick, so a click on the sort
        // column shows the reversed direction.
        header()->setSortIndicator(model_->SortColumn(),
                                   model_->SortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
        // Sorting moves rows; this keeps the current record in sight.
        if (currentIndex().isValid()) scrollTo(currentIndex());
    });
}

bool RecordListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == header()->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease))
        clickModifiers_ = static_cast<QMouseEvent*>(event)->modifiers();
    return QTreeView::eventFilter(watched, event);
}

void RecordListView::SetColumnWidthLimits() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Without any screen a width of 1920 is assumed.
    const int screenWidth = screen ? screen->geometry().width() : 1920;
    header()->setMinimumSectionSize(30);
    // A column may be at most the screen's width less two scroll bars, e.g. 1920 - 2 * 16 = 1888
    // pixels.
    header()->setMaximumSectionSize(screenWidth - 2 * style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    header()->setStretchLastSection(false);
}

void RecordListView::SetGridLines(bool on) {
    // An unchanged setting costs no repaint.
    if (on == gridLines_) return;
    gridLines_ = on;
    viewport()->update();
}

void RecordListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QTreeView::drawRow(painter, option, index);
    if (!gridLines_) return;
    // The grid is drawn over the row after the default painting, so it stays visible on selected
    // rows.
    DrawRowGrid(*painter, option, *this);
}

// --- the lists -------------------------------------------------------------------

// TreeChangeInProgress for the length of a fill.  Nested fills (a tree change
// that fills all contacts) keep it on until the outermost one ends.
struct RecordLists::FillGuard {
    // The destructor also runs when a fill throws (a bad filter expression from Collect), so the
    // depth always returns to its value before the fill.
    explicit FillGuard(RecordLists& l) : lists(l) { ++lists.treeChangeDepth_; }
    ~FillGuard() { --lists.treeChangeDepth_; }
    RecordLists& lists;
};

RecordLists::RecordLists(QWidget* parentWidget)
    : QObject(parentWidget),
      contactModel_(new ContactListModel(this)),
      memoModel_(new MemoListModel(this)),
      taskModel_(new TaskListModel(this)) {
    // views_ and selection_ are indexed by the position of each model in this array.
    RecordListModel* models[3] = {contactModel_, memoModel_, taskModel_};
    for (int page = 0; page < 3; ++page) {
        auto* view = new RecordListView(models[page], parentWidget);
        views_[page] = view;
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, page] {
            // The cache is dropped on every selection change; the signal is held back while a fill
            // or tree change is running.
            selection_[page].known = false;
            if (!TreeChangeInProgress()) emit listSelectionChanged(page);
        });
        // Rows that go, come or move change which records the selected rows
        // hold, with or without a selection signal.
        const auto forget = [this, page] { selection_[page].known = false; };
        RecordListModel* model = models[page];
        // Each of these signals, before and after, changes which record a selected row holds, so
        // the cached records are dropped.
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, forget);
        connect(model, &QAbstractItemModel::modelReset, this, forget);
        connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, forget);
        connect(model, &QAbstractItemModel::layoutChanged, this, forget);
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget);
        connect(model, &QAbstractItemModel::rowsRemoved, this, forget);
        connect(model, &QAbstractItemModel::rowsInserted, this, forget);
        connect(model, &QAbstractItemModel::rowsMoved, this, forget);
        // The page is added so the receiver knows which list's widths to store.
        connect(view, &RecordListView::columnsFitted, this, [this, page] { emit columnWidthsChanged(page); });
    }
    connect(views_[lpMemos], &QAbstractItemView::doubleClicked, this, [this] {
        // doubleClicked carries no modifiers, so Alt is read from the keyboard when the signal
        // arrives.
        MemoDoubleClicked(QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier);
    });
    // Alt on a contact runs the configured dial, mail or web action instead.
    connect(views_[lpContacts], &QAbstractItemView::doubleClicked, this, [this] {
        // With Alt held nothing happens here; the edit is asked for only on a plain double click.
        if (!(QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier)) emit editRequested(lpContacts);
    });
}

void RecordLists::SetTwoColorMode(bool on, const QColor& color1) {
    for (RecordListView* v : views_) v->ListModel()->SetTwoColorMode(on, color1);
}

void RecordLists::SetGridLines(bool on) {
    for (RecordListView* v : views_) v->SetGridLines(on);
}

void RecordLists::SetHintsEnabled(bool on) {
    for (RecordListView* v : views_) v->ListModel()->SetHintsEnabled(on);
}

namespace {
// IsSubPath for one group against a node's path, without splitting either
// into components: equal, or (with subgroups) the path and a backslash lead
// the group.
bool InGroup(std::string_view group, std::string_view path, bool subgroups) {
    // Examples: with subgroups, group "A\B" is in path "A" (longer, same prefix, then a
    // backslash), while "AB" is not; an empty path takes every group.
    if (group == path) return true;
    if (!subgroups) return false;
    if (path.empty()) return true;
    return group.size() > path.size() && group.substr(0, path.size()) == path && group[path.size()] == '\\';
}
}  // namespace

// Without a QuickFilterText callback there is no filter; a filter of only blanks counts as none
// after Trim.
std::string RecordLists::FilterText() const { return QuickFilterText ? Trim(QuickFilterText()) : std::string(); }

template <class List, class Pred>
std::vector<TAbstractRecord*> RecordLists::Collect(const List* list, bool quickFilter, Pred&& pred) const {
    std::vector<TAbstractRecord*> rows;
    // A list that is not loaded fills the model with no rows.
    if (!list) return rows;
    const std::string filter = quickFilter ? FilterText() : std::string();
    // Without a filter every record is tried in list order against the predicate alone.
    if (filter.empty()) {
        rows.reserve(list->Count());
        for (size_t i = 0; i < list->Count(); ++i)
            if (pred(*(*list)[i])) rows.push_back((*list)[i]);
        return rows;
    }
    // The whole list is searched on every core, in list order.  A bad
    // expression in the filter raises ERegExpr there, once, before any
    // record is tried and before the list changes; the caller reports it.
    for (size_t i : FindMatchingRecords(*list, filter, SearchInAllFields, SearchMatcherFor(UseRegExpSearch)))
        if (pred(*(*list)[i])) rows.push_back((*list)[i]);
    return rows;
}

void RecordLists::FinishFill(int page, bool useSelectAfterFill) {
    // SelectAfterFill is taken and cleared by every fill, even one that does not use it, so an old
    // request never reaches a later fill.
    const TAbstractRecord* wanted = SelectAfterFill;
    SelectAfterFill = nullptr;
    if (useSelectAfterFill && wanted) {
        const int row = views_[page]->ListModel()->RowOf(wanted);
        // A wanted record that this fill did not list leaves the selection as the reset left it.
        if (row >= 0) SelectRecord(page, wanted);
    }
    // Called from ShowNode a fill runs at depth 2, under ShowNode's own guard, and emits nothing
    // below; called directly it runs at depth 1 and does.
    UpdateStatusCounts();
    // A refill outside a tree change (a record command) changed what is
    // selected: the detail pane follows as after any selection change.
    if (treeChangeDepth_ == 1) emit listSelectionChanged(page);
}

void RecordLists::FillContactsAll() {
    FillGuard guard(*this);
    contactModel_->SetRecords(Collect(lists_.contacts, true, [](const TAddressRecord&) { return true; }));
    FinishFill(lpContacts, false);
}

void RecordLists::FillContactsByGroup(const std::string& path) {
    FillGuard guard(*this);
    contactModel_->SetRecords(Collect(lists_.contacts, true, [&](const TAddressRecord& r) {
        return InGroup(r.group, path, ShowSubgroups);
    }));
    // Only the group fills honour SelectAfterFill.
    FinishFill(lpContacts, true);
}

void RecordLists::FillContactsByLetter(const std::string& letter) {
    FillGuard guard(*this);
    // The letter page skips the quick filter and keeps the contacts whose r.fio gives this letter
    // under the AllLettersInAlphabet setting.
    contactModel_->SetRecords(
        Collect(lists_.contacts, false, [&](const TAddressRecord& r) {
            return GetAlphabetLetter(r.fio, AllLettersInAlphabet) == letter;
        }));
    FinishFill(lpContacts, false);
}

void RecordLists::FillMemosAll() {
    FillGuard guard(*this);
    memoModel_->SetRecords(Collect(lists_.memos, true, [](const TMemosRecord&) { return true; }));
    FinishFill(lpMemos, false);
}

void RecordLists::FillMemosByGroup(const std::string& path) {
    FillGuard guard(*this);
    memoModel_->SetRecords(
        Collect(lists_.memos, true, [&](const TMemosRecord& r) { return InGroup(r.group, path, ShowSubgroups); }));
    FinishFill(lpMemos, true);
}

void RecordLists::FillTasksAll() {
    FillGuard guard(*this);
    taskModel_->SetRecords(Collect(lists_.tasks, true, [](const TReminderRecord&) { return true; }));
    FinishFill(lpTasks, false);
}

void RecordLists::FillTasksByGroup(const std::string& path) {
    FillGuard guard(*this);
    taskModel_->SetRecords(Collect(lists_.tasks, true,
                                   [&](const TReminderRecord& r) { return InGroup(r.group, path, ShowSubgroups); }));
    FinishFill(lpTasks, true);
}

void RecordLists::ShowNode(int image, const std::string& path) {
    // NodeChanging is told only when a node was shown before and the image or path differs;
    // showing the same node again skips it.
    if (shownImage_ >= 0 && (image != shownImage_ || path != shownPath_) && NodeChanging) NodeChanging(image);
    shownImage_ = image;
    shownPath_ = path;
    // Every contact node shows the contacts page; memo and task nodes set their own page.
    int page = lpContacts;
    {
        FillGuard guard(*this);
        switch (image) {
            case tiContactsRoot:
            case tiAlphabetRoot: FillContactsAll(); break;
            case tiContactGroup: FillContactsByGroup(path); break;
            case tiLetter: FillContactsByLetter(path); break;
            case tiMemoGroup: FillMemosByGroup(path); page = lpMemos; break;
            // The memo columns fit the list's width too, once its page is
            // shown (a hidden list has no width to fit).
            case tiMemosRoot: FillMemosAll(); page = lpMemos; break;
            case tiTaskGroup: FillTasksByGroup(path); page = lpTasks; break;
            case tiTasksRoot: FillTasksAll(); page = lpTasks; break;
            // An unknown image changes no list, page or signal, though it is now the shown node.
            default: return;
        }
        // The page changes under the guard, so selection signals raised while switching stay
        // quiet.
        SetCurrentPage(page);
    }
    // nodeShown comes only after the guard has ended, with the lists filled and the page set.
    emit nodeShown(page);
}

void RecordLists::SetCurrentPage(int page) {
    // A page outside 0 to 2 is ignored.
    if (page < 0 || page > 2) return;
    const bool changed = page != page_;
    page_ = page;
    // The counts are refreshed even when the page stays, because a fill may have changed them.
    UpdateStatusCounts();
    if (changed) emit pageChanged(page);
}

const std::vector<TAbstractRecord*>& RecordLists::SelectedRecords(int page) const {
    // Without a view the shared empty vector is returned.
    if (!View(page)) return noRecords_;
    SelectionCache& cache = selection_[page];
    // The selection is read only when first asked for after a change; the returned reference holds
    // until the next read replaces the cache.
    if (!cache.known) {
        cache.records = ReadSelection(page);
        cache.known = true;
    }
    return cache.records;
}

std::vector<TAbstractRecord*> RecordLists::ReadSelection(int page) const {
    // Read from the selection's ranges: asking the selection model for its
    // selected rows tests each row against every range, which is quadratic
    // in a selection of scattered rows.
    const QItemSelectionModel* selection = views_[page]->selectionModel();
    const RecordListModel* model = views_[page]->ListModel();
    const int lastColumn = model->columnCount() - 1;
    std::vector<int> rows;
    for (const QItemSelectionRange& range : selection->selection()) {
        if (range.model() != model || range.parent().isValid()) continue;
        // The lists select whole rows; a range over part of a row counts
        // only where the row is selected whole.
        const bool wholeRows = range.left() <= 0 && range.right() >= lastColumn;
        // A range of rows 2 to 4 that spans every column adds 2, 3 and 4 without asking the
        // selection model about each row.
        for (int row = range.top(); row <= range.bottom(); ++row)
            if (wholeRows || selection->isRowSelected(row, QModelIndex())) rows.push_back(row);
    }
    // Ranges may come unordered and overlap: ranges 5-7 and 2-3 give 5,6,7,2,3, sorted to
    // 2,3,5,6,7; unique drops rows listed twice.
    if (!std::is_sorted(rows.begin(), rows.end())) std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<TAbstractRecord*> out;
    out.reserve(rows.size());
    for (int row : rows)
        if (TAbstractRecord* r = model->Record(row)) out.push_back(r);
    return out;
}

namespace {
// Where removing the records that are `gone` one at a time, from the last
// row up, leaves the current row: a removed current row gives way to the row
// above it, else to the row below.
template <class Gone>
const TAbstractRecord* NearestKept(const std::vector<TAbstractRecord*>& rows, int current, Gone&& gone) {
    // Without a valid current row there is no place to keep.
    if (current < 0 || current >= static_cast<int>(rows.size())) return nullptr;
    // The current row itself is tried first, then the rows above it, then those below: in A B C D
    // with C current, removing B and C gives A; removing A, B and C gives D.
    for (int row = current; row >= 0; --row)
        if (!gone(rows[static_cast<size_t>(row)])) return rows[static_cast<size_t>(row)];
    for (size_t row = static_cast<size_t>(current) + 1; row < rows.size(); ++row)
        if (!gone(rows[row])) return rows[row];
    return nullptr;
}
}  // namespace

void RecordLists::RemoveRecords(int page, const RecordSet& gone) {
    RecordListView* view = View(page);
    // An empty set changes nothing and raises no signal.
    if (!view || gone.Empty()) return;
    RecordListModel* model = view->ListModel();
    const QModelIndex current = view->currentIndex();
    // The next current record and the kept selection are found from the rows as they are, before
    // the model drops them.
    const TAbstractRecord* next =
        NearestKept(model->Records(), current.row(), [&gone](const TAbstractRecord* r) { return gone.Contains(r); });
    std::vector<TAbstractRecord*> keptSelected;
    for (TAbstractRecord* r : SelectedRecords(page))
        if (!gone.Contains(r)) keptSelected.push_back(r);

    // After this single reset the view's current index and selection no longer hold, so both are
    // set again below by record.
    model->RemoveRecords(gone);

    // Only the current index moves (NoUpdate), in the column it had or column 0.
    if (next)
        view->selectionModel()->setCurrentIndex(model->index(model->RowOf(next), std::max(current.column(), 0)),
                                                QItemSelectionModel::NoUpdate);
    if (!keptSelected.empty()) {
        const RecordSet keep(keptSelected);
        std::vector<int> rows;
        // Rows are scanned in ascending order, as SelectRows needs, with one set lookup per row.
        for (int row = 0; row < model->rowCount(); ++row)
            if (keep.Contains(model->Record(row))) rows.push_back(row);
        SelectRows(page, rows);
    }
    // One selection signal follows the whole removal, unless a tree change is in progress.
    if (!TreeChangeInProgress()) emit listSelectionChanged(page);
}

void RecordLists::KeepPlace(int page, const std::vector<TAbstractRecord*>& before, int current) {
    RecordListView* view = View(page);
    if (!view) return;
    RecordListModel* model = view->ListModel();
    // before is the row order from before a refill and current the row that was current then; the
    // nearest of those records still listed becomes current.
    const RecordSet listed(model->Records());
    const TAbstractRecord* next =
        NearestKept(before, current, [&listed](const TAbstractRecord* r) { return !listed.Contains(r); });
    const int row = next ? model->RowOf(next) : -1;
    // When none of those records is listed the view is left as it is.
    if (row < 0) return;
    const QModelIndex index = model->index(row, 0);
    // Only the current row moves; the selection is left alone.
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    view->scrollTo(index);
}

// Adds the rows (ascending) to the selection in one step, runs of
// neighbours as one range each: one signal, however many rows.  The ranges
// span every column already: the Rows flag would have the selection model
// widen each by merging it into all the others.
void RecordLists::SelectRows(int page, const std::vector<int>& rows) {
    const RecordListModel* model = views_[page]->ListModel();
    const int lastColumn = model->columnCount() - 1;
    QItemSelection selection;
    for (size_t i = 0; i < rows.size();) {
        size_t end = i + 1;
        while (end < rows.size() && rows[end] == rows[end - 1] + 1) ++end;
        selection.select(model->index(rows[i], 0), model->index(rows[end - 1], lastColumn));
        i = end;
    }
    // One select call gives the view one selectionChanged for every range.
    views_[page]->selectionModel()->select(selection, QItemSelectionModel::Select);
}

TAbstractRecord* RecordLists::FocusedRecord(int page) const {
    const RecordListView* view = View(page);
    return view ? view->ListModel()->Record(view->currentIndex().row()) : nullptr;
}

void RecordLists::SelectRecord(int page, const TAbstractRecord* record) {
    RecordListView* view = View(page);
    if (!view) return;
    // A record that is not listed leaves the view unchanged.
    const int row = view->ListModel()->RowOf(record);
    if (row < 0) return;
    const QModelIndex index = view->ListModel()->index(row, 0);
    // The record's row becomes the only selected row and the current one.
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(index);
}

void RecordLists::ClearListSelection(int page) {
    if (RecordListView* view = View(page)) view->selectionModel()->clearSelection();
}

void RecordLists::SelectFirstItemIfNone(int page) {
    RecordListView* view = View(page);
    // An existing selection or an empty list leaves things as they are.
    if (!view || view->selectionModel()->hasSelection() || view->ListModel()->rowCount() == 0) return;
    // The view makes a row current as it takes the focus; that row it is.
    const QModelIndex current = view->currentIndex();
    // The row the view already made current is selected, else the first row.
    const QModelIndex first = view->ListModel()->index(current.isValid() ? current.row() : 0, 0);
    view->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool RecordLists::ChangeDrawStyle(int tag) {
    // A copy is taken, so the loop below does not walk the cache.
    const std::vector<TAbstractRecord*> selected = SelectedRecords(page_);
    if (selected.empty()) {
        QApplication::beep();
        return false;
    }
    // The identifier and the modification time stay: a colour is no edit.
    for (TAbstractRecord* r : selected) r->display_style = ApplyStyleAction(r->display_style, tag);
    // Every row of the current page is repainted, not just the restyled ones.
    views_[page_]->ListModel()->RecordsChanged();
    emit dataModified();
    return true;
}

QString RecordLists::FilterStatusText() const {
    // Only a set filter gives status text; otherwise the text is empty.
    return FilterText().empty() ? QString() : ToQ(LoadStr(Str::ListFilterOn));
}

QString RecordLists::CountStatusText() const {
    // A list that is not loaded counts as 0 records.
    const size_t totals[3] = {lists_.contacts ? lists_.contacts->Count() : 0, lists_.memos ? lists_.memos->Count() : 0,
                              lists_.tasks ? lists_.tasks->Count() : 0};
    const Str texts[3] = {Str::ListContactsCount, Str::ListMemosCount, Str::ListTasksCount};
    // The current page's text is formatted with the rows listed and the records in its list.
    return ToQ(Format(LoadStr(texts[page_]), {views_[page_]->ListModel()->rowCount(), totals[page_]}));
}

void RecordLists::UpdateStatusCounts() { emit statusChanged(FilterStatusText(), CountStatusText()); }

void RecordLists::MemoDoubleClicked(bool altDown) {
    if (!altDown) {
        emit editRequested(lpMemos);
        return;
    }
    // The memo page lists only memo records, which this cast relies on.
    const auto* memo = static_cast<const TMemosRecord*>(FocusedRecord(lpMemos));
    if (!memo) return;
    // MCtrlDblAction 1 copies the memo's name and 2 its text; any other value does nothing.
    if (MCtrlDblAction == 1)
        QGuiApplication::clipboard()->setText(ToQ(memo->name));
    else if (MCtrlDblAction == 2)
        QGuiApplication::clipboard()->setText(ToQ(memo->text));
}

void RecordListView::startDrag(Qt::DropActions) {
    // Without a selection no drag starts.
    if (!selectionModel()->hasSelection()) return;
    auto* drag = new QDrag(this);
    // The drag data names the view by its "tag" property, e.g. tag 2 gives "list:2".
    drag->setMimeData(NewViewDragData(QStringLiteral("list:%1").arg(property("tag").toInt())));
    // The drag offers only a move.
    drag->exec(Qt::MoveAction);
}

}  // namespace kv
