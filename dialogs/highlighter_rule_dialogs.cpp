/*
 * Builds two dialogs for highlighter rules. One edits a single rule: its name, pattern, contact
 * and memo targets, and five style choices. The other holds its own rule list in rules_ and shows
 * each rule as a row with an icon and its target letters. From a context menu or shortcuts it
 * adds, edits, copies, deletes, saves and loads rules. Row i of the list always shows rules_ item
 * i: each change to rules_ is followed by one ShowRow or by a full FillView, so the index from
 * SelectedRow can be passed straight to rules_.Items. The single-rule dialog is filled by SetRule
 * before exec and read by GetRule after it is accepted.
 */
#include "dialogs/highlighter_rule_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/format.h"
#include "core/settings_pool.h"
#include "core/text1251.h"
#include "kv_strings.h"
#include "ui/file_dialog.h"
#include "ui/msgbox.h"
#include "ui/qstr.h"
#include "ui/ui_utils.h"

namespace kv {

namespace {

// Loads a string resource by id as a QString; every caption, menu text and file filter in this
// file goes through it.
QString S(Str id) { return ToQ(LoadStr(id)); }

// Whitespace-only text counts as empty, so a name of three spaces still leaves OK disabled.
bool HoldsMoreThanBlanks(const QString& text) { return !text.trimmed().isEmpty(); }

// A stored index outside the list shows as "leave unchanged" (item 0).
void SelectIndex(QComboBox* box, int index) { box->setCurrentIndex(index >= 0 && index < box->count() ? index : 0); }

// A combo with no current item reports -1; clamping it to 0 keeps the cast from wrapping to 255
// and stores the first entry instead.
uint8_t SelectedIndex(const QComboBox* box) { return static_cast<uint8_t>(std::max(0, box->currentIndex())); }

// Each refill selects item 0, so any choice made before the call is lost; SetRule has to run after
// the combos have been filled.
void FillCombo(QComboBox* box, std::initializer_list<Str> items) {
    box->clear();
    for (Str id : items) box->addItem(S(id));
    box->setCurrentIndex(0);
}

// Both file commands share this request: the same title and filter pattern, with save or open mode
// chosen by the flag and xml as the default suffix.
QString ChooseFile(QWidget* owner, const QString& title, const QString& filter, bool save) {
    FileDialogRequest request;
    request.mode = save ? FileDialogRequest::Mode::SaveFile : FileDialogRequest::Mode::OpenFile;
    request.title = title;
    request.filters = FileDialogFilters(filter);
    request.defaultSuffix = QStringLiteral("xml");
    return ChooseFileName(owner, request);
}

}  // namespace

// The letters always come in the same order, contacts first. A rule with neither target gives an
// empty string, which shows as a blank Used cell.
std::string RuleTargetLetters(const TDetailHighlighter& rule) {
    std::string letters;
    if (rule.HasTarget(htContacts)) letters += LoadStr(Str::HlDlgLetterContacts);
    if (rule.HasTarget(htMemos)) letters += LoadStr(Str::HlDlgLetterMemos);
    return letters;
}

// --- one rule ---------------------------------------------------------------

THightlightersItemForm::THightlightersItemForm(QWidget* parent) : TZTDialog(parent) {
    setObjectName("THightlightersItemForm");
    NameLabel = new QLabel(this);
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName("NameEdit");
    // Names longer than 64 characters cannot be typed or pasted into this field.
    NameEdit->setMaxLength(64);
    NameLabel->setBuddy(NameEdit);
    RegExpLabel = new QLabel(this);
    RegExpEdit = new QLineEdit(this);
    RegExpEdit->setObjectName("RegExpEdit");
    // Room for a pattern, and for the window's caption in its title bar.
    RegExpEdit->setMinimumWidth(360);
    RegExpLabel->setBuddy(RegExpEdit);

    GroupBox1 = new QGroupBox(this);
    CntCheckBox = new QCheckBox(GroupBox1);
    CntCheckBox->setObjectName("CntCheckBox");
    MemCheckBox = new QCheckBox(GroupBox1);
    MemCheckBox->setObjectName("MemCheckBox");
    // A new rule starts out aimed at both contacts and memos.
    CntCheckBox->setChecked(true);
    MemCheckBox->setChecked(true);
    auto* targets = new QHBoxLayout(GroupBox1);
    targets->addWidget(CntCheckBox);
    targets->addWidget(MemCheckBox);
    targets->addStretch();

    GroupBox2 = new QGroupBox(this);
    auto* styles = new QGridLayout(GroupBox2);
    // Takes the label and combo by pointer reference so the new widgets land in the member fields;
    // the row puts the label in column 0 and the combo in column 1. The combos stay empty until
    // ApplyLanguage fills them.
    auto addStyle = [&](QLabel*& label, QComboBox*& box, const char* name, int row) {
        label = new QLabel(GroupBox2);
        box = new QComboBox(GroupBox2);
        box->setObjectName(name);
        label->setBuddy(box);
        styles->addWidget(label, row, 0);
        styles->addWidget(box, row, 1);
    };
    addStyle(BoldLabel, BoldComboBox, "BoldComboBox", 0);
    addStyle(UnderlineLabel, UnderlineComboBox, "UnderlineComboBox", 1);
    addStyle(ItalicLabel, ItalicComboBox, "ItalicComboBox", 2);
    addStyle(StrikeOutLabel, StrikeOutComboBox, "StrikeOutComboBox", 3);
    addStyle(ColorLabel, ColorComboBox, "ColorComboBox", 4);

    // OKBtn and CancelBtn must be set by this call, because the connects and UpdateOk below use
    // them.
    auto* buttons = NewOkCancelRow(this, OKBtn, CancelBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NameLabel);
    layout->addWidget(NameEdit);
    layout->addWidget(RegExpLabel);
    layout->addWidget(RegExpEdit);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    layout->addLayout(buttons);

    // Each edit of the name or pattern re-checks whether OK may be pressed.
    connect(NameEdit, &QLineEdit::textChanged, this, &THightlightersItemForm::UpdateOk);
    connect(RegExpEdit, &QLineEdit::textChanged, this, &THightlightersItemForm::UpdateOk);
    connect(CntCheckBox, &QCheckBox::clicked, this, &THightlightersItemForm::UpdateOk);
    connect(MemCheckBox, &QCheckBox::clicked, this, &THightlightersItemForm::UpdateOk);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // With both fields empty, this leaves OK disabled from the start.
    UpdateOk();
    Loaded();
}

// The four style combos get three entries each and the colour combo gets six, so SetRule indexes
// above those counts fall back to item 0.
void THightlightersItemForm::ApplyLanguage() {
    setWindowTitle(S(Str::HlDlgCaption));
    OKBtn->setText(S(Str::HlDlgOk));
    CancelBtn->setText(S(Str::HlDlgCancel));
    NameLabel->setText(S(Str::HlDlgName));
    RegExpLabel->setText(S(Str::HlDlgExpr));
    GroupBox1->setTitle(S(Str::HlDlgTargets));
    CntCheckBox->setText(S(Str::HlDlgContacts));
    MemCheckBox->setText(S(Str::HlDlgMemos));
    GroupBox2->setTitle(S(Str::HlDlgFormat));
    BoldLabel->setText(S(Str::HlDlgBold));
    UnderlineLabel->setText(S(Str::HlDlgUnderline));
    ItalicLabel->setText(S(Str::HlDlgItalic));
    StrikeOutLabel->setText(S(Str::HlDlgStrikeOut));
    ColorLabel->setText(S(Str::HlDlgColor));
    for (QComboBox* box : {BoldComboBox, UnderlineComboBox, ItalicComboBox, StrikeOutComboBox})
        FillCombo(box, {Str::HlDlgStyle0, Str::HlDlgStyle1, Str::HlDlgStyle2});
    FillCombo(ColorComboBox, {Str::HlDlgColor0, Str::HlDlgColor1, Str::HlDlgColor2, Str::HlDlgColor3,
                              Str::HlDlgColor4, Str::HlDlgColor5});
}

// setText emits textChanged only when the text differs, so the closing UpdateOk covers a rule
// whose text matches what the fields already hold. An out-of-range style, such as Color 9 against
// six entries, shows as item 0.
void THightlightersItemForm::SetRule(const TDetailHighlighter& rule) {
    NameEdit->setText(ToQ(rule.Name));
    RegExpEdit->setText(ToQ(rule.Expr));
    CntCheckBox->setChecked(rule.HasTarget(htContacts));
    MemCheckBox->setChecked(rule.HasTarget(htMemos));
    SelectIndex(BoldComboBox, rule.Bold);
    SelectIndex(UnderlineComboBox, rule.Underline);
    SelectIndex(ItalicComboBox, rule.Italic);
    SelectIndex(StrikeOutComboBox, rule.Strikeout);
    SelectIndex(ColorComboBox, rule.Color);
    UpdateOk();
}

// Only the name is trimmed; the pattern is kept exactly as typed, leading and trailing spaces
// included. Clearing Targets first drops every target bit the two boxes do not show.
void THightlightersItemForm::GetRule(TDetailHighlighter& rule) const {
    rule.Name = Trim(FromQ(NameEdit->text()));
    rule.Expr = FromQ(RegExpEdit->text());
    rule.Targets = 0;
    rule.SetTarget(htContacts, CntCheckBox->isChecked());
    rule.SetTarget(htMemos, MemCheckBox->isChecked());
    rule.Bold = SelectedIndex(BoldComboBox);
    rule.Underline = SelectedIndex(UnderlineComboBox);
    rule.Italic = SelectedIndex(ItalicComboBox);
    rule.Strikeout = SelectedIndex(StrikeOutComboBox);
    rule.Color = SelectedIndex(ColorComboBox);
}

// Re-checks OK each time the dialog appears, after the base class has handled the event.
void THightlightersItemForm::showEvent(QShowEvent* e) {
    TZTDialog::showEvent(e);
    UpdateOk();
}

void THightlightersItemForm::UpdateOk() {
    // OK needs both a name and a pattern with at least one non-blank character; the target boxes
    // do not affect it.
    OKBtn->setEnabled(HoldsMoreThanBlanks(NameEdit->text()) && HoldsMoreThanBlanks(RegExpEdit->text()));
}

// --- the rule list ----------------------------------------------------------

THightlightersListForm::THightlightersListForm(QWidget* parent) : TZTDialog(parent) {
    setObjectName("THightlightersListForm");
    // The icon strip comes from the file named under the Highlighters key in the ini file, or from
    // the built-in resource.
    LoadImageStripFromFileOrResource(
        images_, QStringLiteral("HLRULESIMAGELIST"),
        ToQ(IniReadString(GetIniFileName(), kTuneupSection, "Highlighters", "")));

    ListView = new QTreeWidget(this);
    ListView->setObjectName("ListView");
    ListView->setColumnCount(2);
    ListView->setRootIsDecorated(false);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Icons are drawn at the strip's own size, so rows are not rescaled.
    ListView->setIconSize(QSize(images_.Width(), images_.Height()));
    ListView->setColumnWidth(0, 300);
    ListView->setColumnWidth(1, 100);
    ListView->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    // A custom menu request lets the action states be refreshed just before the menu is shown.
    ListView->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu = new QMenu(this);
    // Each action is added both to the menu and to the list view, so its shortcut works while
    // focus is in the list and its children. Disabling an action therefore also turns off its key.
    auto addAction = [&](QAction*& action, const char* name, const QKeySequence& key) {
        action = PopupMenu->addAction(QString());
        action->setObjectName(name);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        ListView->addAction(action);
    };
    addAction(AddItem, "AddItem", QKeySequence(Qt::Key_Insert));
    addAction(EditItem, "EditItem", QKeySequence(Qt::CTRL | Qt::Key_Return));
    addAction(DeleteItem, "DeleteItem", QKeySequence(Qt::Key_Delete));
    PopupMenu->addSeparator();
    // Copying has no key and can only be reached from the menu.
    addAction(CreateCopyItem, "CreateCopyItem", QKeySequence());
    PopupMenu->addSeparator();
    addAction(SaveToFileItem, "SaveToFileItem", QKeySequence(Qt::CTRL | Qt::Key_S));
    addAction(LoadFromFileItem, "LoadFromFileItem", QKeySequence(Qt::CTRL | Qt::Key_L));
    // Edit is the default action, the one a double click also runs.
    PopupMenu->setDefaultAction(EditItem);

    auto* buttons = NewOkCancelRow(this, OKBtn, CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListView);
    layout->addLayout(buttons);
    resize(440, 320);

    connect(AddItem, &QAction::triggered, this, &THightlightersListForm::AddItemClick);
    connect(EditItem, &QAction::triggered, this, &THightlightersListForm::EditItemClick);
    connect(DeleteItem, &QAction::triggered, this, &THightlightersListForm::DeleteItemClick);
    connect(CreateCopyItem, &QAction::triggered, this, &THightlightersListForm::CreateCopyItemClick);
    connect(SaveToFileItem, &QAction::triggered, this, &THightlightersListForm::SaveToFileItemClick);
    connect(LoadFromFileItem, &QAction::triggered, this, &THightlightersListForm::LoadFromFileItemClick);
    // Acts on SelectedRow rather than on the item passed by the signal; the double click has
    // already selected that item.
    connect(ListView, &QTreeWidget::itemDoubleClicked, this, [this] { EditItemClick(); });
    // Actions are refreshed first, then the menu runs modally at the click point, mapped from
    // viewport to screen coordinates.
    connect(ListView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenuPopup();
        PopupMenu->exec(ListView->viewport()->mapToGlobal(at));
    });
    // Keys reach the items whatever the menu showed last time.
    connect(ListView, &QTreeWidget::itemSelectionChanged, this, &THightlightersListForm::PopupMenuPopup);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Default choosers open the real file dialog. Callers can replace these function members, so
    // the file commands can run without one.
    chooseSaveFile = [](QWidget* owner, const QString& title, const QString& filter) {
        return ChooseFile(owner, title, filter, true);
    };
    chooseOpenFile = [](QWidget* owner, const QString& title, const QString& filter) {
        return ChooseFile(owner, title, filter, false);
    };
    beep = [] { QApplication::beep(); };
    // The list starts empty, so only Add, Save and Load begin enabled.
    PopupMenuPopup();
    Loaded();
}

