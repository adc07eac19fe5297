/*
 * Runs the three-page spreadsheet export wizard as a window over a TExportWizardChoice. Each page
 * is one check list in a stacked widget, and the choice decides the visible page, its captions,
 * the button texts and which options are open. Every handler first calls ReadChecks to copy all
 * check marks into the choice, then asks the choice (Next, Back, AddAddition), then redraws with
 * ShowPage. The choice is therefore the one record of the state, and Esc is routed through the
 * back button.
 */
#include "dialogs/export_wizard.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "dialogs/input_value_dialog.h"
#include "ui/ask.h"
#include "ui/qstr.h"

namespace kv {

namespace {

// Every item is enabled and user-checkable here; ShowPage later clears ItemIsEnabled on options
// that are closed.
QListWidgetItem* AddCheckItem(QListWidget* list, const std::string& text, bool checked) {
    auto* item = new QListWidgetItem(ToQ(text), list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

// row must be a valid row of list, since item gives no item outside the list.
bool IsChecked(const QListWidget* list, int row) { return list->item(row)->checkState() == Qt::Checked; }

}  // namespace

TExportWizardForm::TExportWizardForm(QWidget* owner, StringList additionNames)
    : TZTDialog(owner), choice_(std::move(additionNames)) {
    setObjectName("TExportWizardForm");
    StageLabel = new QLabel(this);
    QFont bold = StageLabel->font();
    bold.setBold(true);
    StageLabel->setFont(bold);
    StageNoLabel = new QLabel(this);
    Notebook = new QStackedWidget(this);
    FieldsCheckListBox = new QListWidget(Notebook);
    FieldsCheckListBox->setObjectName("FieldsCheckListBox");
    AdditionFieldsListBox = new QListWidget(Notebook);
    AdditionFieldsListBox->setObjectName("AdditionFieldsListBox");
    OptionsCheckListBox = new QListWidget(Notebook);
    OptionsCheckListBox->setObjectName("OptionsCheckListBox");
    Notebook->addWidget(FieldsCheckListBox);
    Notebook->addWidget(AdditionFieldsListBox);
    Notebook->addWidget(OptionsCheckListBox);
    // Made after the pages, so Tab goes from the page's list to the buttons.
    BackBtn = new QPushButton(this);
    BackBtn->setObjectName("BackBtn");
    NextBtn = new QPushButton(this);
    NextBtn->setObjectName("NextBtn");
    NextBtn->setDefault(true);

    // Fields are numbered from 1 to kExcelFieldCount. Each row stores its field number in
    // UserRole, and ReadChecks reads it back instead of trusting the row order.
    for (int f = 1; f <= kExcelFieldCount; ++f)
        AddCheckItem(FieldsCheckListBox, LoadStr(ExcelFieldCaption(f)), choice_.Field(f))->setData(Qt::UserRole, f);
    // Row i of the list is addition index i in the choice, and AddAFItemClick appends to both so
    // they stay in step.
    for (std::size_t i = 0; i < choice_.AdditionNames().size(); ++i)
        AddCheckItem(AdditionFieldsListBox, choice_.AdditionNames()[i], choice_.AdditionChecked(i));
    for (int o = 0; o < kExcelOptionCount; ++o) AddCheckItem(OptionsCheckListBox, LoadStr(ExcelOptionCaption(o)), choice_.Option(o));

    // The context menu of the additional-field list has one action, for adding a name. It pops up
    // where the user clicked, mapped from viewport to screen coordinates.
    AFPopupMenu = new QMenu(this);
    AddAFItem = AFPopupMenu->addAction(QString());
    AddAFItem->setObjectName("AddAFItem");
    connect(AddAFItem, &QAction::triggered, this, &TExportWizardForm::AddAFItemClick);
    AdditionFieldsListBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(AdditionFieldsListBox, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { AFPopupMenu->popup(AdditionFieldsListBox->viewport()->mapToGlobal(at)); });

    auto* head = new QHBoxLayout;
    head->addWidget(StageLabel, 1);
    head->addWidget(StageNoLabel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BackBtn);
    buttons->addWidget(NextBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(Notebook, 1);
    layout->addLayout(buttons);
    resize(380, 360);

    // A field check can open or close options (OptionEnabled), so any change in the field list
    // redraws the page, which first reads the checks back.
    connect(FieldsCheckListBox, &QListWidget::itemChanged, this, [this] { ShowPage(); });
    connect(BackBtn, &QPushButton::clicked, this, &TExportWizardForm::BackClick);
    connect(NextBtn, &QPushButton::clicked, this, &TExportWizardForm::NextClick);
    ShowPage();
    Loaded();
}

void TExportWizardForm::ApplyLanguage() {
    setWindowTitle(ToQ(LoadStr(Str::ExcelWizardCaption)));
    AddAFItem->setText(ToQ(LoadStr(Str::ExcelWizardAdd)));
    // ShowPage runs again because the stage caption and the button texts also come from the string
    // table.
    ShowPage();
}

// Copies all three lists into the choice, whichever page is visible, so a check made on any page
// is kept before the choice decides anything.
void TExportWizardForm::ReadChecks() {
    for (int row = 0; row < FieldsCheckListBox->count(); ++row)
        choice_.SetField(FieldsCheckListBox->item(row)->data(Qt::UserRole).toInt(), IsChecked(FieldsCheckListBox, row));
    for (int row = 0; row < AdditionFieldsListBox->count(); ++row)
        choice_.SetAdditionChecked(static_cast<std::size_t>(row), IsChecked(AdditionFieldsListBox, row));
    for (int row = 0; row < OptionsCheckListBox->count(); ++row) choice_.SetOption(row, IsChecked(OptionsCheckListBox, row));
}

// Reads the checks first, so the option states follow the field checks just made.
void TExportWizardForm::ShowPage() {
    ReadChecks();
    Notebook->setCurrentIndex(choice_.Page());
    StageLabel->setText(ToQ(LoadStr(choice_.PageName())));
    StageNoLabel->setText(ToQ(choice_.StageText()));
    BackBtn->setText(ToQ(LoadStr(choice_.BackText())));
    NextBtn->setText(ToQ(LoadStr(choice_.NextText())));
    const QSignalBlocker block(OptionsCheckListBox);
    for (int o = 0; o < OptionsCheckListBox->count(); ++o) {
        QListWidgetItem* item = OptionsCheckListBox->item(o);
        Qt::ItemFlags flags = item->flags();
        // Only ItemIsEnabled is toggled, so a closed option keeps its check mark and ReadChecks
        // still copies it into the choice.
        item->setFlags(choice_.OptionEnabled(o) ? flags | Qt::ItemIsEnabled : flags & ~Qt::ItemIsEnabled);
    }
}

void TExportWizardForm::AddAFItemClick() {
    ReadChecks();
    // The names already listed are refused by the input itself (any case).
    const StringList present = choice_.AdditionNames();
    std::string name;
    // Cancelling the input leaves the list and the choice as they were.
    if (!InputValueDialog(this, ToQ(LoadStr(Str::ExcelWizardNewField)), ToQ(LoadStr(Str::ExcelWizardFieldName)),
                          &present, name))
        return;
    // AddAddition checks again (blank, or a duplicate in any case) and adds the name checked. The
    // new row is added checked to match, at the same index.
    if (!choice_.AddAddition(name)) return;
    AddCheckItem(AdditionFieldsListBox, name, true);
}

void TExportWizardForm::BackClick() {
    ReadChecks();
    // On the first page Back acts as Cancel and leaves through reject.
    if (choice_.Back() == TExportWizardChoice::Step::Cancelled) return reject();
    ShowPage();
}

// Esc is the back button: a page back, and out only from the first page.
void TExportWizardForm::keyPressEvent(QKeyEvent* e) {
    // Only a plain Esc goes to Back; with a modifier, the key goes to the base class.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        // click() runs BackClick through the clicked signal, just like a mouse press.
        BackBtn->click();
        return;
    }
    TZTDialog::keyPressEvent(e);
}

void TExportWizardForm::NextClick() {
    ReadChecks();
    // Finished accepts from the last page. NoField keeps the page and reports an error. Moved
    // shows the new page.
    switch (choice_.Next()) {
        case TExportWizardChoice::Step::Finished: return accept();
        case TExportWizardChoice::Step::NoField:
            PromptsFor(this)->Error(this, windowTitle(), ToQ(LoadStr(Str::ExcelWizardNoField)));
            return;
        default: ShowPage();
    }
}

}  // namespace kv
