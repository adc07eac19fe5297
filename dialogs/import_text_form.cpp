/*
 * Imports a delimited text file as contacts through a preview dialog. The file's bytes are
 * converted to cp1251 text on loading. On first show a deferred BuildPreview splits them with the
 * chosen delimiter into rows held by TImportPreviewModel. Grid column 0 shows each row's source
 * line, and columns 1 to n show its values, headed by the kind assigned to that column. Clicking a
 * value header opens a menu that reassigns the kind, and AdditionField also asks for a field name.
 * After OK, ImportRecords passes the previewed rows and Options to ImportDelimitedRows;
 * ImportTextFile runs this whole sequence.
 */
#include "dialogs/import_text_form.h"

#include <QComboBox>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "core/format.h"
#include "exchange/import_input.h"
#include "kv_strings.h"
#include "ui/msgbox.h"
#include "ui/qstr.h"

namespace kv {

namespace {

// Loads a string resource by id as a QString.
QString S(Str id) { return ToQ(LoadStr(id)); }

// The name is both input and output: it fills the prompt and is overwritten only on OK. Cancel
// returns false and leaves it untouched.
bool AskFieldNameByInputDialog(QWidget* owner, std::string& name) {
    bool ok = false;
    const QString caption = S(Str::ImpTextFieldName);
    const QString text = QInputDialog::getText(owner, caption, caption, QLineEdit::Normal, ToQ(name), &ok);
    if (ok) name = FromQ(text);
    return ok;
}

}  // namespace

// --- preview model ----------------------------------------------------------------

void TImportPreviewModel::SetRows(std::vector<TDelimitedRow> rows) {
    // The column list is sized to the widest row and is never below 1, so columns_[0] always
    // exists to take the Name kind. Rows with 3, 5 and 2 values give five columns. Each call
    // discards every earlier assignment.
    beginResetModel();
    rows_ = std::move(rows);
    std::size_t widest = 1;
    for (const TDelimitedRow& row : rows_) widest = std::max(widest, row.values.size());
    columns_.assign(widest, TImportColumn{});
    columns_[0].kind = TImportColumnKind::Name;
    endResetModel();
}

// gridColumn counts grid columns, so value column k sits at k + 1 because column 0 holds line
// numbers. Indexes outside 1..ValueColumns are ignored. Only that one header section is signalled
// as changed.
void TImportPreviewModel::SetColumn(int gridColumn, TImportColumn column) {
    if (gridColumn < 1 || gridColumn > ValueColumns()) return;
    columns_[gridColumn - 1] = std::move(column);
    emit headerDataChanged(Qt::Horizontal, gridColumn, gridColumn);
}

// A flat table: only the invisible root has rows.
int TImportPreviewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TImportPreviewModel::columnCount(const QModelIndex& parent) const {
    // One more than the value columns, for the line-number column.
    return parent.isValid() ? 0 : ValueColumns() + 1;
}

// A row shorter than the widest one returns an empty variant past its last value. A row with 2
// values, for example, shows blanks from grid column 3 onward.
QVariant TImportPreviewModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const TDelimitedRow& row = rows_[index.row()];
    if (index.column() == 0) return QString::number(row.line);
    const std::size_t value = static_cast<std::size_t>(index.column()) - 1;
    return value < row.values.size() ? ToQ(row.values[value]) : QVariant();
}

// Sections beyond the column list get no caption.
QVariant TImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section == 0) return S(Str::ImpTextLineColumn);
    if (section > ValueColumns()) return {};
    return ToQ(ImportColumnCaption(columns_[section - 1]));
}

// --- window -----------------------------------------------------------------------