void THightlightersListForm::ApplyLanguage() {
    setWindowTitle(S(Str::HlDlgCaption));
    OKBtn->setText(S(Str::HlDlgOk));
    CancelBtn->setText(S(Str::HlDlgCancel));
    AddItem->setText(S(Str::HlDlgAdd));
    EditItem->setText(S(Str::HlDlgEdit));
    DeleteItem->setText(S(Str::HlDlgDelete));
    CreateCopyItem->setText(S(Str::HlDlgCopy));
    SaveToFileItem->setText(S(Str::HlDlgSave));
    LoadFromFileItem->setText(S(Str::HlDlgLoad));
    ListView->setHeaderLabels({S(Str::HlDlgColRule), S(Str::HlDlgColUsed)});
    ListView->headerItem()->setTextAlignment(1, Qt::AlignCenter);
}

// Replaces the whole rule list from its stored text, then rebuilds every row.
void THightlightersListForm::LoadHighlighters(const std::string& text) {
    rules_.LoadFromString(text);
    FillView();
}

void THightlightersListForm::SaveHighlighters(std::string& text) const { text = rules_.SaveToString(); }

// The list allows single selection, so at most one item is selected; its top-level index is the
// rule index.
int THightlightersListForm::SelectedRow() const {
    const auto selected = ListView->selectedItems();
    return selected.isEmpty() ? -1 : ListView->indexOfTopLevelItem(selected.first());
}

