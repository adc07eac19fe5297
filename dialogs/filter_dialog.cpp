/*
 * Implements the record search window. Edits to a text box run SearchFilterRecords over the
 * context's lists after a pause, and a report list shows the found records through
 * FilterResultModel. The Mode set before showing picks the columns, headers and caption, and
 * whether several contacts can be selected. SortState is applied after every search and on header
 * clicks. A context menu and shortcuts act on the selection (go to or view one record, print or
 * export the list, mail selected contacts), and the search history is loaded from the context at
 * construction and written back on destruction.
 */
#include "dialogs/filter_dialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "core/mail_message.h"
#include "core/records.h"
#include "core/regexpr.h"
#include "core/reminder.h"
#include "core/search_matcher.h"
#include "dialogs/excel_list_export.h"
#include "dialogs/select_strings_dialog.h"
#include "kv_strings.h"
#include "ui/image_strips.h"
#include "ui/list_print.h"
#include "ui/msgbox.h"
#include "ui/qstr.h"

namespace kv {

namespace {

// The first search runs this many milliseconds after the window is shown. Later edits wait
// kSilenceBeforeSearch instead, so a search runs only after 600 ms without typing.
constexpr int kFirstSearchDelay = 100;
constexpr int kSilenceBeforeSearch = 600;

// The colours of the record lists' display styles.
QColor StyleColor(uint16_t style) {
    // Only the low byte picks the colour, and data() reads the high byte as a font effect. Styles
    // 1 to 3 are red, green and blue; any other value uses the palette's button text colour.
    switch (style & 0xFF) {
        case 1: return QColor(255, 0, 0);
        case 2: return QColor(0, 128, 0);
        case 3: return QColor(0, 0, 255);
        default: return QApplication::palette().color(QPalette::ButtonText);
    }
}

// A report list with the main window's grid lines, drawn over the rows so a
// selected row keeps its own painting.
class ResultListView : public QTreeView {
public:
    using QTreeView::QTreeView;
    // Set from the context in showEvent.
    bool gridLines = false;

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The row is drawn first, so the grid lines go on top of its painting.
        QTreeView::drawRow(painter, option, index);
        if (!gridLines) return;
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        const QRect r = option.rect;
        // Draws a line along the bottom of the row, then one at the right edge of each column, at
        // the column's viewport position plus its width minus one.
        painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        for (int c = 0; c < header()->count(); ++c) {
            const int x = header()->sectionViewportPosition(c) + header()->sectionSize(c) - 1;
            painter->drawLine(x, r.top(), x, r.bottom());
        }
        painter->restore();
    }
};

// Used when the context gives no printer chooser of its own.
bool AskPrinter(QPrinter& printer, QWidget* owner) {
    QPrintDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

// Indexed by mode and then by column, with rows in the same order as kCaptions: contacts, memos,
// tasks, all data.
const Str kHeaders[4][3] = {{Str::FltrColName, Str::FltrColGroup, Str::FltrColGroup},
                            {Str::FltrColMemo, Str::FltrColGroup, Str::FltrColGroup},
                            {Str::FltrColTask, Str::FltrColAction, Str::FltrColGroup},
                            {Str::FltrColRecord, Str::FltrColGroup, Str::FltrColType}};

const Str kCaptions[4] = {Str::FltrCaptionContacts, Str::FltrCaptionMemos, Str::FltrCaptionTasks,
                          Str::FltrCaptionAll};

}  // namespace

// ------------------------------------------------------------ the model

void FilterResultModel::SetMode(int mode) {
    beginResetModel();
    // A mode outside fmContacts..fmAllData falls back to fmContacts, so mode_ can always index
    // kHeaders and kCaptions. The rows are dropped because their columns belong to the old mode.
    mode_ = mode >= fmContacts && mode <= fmAllData ? mode : fmContacts;
    rows_.clear();
    endResetModel();
}

void FilterResultModel::SetImages(const TImageList* contacts, const TImageList* memos, const TImageList* tasks) {
    // The image lists aren't owned. A null list gives rows of that kind no icon.
    images_[0] = contacts;
    images_[1] = memos;
    images_[2] = tasks;
}

void FilterResultModel::SetRows(std::vector<FoundRecord> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

TAbstractRecord* FilterResultModel::Record(int row) const {
    // Rows out of range, such as the -1 of an invalid index, give null.
    return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(row)].record : nullptr;
}

void FilterResultModel::Sort(const FilterSortState& state) {
    // A negative effective column means no sorting, so the rows stay in place without a model
    // reset.
    if (state.EffectiveColumn(FilterColumnCount(mode_)) < 0) return;
    beginResetModel();
    SortFilterRows(mode_, state, rows_);
    endResetModel();
}

int FilterResultModel::rowCount(const QModelIndex& parent) const {
    // Keeps the model a flat table: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FilterResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FilterColumnCount(mode_);
}

QIcon FilterResultModel::Picture(const FoundRecord& row) const {
    switch (row.kind) {
        case FoundKind::Contact: {
            // A contact's icon index is checked against the size of the list. Memos take icon 0,
            // and tasks take the state index their record gives.
            const int index = static_cast<const TAddressRecord*>(row.record)->icon;
            return images_[0] && index >= 0 && index < images_[0]->Count() ? images_[0]->Icon(index) : QIcon();
        }
        case FoundKind::Memo: return images_[1] ? images_[1]->Icon(0) : QIcon();
        case FoundKind::Task:
            return images_[2] ? images_[2]->Icon(static_cast<const TReminderRecord*>(row.record)->GetStateImageIndex())
                              : QIcon();
    }
    return {};
}

QVariant FilterResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    const FoundRecord& row = rows_[static_cast<size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole: return ToQ(FilterCellText(mode_, row, index.column()));
        case Qt::DecorationRole: return index.column() == 0 ? QVariant(Picture(row)) : QVariant();
        case Qt::ForegroundRole:
            // A low byte of 0 gives no foreground, so the view's own text colour applies.
            return (row.record->display_style & 0xFF) == 0 ? QVariant() : QVariant(StyleColor(row.record->display_style));
        case Qt::FontRole: {
            // A high byte of 1 underlines and 2 strikes out, each on a copy of font_; any other
            // value leaves the view's font.
            const int effect = row.record->display_style >> 8;
            if (effect != 1 && effect != 2) return {};
            QFont f = font_;
            f.setUnderline(effect == 1);
            f.setStrikeOut(effect == 2);
            return f;
        }
        case Qt::ToolTipRole: return PlainToolTip(ToQ(row.record->GetHintText()));
        default: return {};
    }
}