TImportTextFrm::TImportTextFrm(QWidget* parent) : TZTDialog(parent), askFieldName_(AskFieldNameByInputDialog) {
    setObjectName("TImportTextFrm");
    Label2 = new QLabel(this);
    DelimiterCombo = new QComboBox(this);
    DelimiterCombo->setObjectName("DelimiterCombo");
    Label2->setBuddy(DelimiterCombo);
    Label3 = new QLabel(this);
    StartRowEdit = new QSpinBox(this);
    StartRowEdit->setObjectName("StartRowEdit");
    StartRowEdit->setRange(1, 100);
    StartRowEdit->setValue(1);
    Label3->setBuddy(StartRowEdit);
    Label4 = new QLabel(this);
    Label1 = new QLabel(this);
    DescSepEdit = new QLineEdit(this);
    DescSepEdit->setObjectName("DescSepEdit");
    DescSepEdit->setMaxLength(32);
    Label1->setBuddy(DescSepEdit);
    Label5 = new QLabel(this);
    PreviewGrid = new QTableView(this);
    PreviewGrid->setObjectName("PreviewGrid");
    PreviewGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PreviewGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    PreviewGrid->setShowGrid(true);
    // Row numbers are not shown, because column 0 already gives each row's source line.
    PreviewGrid->verticalHeader()->hide();
    PreviewGrid->horizontalHeader()->setSectionsClickable(true);
    PreviewGrid->horizontalHeader()->setMinimumSectionSize(30);
    Label5->setBuddy(PreviewGrid);
    model_ = new TImportPreviewModel(this);
    PreviewGrid->setModel(model_);
    // The grid stays hidden until BuildPreview has rows to show.
    PreviewGrid->hide();
    InfoLabel = new QLabel(this);
    InfoLabel->setObjectName("InfoLabel");
    OKBtn = new QPushButton(this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    Button2 = new QPushButton(this);
    Button2->setObjectName("Button2");

    GridPopupMenu = new QMenu(this);
    // Each kind gets a checkable action. Triggering it applies that kind, captured by value, to
    // menuColumn_, the column whose header was clicked last.
    auto addItem = [this](TImportColumnKind kind) {
        QAction* action = GridPopupMenu->addAction(QString());
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, kind] { ChooseColumnKind(menuColumn_, kind); });
        return action;
    };
    NameFieldItem = addItem(TImportColumnKind::Name);
    PhoneFieldItem = addItem(TImportColumnKind::Phone);
    EmailFieldItem = addItem(TImportColumnKind::Email);
    WWWFieldItem = addItem(TImportColumnKind::Web);
    AdresFieldItem = addItem(TImportColumnKind::Address);
    DateFieldItem = addItem(TImportColumnKind::Date);
    CommentItem = addItem(TImportColumnKind::Comment);
    AdditionFieldItem = addItem(TImportColumnKind::AdditionField);
    GridPopupMenu->addSeparator();
    IgnoreFieldItem = addItem(TImportColumnKind::Ignore);
    GridPopupMenu->setToolTipsVisible(true);
    // The check mark is set fresh just before each showing.
    connect(GridPopupMenu, &QMenu::aboutToShow, this, &TImportTextFrm::CheckMenuItem);

    auto* top = new QGridLayout;
    top->addWidget(Label2, 0, 0);
    top->addWidget(DelimiterCombo, 0, 1, 1, 3);
    top->addWidget(Label3, 1, 0);
    top->addWidget(StartRowEdit, 1, 1);
    top->addWidget(Label4, 1, 2);
    top->addWidget(Label1, 2, 0);
    top->addWidget(DescSepEdit, 2, 1, 1, 3);
    top->setColumnStretch(3, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(InfoLabel, 1);
    bottom->addWidget(OKBtn);
    bottom->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Label5);
    layout->addWidget(PreviewGrid, 1);
    layout->addLayout(bottom);
    resize(560, 420);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Before the first show, the deferred preview in showEvent does this work, so changes made
    // while hidden do not split the file twice.
    connect(DelimiterCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (isVisible()) BuildPreview();
    });
    connect(PreviewGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TImportTextFrm::HeaderClicked);
    Loaded();
}

void TImportTextFrm::ApplyLanguage() {
    setWindowTitle(S(Str::ImpTextCaption));
    OKBtn->setText(S(Str::ImpTextOK));
    Button2->setText(S(Str::ImpTextCancel));
    Label2->setText(S(Str::ImpTextDelimiterLabel));
    Label3->setText(S(Str::ImpTextStartLabel));
    Label4->setText(S(Str::ImpTextRowsLabel));
    Label5->setText(S(Str::ImpTextFieldsLabel));
    Label1->setText(S(Str::ImpTextDescSepLabel));
    PreviewGrid->setToolTip(S(Str::ImpTextGridHint));
    // The six entries are refilled in a fixed order, and that order is the delimiter index passed
    // to SplitDelimitedText and Options. The blocker stops clear and addItem from triggering a
    // rebuild, and the earlier index is then restored.
    const int index = std::max(0, DelimiterCombo->currentIndex());
    const QSignalBlocker block(DelimiterCombo);
    DelimiterCombo->clear();
    for (Str id : {Str::ImpDelimTab, Str::ImpDelimSemicolon, Str::ImpDelimComma, Str::ImpDelimBar,
                   Str::ImpDelimExclamation, Str::ImpDelimQuotedComma})
        DelimiterCombo->addItem(S(id));
    DelimiterCombo->setCurrentIndex(index);
    const struct {
        QAction* item;
        Str text, hint;
    } items[] = {
        {NameFieldItem, Str::ImpMenuName, Str::ImpHintName},
        {PhoneFieldItem, Str::ImpMenuPhone, Str::ImpHintPhone},
        {EmailFieldItem, Str::ImpMenuEmail, Str::ImpHintEmail},
        {WWWFieldItem, Str::ImpMenuWeb, Str::ImpHintWeb},
        {AdresFieldItem, Str::ImpMenuAddress, Str::ImpHintAddress},
        {DateFieldItem, Str::ImpMenuDate, Str::ImpHintDate},
        {CommentItem, Str::ImpMenuComment, Str::ImpHintComment},
        {AdditionFieldItem, Str::ImpMenuAddition, Str::ImpHintAddition},
        {IgnoreFieldItem, Str::ImpMenuIgnore, Str::ImpHintIgnore},
    };
    // Each hint appears both as a tooltip in the menu and as a status tip.
    for (const auto& i : items) {
        i.item->setText(S(i.text));
        i.item->setToolTip(S(i.hint));
        i.item->setStatusTip(S(i.hint));
    }
}