// Every row gets the same icon, image 0 of the strip.
void THightlightersListForm::ShowRow(const TDetailHighlighter& rule, QTreeWidgetItem* row) const {
    row->setText(0, ToQ(rule.Name));
    row->setIcon(0, images_.Icon(0));
    row->setText(1, ToQ(RuleTargetLetters(rule)));
    row->setTextAlignment(1, Qt::AlignCenter);
}

// Rows outside the list return a null item and change nothing; SelectRow(0) on an empty list, for
// example, is a no-op.
void THightlightersListForm::SelectRow(int row) {
    QTreeWidgetItem* item = ListView->topLevelItem(row);
    if (!item) return;
    ListView->setCurrentItem(item);
    item->setSelected(true);
    ListView->scrollToItem(item);
}

// Rows are rebuilt in rules_ order, which keeps row i equal to rule i. The first row is then
// selected, so after a delete or load the selection returns to the top.
void THightlightersListForm::FillView() {
    ListView->clear();
    for (const auto& rule : rules_.Rules()) ShowRow(rule, new QTreeWidgetItem(ListView));
    if (rules_.Count() > 0) SelectRow(0);
    PopupMenuPopup();
}

// A cleared beep member turns the signal into nothing.
void THightlightersListForm::Beep() {
    if (beep) beep();
}