QVariant FilterResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Gives horizontal display texts only, and section is checked against columnCount before
    // kHeaders is read.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return ToQ(LoadStr(kHeaders[mode_][section]));
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ------------------------------------------------------------ the window

TFilterDialog::TFilterDialog(FilterDialogContext context, QWidget* parent)
    : TZTDialog(parent), context_(std::move(context)), model_(new FilterResultModel(this)) {
    setObjectName("TFilterDialog");
    // The icons for the three record kinds come from the context.
    model_->SetImages(context_.contactImages, context_.memoImages, context_.taskImages);

    Label1 = new QLabel(this);
    SearchText = new QComboBox(this);
    SearchText->setObjectName("SearchText");
    SearchText->setEditable(true);
    // Typed text is never added as an entry and no completer replaces it, so the items are only
    // the history loaded below.
    SearchText->setInsertPolicy(QComboBox::NoInsert);
    SearchText->setCompleter(nullptr);
    Label1->setBuddy(SearchText);
    SearchLabel = new QLabel(this);
    CountLabel = new QLabel(this);
    CountLabel->setObjectName("CountLabel");
    CountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Created as ResultListView but kept through the base pointer; showEvent casts back to set
    // gridLines.
    auto* list = new ResultListView(this);
    SearchResultListView = list;
    SearchResultListView->setObjectName("SearchResultListView");
    SearchResultListView->setModel(model_);
    SearchResultListView->setRootIsDecorated(false);
    SearchResultListView->setItemsExpandable(false);
    SearchResultListView->setUniformRowHeights(true);
    SearchResultListView->setAllColumnsShowFocus(true);
    SearchResultListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Single selection is the default; showEvent widens it for contacts when the context allows
    // MAPI.
    SearchResultListView->setSelectionMode(QAbstractItemView::SingleSelection);
    SearchResultListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SearchResultListView->setContextMenuPolicy(Qt::CustomContextMenu);
    SearchResultListView->header()->setSectionsClickable(true);
    SearchResultListView->header()->setStretchLastSection(false);
    SearchLabel->setBuddy(SearchResultListView);
    OkBtn = new QPushButton(this);
    OkBtn->setObjectName("OkBtn");
    CancelBtn = new QPushButton(this);
    CancelBtn->setObjectName("CancelBtn");
    WaitSilentTimer = new QTimer(this);
    WaitSilentTimer->setObjectName("WaitSilentTimer");
    // The timer is not started here; showEvent starts it.
    WaitSilentTimer->setInterval(kFirstSearchDelay);

    auto* labels = new QHBoxLayout;
    labels->addWidget(SearchLabel);
    labels->addStretch();
    labels->addWidget(CountLabel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(SearchText);
    layout->addLayout(labels);
    layout->addWidget(SearchResultListView, 1);
    layout->addLayout(buttons);
    resize(520, 400);

    PopupMenu = new QMenu(this);
    // Each action is added to the dialog with WidgetWithChildrenShortcut, so its shortcut works
    // anywhere in this window even while the menu is closed. A null key string gives no shortcut.
    auto action = [this](const char* name, const char* keys) {
        auto* a = new QAction(this);
        a->setObjectName(name);
        if (keys) a->setShortcut(QKeySequence(QString::fromLatin1(keys)));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    GotoSelectedItem = action("GotoSelectedItem", nullptr);
    ViewSelectedItem = action("ViewSelectedItem", "Ctrl+Q");
    PrintSearchResultItem = action("PrintSearchResultItem", "Ctrl+P");
    SendSearchResultItem = action("SendSearchResultItem", "Ctrl+E");
    CreateMailListItem = action("CreateMailListItem", "Ctrl+M");
    PopupMenu->addAction(GotoSelectedItem);
    PopupMenu->addSeparator();
    PopupMenu->addAction(ViewSelectedItem);
    PopupMenu->addSeparator();
    PopupMenu->addAction(PrintSearchResultItem);
    PopupMenu->addAction(SendSearchResultItem);
    // Kept so the separator can be hidden together with the mail command.
    MailListSeparatorItem = PopupMenu->addSeparator();
    PopupMenu->addAction(CreateMailListItem);

    // Goes through OK, so OK's enabled state (exactly one record selected) decides; otherwise it
    // beeps.
    connect(GotoSelectedItem, &QAction::triggered, this, [this] {
        if (OkBtn->isEnabled()) OkBtn->click();
        else QApplication::beep();
    });
    connect(ViewSelectedItem, &QAction::triggered, this, &TFilterDialog::ViewSelected);
    connect(PrintSearchResultItem, &QAction::triggered, this, &TFilterDialog::PrintList);
    connect(SendSearchResultItem, &QAction::triggered, this, &TFilterDialog::SendToExcel);
    connect(CreateMailListItem, &QAction::triggered, this, &TFilterDialog::CreateMailList);
    // The menu's states are refreshed just before it opens.
    connect(SearchResultListView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        UpdateMenu();
        PopupMenu->popup(SearchResultListView->viewport()->mapToGlobal(pos));
    });

    connect(SearchText, &QComboBox::editTextChanged, this, &TFilterDialog::SearchTextChanged);
    connect(WaitSilentTimer, &QTimer::timeout, this, &TFilterDialog::WaitSilentTimerTimer);
    connect(OkBtn, &QPushButton::clicked, this, &TFilterDialog::TryAccept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // A change in selection redoes the count, the OK state and the menu states.
    connect(SearchResultListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFilterDialog::UpdateControls);
    connect(SearchResultListView->header(), &QHeaderView::sectionClicked, this, &TFilterDialog::ColumnClick);
    connect(SearchResultListView, &QAbstractItemView::doubleClicked, this, [this] {
        // Alt with a double-click views the record instead of going to it.
        if (QApplication::queryKeyboardModifiers() & Qt::AltModifier) {
            ViewSelected();
            return;
        }
        // As OK: one record, or nothing happens.
        TryAccept();
    });
    // Both the combo box and its inner line edit are watched, since key presses reach the edit;
    // eventFilter handles Enter for them and for the list.
    SearchText->installEventFilter(this);
    if (SearchText->lineEdit()) SearchText->lineEdit()->installEventFilter(this);
    SearchResultListView->installEventFilter(this);

    if (context_.history) {
        QStringList items;
        for (const std::string& s : *context_.history) items << ToQ(s);
        // Blocked so that filling the history doesn't emit editTextChanged and start a search; the
        // edit text is then cleared so the box starts empty.
        const QSignalBlocker block(SearchText);
        SearchText->addItems(items);
        SearchText->setEditText(QString());
    }
    Loaded();
}

TFilterDialog::~TFilterDialog() {
    // Stopped first so no search can run while the window goes away.
    WaitSilentTimer->stop();
    // The box's entries and the text left in it go to UpdateFilterHistory, and its result replaces
    // the context's history.
    if (context_.history) {
        StringList items;
        for (int i = 0; i < SearchText->count(); ++i) items.push_back(FromQ(SearchText->itemText(i)));
        *context_.history = UpdateFilterHistory(items, FromQ(SearchText->currentText()));
    }
}

// The window caption depends on the mode and is set in showEvent instead.
void TFilterDialog::ApplyLanguage() {
    Label1->setText(ToQ(LoadStr(Str::FltrSearchLabel)));
    SearchLabel->setText(ToQ(LoadStr(Str::FltrResultsLabel)));
    OkBtn->setText(ToQ(LoadStr(Str::FltrGotoBtn)));
    CancelBtn->setText(ToQ(LoadStr(Str::FltrCloseBtn)));
    GotoSelectedItem->setText(ToQ(LoadStr(Str::FltrGotoItem)));
    ViewSelectedItem->setText(ToQ(LoadStr(Str::FltrViewItem)));
    PrintSearchResultItem->setText(ToQ(LoadStr(Str::FltrPrintItem)));
    SendSearchResultItem->setText(ToQ(LoadStr(Str::FltrExcelItem)));
    CreateMailListItem->setText(ToQ(LoadStr(Str::FltrMailItem)));
}

void TFilterDialog::showEvent(QShowEvent* e) {
    TZTDialog::showEvent(e);
    // A show that comes from the system, such as a restore, changes nothing; the setup below runs
    // only for shows the program makes.
    if (e->spontaneous()) return;
    // Mode is read here rather than in the constructor, so the caller can set it between creation
    // and show; SetMode also clears any old rows.
    model_->SetMode(Mode);
    QPalette pal = SearchResultListView->palette();
    pal.setColor(QPalette::Base, context_.listColor);
    SearchResultListView->setPalette(pal);
    QPalette boxPal = SearchText->palette();
    boxPal.setColor(QPalette::Base, context_.listColor);
    SearchText->setPalette(boxPal);
    // A default QFont in the context means the list keeps its own font.
    if (context_.listFont != QFont()) SearchResultListView->setFont(context_.listFont);
    // The model takes the font only after it is final, so underline and strike-out build on it.
    model_->SetBaseFont(SearchResultListView->font());
    static_cast<ResultListView*>(SearchResultListView)->gridLines = context_.gridLines;
    // Several rows can be selected only for contacts with MAPI; UpdateMenu shows the mail command
    // only in that mode.
    SearchResultListView->setSelectionMode(Mode == fmContacts && context_.useMapi
                                               ? QAbstractItemView::ExtendedSelection
                                               : QAbstractItemView::SingleSelection);
    setWindowTitle(ToQ(LoadStr(kCaptions[model_->Mode()])));
    UpdateControls();
    // Columns are sized from the list's current width.
    LayOutColumns();
    // The short delay starts the first search, which runs with whatever text the box holds, 100 ms
    // after showing.
    WaitSilentTimer->setInterval(kFirstSearchDelay);
    WaitSilentTimer->start();
}

void TFilterDialog::LayOutColumns() {
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Leaves room for a vertical scroll bar and 5 pixels, never below 0. For example, a 500-pixel
    // list with a 17-pixel bar passes 478 to FilterColumnWidths.
    const int w = std::max(0, SearchResultListView->width() - scrollBar - 5);
    const std::vector<int> widths = FilterColumnWidths(Mode, w);
    for (int c = 0; c < static_cast<int>(widths.size()); ++c)
        SearchResultListView->header()->resizeSection(c, widths[static_cast<size_t>(c)]);
    // The sort indicator follows SortState and is hidden when there is no effective column for
    // this column count.
    const int column = SortState().EffectiveColumn(model_->columnCount());
    SearchResultListView->header()->setSortIndicatorShown(column >= 0);
    if (column >= 0)
        SearchResultListView->header()->setSortIndicator(
            column, SortState().ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TFilterDialog::SearchTextChanged() {
    // Each edit restarts the wait at the longer interval, so typing keeps pushing the search back.
    WaitSilentTimer->stop();
    WaitSilentTimer->setInterval(kSilenceBeforeSearch);
    WaitSilentTimer->start();
}

void TFilterDialog::WaitSilentTimerTimer() {
    // Stopped before searching, so one pause gives one search until the next edit starts the timer
    // again.
    WaitSilentTimer->stop();
    Search();
    SearchResultListView->viewport()->update();
}

void TFilterDialog::Search() {
    const std::string query = FromQ(SearchText->currentText());
    std::vector<FoundRecord> rows;
    std::string failure;
    // A query that is no valid expression finds nothing; the box tells why,
    // and the next query searches again.
    try {
        rows = SearchFilterRecords(Mode, context_.lists, query, context_.searchInAllFields,
                                   SearchMatcherFor(context_.regExpSearch));
    } catch (const ERegExpr& e) {
        rows.clear();
        failure = e.what();
    }
    // Sorted before it reaches the model, so the new rows appear in the current order after a
    // single reset.
    SortFilterRows(Mode, SortState(), rows);
    model_->SetRows(std::move(rows));
    UpdateControls();
    // The first row becomes current and selected, so Enter or OK can go to it right away.
    if (model_->rowCount() > 0) {
        const QModelIndex first = model_->index(0, 0);
        SearchResultListView->selectionModel()->setCurrentIndex(
            first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // The error appears after the empty result is already in place.
    if (!failure.empty()) ShowError(this, failure);
}

void TFilterDialog::UpdateControls() {
    // The count text is built from the query and the number of rows.
    CountLabel->setText(ToQ(FilterCountText(FromQ(SearchText->currentText()), model_->rowCount())));
    // OK needs exactly one selected record.
    OkBtn->setEnabled(SelectedRecord() != nullptr);
    UpdateMenu();
    SearchResultListView->viewport()->update();
}

void TFilterDialog::UpdateMenu() {
    const std::vector<const TAbstractRecord*> selected = SelectedRecords();
    const bool one = selected.size() == 1;
    GotoSelectedItem->setEnabled(one);
    // Viewing also needs a browse handler to be set.
    ViewSelectedItem->setEnabled(one && OnBrowseRecFunc);
    PrintSearchResultItem->setEnabled(model_->rowCount() > 0);
    SendSearchResultItem->setEnabled(model_->rowCount() > 0);
    // The mail command and its separator are shown only in multiple-selection mode with something
    // selected.
    const bool multi = SearchResultListView->selectionMode() == QAbstractItemView::ExtendedSelection;
    MailListSeparatorItem->setVisible(multi && !selected.empty());
    CreateMailListItem->setVisible(multi && !selected.empty());
    // mailable becomes true when any selected contact has an e-mail address; the command is
    // enabled only if, in addition, a sender is set.
    bool mailable = false;
    for (const TAbstractRecord* r : selected)
        if (const auto* c = dynamic_cast<const TAddressRecord*>(r); c && !c->emails.empty()) mailable = true;
    // Without a way to send mail the command stays in the menu, disabled.
    CreateMailListItem->setEnabled(multi && mailable && SendMailToList);
}

std::vector<const TAbstractRecord*> TFilterDialog::SelectedRecords() const {
    // Rows are sorted into list order, not selection order, and each maps to its record; rows
    // without a record are skipped.
    QModelIndexList rows = SearchResultListView->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<const TAbstractRecord*> out;
    for (const QModelIndex& i : rows)
        if (const TAbstractRecord* r = model_->Record(i.row())) out.push_back(r);
    return out;
}

TAbstractRecord* TFilterDialog::SelectedRecord() const {
    const QModelIndexList rows = SearchResultListView->selectionModel()->selectedRows();
    // Null unless exactly one row is selected, so with several contacts selected, OK and Go to
    // stay closed.
    return rows.size() == 1 ? model_->Record(rows.front().row()) : nullptr;
}

void TFilterDialog::TryAccept() {
    // Without a single record nothing happens.
    if (SelectedRecord()) done(QDialog::Accepted);
}

void TFilterDialog::ViewSelected() {
    TAbstractRecord* record = SelectedRecord();
    // Beeps when no single record is selected or no browse handler is set.
    if (!record || !OnBrowseRecFunc) {
        QApplication::beep();
        return;
    }
    OnBrowseRecFunc(*this, *record);
}

void TFilterDialog::ColumnClick(int column) {
    // The selection and the current row are remembered by record pointer, since sorting moves the
    // rows.
    const std::vector<const TAbstractRecord*> selected = SelectedRecords();
    const TAbstractRecord* current = model_->Record(SearchResultListView->currentIndex().row());
    // SortState takes the click, and the model re-sorts with the new state.
    SortState().Click(column);
    model_->Sort(SortState());
    // The same records stay selected in their new places.
    QItemSelection selection;
    for (int row = 0; row < model_->rowCount(); ++row)
        if (std::find(selected.begin(), selected.end(), model_->Record(row)) != selected.end())
            selection.select(model_->index(row, 0), model_->index(row, model_->columnCount() - 1));
    SearchResultListView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // The current record is found again and made current without changing the selection, then
    // scrolled into view.
    for (int row = 0; row < model_->rowCount(); ++row)
        if (current && model_->Record(row) == current) {
            SearchResultListView->selectionModel()->setCurrentIndex(model_->index(row, 0),
                                                                    QItemSelectionModel::NoUpdate);
            SearchResultListView->scrollTo(model_->index(row, 0));
        }
    // Redraws the sort indicator for the new state.
    LayOutColumns();
    UpdateControls();
}

bool TFilterDialog::eventFilter(QObject* watched, QEvent* e) {
    // Only key presses are handled here; every other event goes to the base class.
    if (e->type() != QEvent::KeyPress) return TZTDialog::eventFilter(watched, e);
    const int key = static_cast<QKeyEvent*>(e)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // In the list, Enter goes to the selected record as OK does, and other keys pass on.
    if (watched == SearchResultListView) {
        if (!enter) return false;
        TryAccept();
        return true;
    }
    if (!enter) return false;
    // Enter runs a pending search at once and moves on to the results.
    if (WaitSilentTimer->isActive()) {
        WaitSilentTimer->stop();
        Search();
    }
    // Focus moves to the results even when no search was pending.
    SearchResultListView->setFocus(Qt::OtherFocusReason);
    UpdateControls();
    // Returning true keeps the Enter from going any further.
    return true;
}

void TFilterDialog::PrintList() {
    QPrinter printer;
    // The context's printer chooser is used when set, otherwise the print dialog; if it's refused,
    // nothing is printed.
    if (!(context_.choosePrinter ? context_.choosePrinter : AskPrinter)(printer, this)) return;
    try {
        TListViewPrint print(model_, SearchResultListView->font());
        // The page title quotes the query text.
        PrepareStandardListPrint(print, LoadStr(Str::FltrPrintTitle) + " \"" + FromQ(SearchText->currentText()) + "\"",
                                 model_->rowCount());
        print.SetPrinter(&printer);
        print.Print();
    } catch (const std::exception& e) {
        ShowError(this, std::string(e.what()));
    }
}

void TFilterDialog::SendToExcel() {
    std::filesystem::path written;
    // When there is no desktop or the export fails, ReportExcelHandOff gets whatever path was
    // written along with the failure text.
    if (!context_.desktop ||
        !ExportListViewToExcel(*context_.desktop, *model_, windowTitle(), false, nullptr, &written))
        ReportExcelHandOff(this, written, LoadStr(Str::FltrExportFailed));
}

bool TFilterDialog::CollectMailRecipients(StringList& list) {
    // Recipients come from each selected contact. None gives false, one is taken without asking,
    // and for several, the result of SelectMultipleStrings decides.
    list.clear();
    for (const TAbstractRecord* record : SelectedRecords())
        if (const auto* contact = dynamic_cast<const TAddressRecord*>(record))
            AddContactMailRecipients(*contact, context_.showNickNameInMailTo, list);
    if (list.empty()) return false;
    if (list.size() == 1) return true;
    return SelectMultipleStrings(this, ToQ(LoadStr(Str::FltrMailChoose)), list, true);
}

void TFilterDialog::CreateMailList() {
    StringList recipients;
    // Nothing happens without a sender or recipients. A false return from the sender shows an
    // error.
    if (!SendMailToList || !CollectMailRecipients(recipients)) return;
    if (!SendMailToList(recipients)) ShowError(this, LoadStr(Str::FltrMailFailed));
}

}  // namespace kv