// fileName_ is set only after the bytes have been read.
void TImportTextFrm::SetFileName(const std::filesystem::path& file) {
    SetFileBytes(ReadImportFile(file));
    fileName_ = file;
}

// Stores the text but does not rebuild the preview; a preview built later uses whatever was stored
// last.
void TImportTextFrm::SetFileBytes(std::string bytes) {
    bytes_ = ImportTextToCp1251(bytes);
}

// previewPosted_ makes only the first show schedule a preview. The zero-delay timer runs after the
// show event has been handled.
void TImportTextFrm::showEvent(QShowEvent* e) {
    TZTDialog::showEvent(e);
    if (previewPosted_) return;
    previewPosted_ = true;
    // After the window is on screen, as the file may take a moment.
    QTimer::singleShot(0, this, [this] {
        if (isVisible()) BuildPreview();
    });
}

// Without a progress window, progress messages are dropped.
void TImportTextFrm::Progress(const std::string& caption) {
    if (progress_) progress_->Show(caption);
}

void TImportTextFrm::BuildPreview() {
    // Hides the progress window on every way out of this method, including an exception from
    // splitting.
    struct Closer {
        IPreviewProgress* progress;
        ~Closer() {
            if (progress) progress->Hide();
        }
    } closer{progress_};
    if (progress_) {
        Progress(LoadStr(Str::ImpTextPreviewing));
        // A moment for the progress window to be drawn before the work.
        QEventLoop pause;
        QTimer::singleShot(100, &pause, &QEventLoop::quit);
        // Excluding user input keeps clicks and keys from being handled during the 100 ms pause.
        pause.exec(QEventLoop::ExcludeUserInputEvents);
    }
    PreviewGrid->hide();
    // The line callback is passed only when a progress window exists; otherwise the splitter gets
    // nullptr.
    const LineProgress lines = [this](int line, int count) {
        Progress(Format(LoadStr(Str::ImpTextPreviewLines), {line, count}));
    };
    // A combo with no current item (-1) splits with delimiter 0.
    model_->SetRows(SplitDelimitedText(bytes_, std::max(0, DelimiterCombo->currentIndex()), progress_ ? lines : nullptr));
    const QFontMetrics metrics(PreviewGrid->horizontalHeader()->font());
    const int columns = model_->ValueColumns() + 1;
    // Progress is reported on every tenth column. Column 0 gets twice its caption's width and each
    // value column starts at 200.
    for (int j = 0; j < columns; ++j) {
        if (j % 10 == 0) Progress(Format(LoadStr(Str::ImpTextPreviewColumns), {j, columns}));
        PreviewGrid->setColumnWidth(j, j == 0 ? 2 * metrics.horizontalAdvance(S(Str::ImpTextLineColumn)) : 200);
    }
    InfoLabel->setText(ToQ(Format(LoadStr(Str::ImpTextInfo), {static_cast<int>(model_->Rows().size()),
                                                              model_->ValueColumns()})));
    // The progress window is hidden before the warning and the closer is disarmed, so it does not
    // hide it a second time. reject makes exec return Rejected, and ImportTextFile then returns 0.
    if (model_->Rows().empty()) {
        if (progress_) progress_->Hide();
        closer.progress = nullptr;
        ShowWarning(this, LoadStr(Str::ImpTextNoData));
        reject();
        return;
    }
    // The widths come from the grid's place in the window, which a grid
    // never shown yet does not have.
    PreviewGrid->show();
    layout()->activate();
    // No column may grow wider than the grid minus 50 pixels, and the limit never drops below 30.
    PreviewGrid->horizontalHeader()->setMaximumSectionSize(std::max(30, PreviewGrid->width() - 50));
    FitColumns();
    PreviewGrid->setFocus();
}