// Edit, Delete and Copy need a selected rule; Add, Save and Load never do.
void THightlightersListForm::PopupMenuPopup() {
    const bool selected = SelectedRow() >= 0;
    EditItem->setEnabled(selected);
    DeleteItem->setEnabled(selected);
    CreateCopyItem->setEnabled(selected);
    AddItem->setEnabled(true);
    SaveToFileItem->setEnabled(true);
    LoadFromFileItem->setEnabled(true);
}

// The new rule is appended to rules_ and gets a new last row, which keeps rows and rules in step;
// Count() - 1 then selects it. Cancel changes nothing.
void THightlightersListForm::AddItemClick() {
    THightlightersItemForm dlg(this);
    if (dlg.exec() != QDialog::Accepted) return;
    TDetailHighlighter rule;
    dlg.GetRule(rule);
    rules_.Add(rule);
    ShowRow(rule, new QTreeWidgetItem(ListView));
    SelectRow(rules_.Count() - 1);
}

// GetRule writes straight into the stored rule, so Size and Action keep their values. The existing
// row is redrawn in place and reselected. With no selection, this only beeps.
void THightlightersListForm::EditItemClick() {
    const int row = SelectedRow();
    if (row < 0) return Beep();
    THightlightersItemForm dlg(this);
    dlg.SetRule(rules_.Items(row));
    if (dlg.exec() != QDialog::Accepted) return;
    dlg.GetRule(rules_.Items(row));
    ShowRow(rules_.Items(row), ListView->topLevelItem(row));
    SelectRow(row);
}