// Column 0 gets the larger of 1.4 times its caption width and 1.2 times the width of "WWWW". The
// value columns keep their proportions, scaled to fill the room left after the scroll bar and
// column 0, and none goes below m. With 600 pixels of room and two columns of 200, each becomes
// 600*200/401 = 299.
void TImportTextFrm::FitColumns() {
    if (!isVisible()) return;
    const QFontMetrics metrics(PreviewGrid->font());
    const int m = metrics.horizontalAdvance("WWWW");
    const int first = std::max(static_cast<int>(std::lround(1.4 * metrics.horizontalAdvance(S(Str::ImpTextLineColumn)))),
                               static_cast<int>(std::lround(1.2 * m)));
    PreviewGrid->setColumnWidth(0, first);
    const int columns = model_->columnCount();
    long long sum = 0;
    std::vector<int> widths(columns, 0);
    for (int j = 1; j < columns; ++j) {
        widths[j] = std::max(m, PreviewGrid->columnWidth(j));
        sum += widths[j];
    }
    const int room = PreviewGrid->width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent) - first;
    for (int j = 1; j < columns; ++j)
        PreviewGrid->setColumnWidth(j, std::max<long long>(m, room * widths[j] / (sum + 1)));
}

// Clicking the line column refits all widths. Any other header stores its section for the menu,
// which pops up without blocking.
void TImportTextFrm::HeaderClicked(int section) {
    if (section == 0) {
        FitColumns();
        return;
    }
    menuColumn_ = section;
    GridPopupMenu->popup(QCursor::pos());
}

// Ignore, and any kind not listed, maps to the Ignore action.
QAction* TImportTextFrm::ItemOfKind(TImportColumnKind kind) const {
    switch (kind) {
        case TImportColumnKind::Name: return NameFieldItem;
        case TImportColumnKind::Phone: return PhoneFieldItem;
        case TImportColumnKind::Email: return EmailFieldItem;
        case TImportColumnKind::Web: return WWWFieldItem;
        case TImportColumnKind::Address: return AdresFieldItem;
        case TImportColumnKind::Date: return DateFieldItem;
        case TImportColumnKind::Comment: return CommentItem;
        case TImportColumnKind::AdditionField: return AdditionFieldItem;
        case TImportColumnKind::Ignore: break;
    }
    return IgnoreFieldItem;
}

// All checks are cleared first. A menuColumn_ outside the value columns leaves no action checked.
void TImportTextFrm::CheckMenuItem() {
    for (QAction* action : GridPopupMenu->actions()) action->setChecked(false);
    if (menuColumn_ >= 1 && menuColumn_ <= model_->ValueColumns())
        ItemOfKind(model_->Columns()[menuColumn_ - 1].kind)->setChecked(true);
}

// AdditionField prompts with the column's current field name. With no asker, or on cancel, the
// column keeps its old assignment. Every other kind stores an empty field name.
void TImportTextFrm::ChooseColumnKind(int gridColumn, TImportColumnKind kind) {
    if (gridColumn < 1 || gridColumn > model_->ValueColumns()) return;
    TImportColumn column{kind, {}};
    if (kind == TImportColumnKind::AdditionField) {
        std::string name = model_->Columns()[gridColumn - 1].fieldName;
        if (!askFieldName_ || !askFieldName_(this, name)) return;
        column.fieldName = name;
    }
    model_->SetColumn(gridColumn, std::move(column));
}

// The start line and description separator are read at this moment, not during the preview; the
// columns are the kinds assigned in the grid.
TDelimitedImportOptions TImportTextFrm::Options() const {
    TDelimitedImportOptions options;
    options.delimiter = std::max(0, DelimiterCombo->currentIndex());
    options.startLine = StartRowEdit->value();
    options.descSeparator = FromQ(DescSepEdit->text());
    options.columns = model_->Columns();
    return options;
}

// Imports the rows of the last preview, not a fresh split of the bytes.
int TImportTextFrm::ImportRecords(TAddressList& contacts, const std::string& groupPath) const {
    return ImportDelimitedRows(model_->Rows(), Options(), groupPath, contacts);
}

// Returns 0 when the dialog is cancelled, including when the preview found no data; otherwise it
// returns ImportDelimitedRows' result.
int ImportTextFile(QWidget* owner, const std::filesystem::path& file, const std::string& groupPath,
                   TAddressList& contacts) {
    TImportTextFrm form(owner);
    form.SetFileName(file);
    if (form.exec() != QDialog::Accepted) return 0;
    return form.ImportRecords(contacts, groupPath);
}

}  // namespace kv