// The dialog opens filled from the selected rule; only an accepted dialog adds anything, as a new
// last row that is then selected.
void THightlightersListForm::CreateCopyItemClick() {
    const int row = SelectedRow();
    if (row < 0) return Beep();
    THightlightersItemForm dlg(this);
    dlg.SetRule(rules_.Items(row));
    if (dlg.exec() != QDialog::Accepted) return;
    // A new rule: what the dialog does not show starts afresh.
    TDetailHighlighter copy;
    dlg.GetRule(copy);
    rules_.Add(copy);
    ShowRow(copy, new QTreeWidgetItem(ListView));
    SelectRow(rules_.Count() - 1);
}

// The question quotes the row's caption; only Yes removes the rule. Every row is rebuilt
// afterwards, since the rows after the deleted one all shift up by one index.
void THightlightersListForm::DeleteItemClick() {
    const int row = SelectedRow();
    if (row < 0) return Beep();
    const std::string caption = FromQ(ListView->topLevelItem(row)->text(0));
    if (!ConfirmYesNo(this, Format(LoadStr(Str::HlDlgDeleteAsk), {caption}))) return;
    rules_.Delete(row);
    FillView();
}

// An empty file name means the user cancelled. A failed write shows the exception text and leaves
// rules_ as it was.
void THightlightersListForm::SaveToFileItemClick() {
    const QString file = chooseSaveFile(this, S(Str::HlDlgSave), S(Str::HlDlgFilter));
    if (file.isEmpty()) return;
    try {
        rules_.SaveToFile(file.toStdString());
    } catch (const Exception& e) {
        ShowError(this, std::string(e.what()));
    }
}

// FillView runs whether or not loading threw, so the rows are rebuilt from rules_ as it stands
// after the attempt.
void THightlightersListForm::LoadFromFileItemClick() {
    const QString file = chooseOpenFile(this, S(Str::HlDlgLoad), S(Str::HlDlgFilter));
    if (file.isEmpty()) return;
    try {
        rules_.LoadFromFile(file.toStdString());
    } catch (const Exception& e) {
        ShowError(this, std::string(e.what()));
    }
    FillView();
}

}  // namespace kv
