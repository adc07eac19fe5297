/*
 * The options page that edits the names of additional contact fields in a list kept sorted. The
 * add, edit and delete actions are triggered by their buttons, and edit also by a double-click.
 * Add and edit ask for a name through ask_.inputValue, passing the reserved names plus the other
 * current names, then rebuild the whole list through SetAdditionFields, which sorts. Import offers
 * names taken from the contacts that Load handed over. UpdateFieldActions keeps edit and delete
 * enabled only while an item is selected.
 */
#include "dialogs/options/fields_page.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/format.h"
#include "core/settings_pool.h"
#include "ui/msgbox.h"
#include "ui/qstr.h"

namespace kv {

namespace {
// Returns a copy of a followed by b; here it joins the reserved names with the current ones into
// the single list passed to inputValue.
StringList Concat(const StringList& a, const StringList& b) {
    StringList out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}
}  // namespace

// ask_ is held by reference, so it must outlive the page.
TFieldsOptionsPage::TFieldsOptionsPage(const TOptionsAsk& ask, QWidget* parent)
    : TOptionsPage(Str::PropPage3, parent), ask_(ask), fieldImages_(16, 16, "FIELDSIMAGELIST") {
    setObjectName("FieldsPage");
    LoadImageStripFromFileOrResource(fieldImages_, fieldImages_.Name(),
                                     ToQ(IniReadString(GetIniFileName(), kTuneupSection, "Fields Images", "")));
    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName("GroupBox2");
    AdditionFieldsList = new QListWidget(GroupBox2);
    AdditionFieldsList->setObjectName("AdditionFieldsList");
    AddNewAddField = new QAction(this);
    AddNewAddField->setObjectName("AddNewAddField");
    EditSelectedField = new QAction(this);
    EditSelectedField->setObjectName("EditSelectedField");
    DeleteSelectedField = new QAction(this);
    DeleteSelectedField->setObjectName("DeleteSelectedField");
    AddFieldButton = new QPushButton(GroupBox2);
    AddFieldButton->setObjectName("AddFieldButton");
    EditFieldButton = new QPushButton(GroupBox2);
    EditFieldButton->setObjectName("EditFieldButton");
    DeleteFieldButton = new QPushButton(GroupBox2);
    DeleteFieldButton->setObjectName("DeleteFieldButton");
    ImportFieldsButton = new QPushButton(GroupBox2);
    ImportFieldsButton->setObjectName("ImportFieldsButton");
    AutoinsertFieldsCB = new QCheckBox(this);
    AutoinsertFieldsCB->setObjectName("AutoinsertFieldsCB");
    auto* side = new QVBoxLayout;
    side->addWidget(AddFieldButton);
    side->addWidget(EditFieldButton);
    side->addWidget(DeleteFieldButton);
    side->addWidget(ImportFieldsButton);
    side->addStretch();
    auto* box = new QHBoxLayout(GroupBox2);
    box->addWidget(AdditionFieldsList, 1);
    box->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox2, 1);
    layout->addWidget(AutoinsertFieldsCB);

    connect(AddNewAddField, &QAction::triggered, this, &TFieldsOptionsPage::AddNewAddFieldExecute);
    connect(EditSelectedField, &QAction::triggered, this, &TFieldsOptionsPage::EditSelectedFieldExecute);
    connect(DeleteSelectedField, &QAction::triggered, this, &TFieldsOptionsPage::DeleteSelectedFieldExecute);
    // Each button triggers its action, so each command has one handler; the handlers still check
    // for a selection themselves.
    connect(AddFieldButton, &QPushButton::clicked, AddNewAddField, &QAction::trigger);
    connect(EditFieldButton, &QPushButton::clicked, EditSelectedField, &QAction::trigger);
    connect(DeleteFieldButton, &QPushButton::clicked, DeleteSelectedField, &QAction::trigger);
    connect(ImportFieldsButton, &QPushButton::clicked, this, &TFieldsOptionsPage::ImportFieldsExecute);
    // The final call in the constructor leaves edit and delete disabled on an empty list; after
    // that, every selection change updates them.
    connect(AdditionFieldsList, &QListWidget::itemSelectionChanged, this, &TFieldsOptionsPage::UpdateFieldActions);
    connect(AdditionFieldsList, &QListWidget::itemDoubleClicked, EditSelectedField, &QAction::trigger);
    UpdateFieldActions();
}

void TFieldsOptionsPage::ApplyLanguage() {
    GroupBox2->setTitle(OptionText(Str::PropFieldsGroup));
    AddNewAddField->setText(OptionText(Str::PropFieldAdd));
    EditSelectedField->setText(OptionText(Str::PropFieldEdit));
    DeleteSelectedField->setText(OptionText(Str::PropFieldDelete));
    // The buttons copy the actions' texts, so the actions must be given their texts first.
    AddFieldButton->setText(AddNewAddField->text());
    EditFieldButton->setText(EditSelectedField->text());
    DeleteFieldButton->setText(DeleteSelectedField->text());
    ImportFieldsButton->setText(OptionText(Str::PropFieldImport));
    ImportFieldsButton->setToolTip(OptionText(Str::PropFieldImportHint));
    AutoinsertFieldsCB->setText(OptionText(Str::PropAutoinsertFields));
}

// Keeps the contacts pointer for Import; until Load runs it is null and Import does nothing.
void TFieldsOptionsPage::Load(const OptionValues& v) {
    contacts_ = v.contacts;
    SetAdditionFields(v.settings.AdditionFields);
    AutoinsertFieldsCB->setChecked(v.autoAddFields);
}

void TFieldsOptionsPage::Store(OptionValues& v) const {
    v.settings.AdditionFields = AdditionFields();
    v.autoAddFields = AutoinsertFieldsCB->isChecked();
}

void TFieldsOptionsPage::ApplyLook(const OptionsLook& look) { PaintWithLook(AdditionFieldsList, look.color); }

// Returns item texts in row order, which is sorted because each rebuild sorts and a delete keeps
// the order.
StringList TFieldsOptionsPage::AdditionFields() const {
    StringList out;
    for (int i = 0; i < AdditionFieldsList->count(); ++i) out.push_back(FromQ(AdditionFieldsList->item(i)->text()));
    return out;
}

// Names in any order are inserted one by one into a sorted list. The widget is rebuilt from
// scratch, which loses the selection, so UpdateFieldActions runs at the end. Every item takes icon
// 1, the same icon the columns page gives additional fields.
void TFieldsOptionsPage::SetAdditionFields(const StringList& names) {
    StringList sorted;
    for (const auto& n : names) InsertSorted(sorted, n);
    AdditionFieldsList->clear();
    for (const auto& n : sorted) {
        auto* item = new QListWidgetItem(fieldImages_.Icon(1), ToQ(n), AdditionFieldsList);
        SetItemHeight(item, PictureItemHeight(AdditionFieldsList, fieldImages_.Height()));
    }
    UpdateFieldActions();
}

void TFieldsOptionsPage::UpdateFieldActions() {
    const bool selected = !AdditionFieldsList->selectedItems().isEmpty();
    EditSelectedField->setEnabled(selected);
    DeleteSelectedField->setEnabled(selected);
    EditFieldButton->setEnabled(selected);
    DeleteFieldButton->setEnabled(selected);
}

// If the dialog is cancelled, nothing changes. Otherwise the name goes into a copy of the current
// names, and the index InsertSorted returns becomes the current row after the rebuild.
void TFieldsOptionsPage::AddNewAddFieldExecute() {
    const StringList existing = AdditionFields();
    std::string name;
    if (!ask_.inputValue(this, OptionText(Str::PropNewFieldCaption), OptionText(Str::PropNewFieldPrompt),
                         Concat(ReservedFieldNames(), existing), name))
        return;
    StringList names = existing;
    const int at = InsertSorted(names, name);
    SetAdditionFields(names);
    AdditionFieldsList->setCurrentRow(at);
}

// Both the current row and the selection are checked, since a list can have a current row with
// nothing selected. Example: with {"A","B","C"} and row 1, the dialog opens on "B" and others is
// {"A","C"}, so keeping "B" unchanged is accepted while "A" or "C" is excluded.
void TFieldsOptionsPage::EditSelectedFieldExecute() {
    const int row = AdditionFieldsList->currentRow();
    if (row < 0 || AdditionFieldsList->selectedItems().isEmpty()) return;
    StringList others = AdditionFields();
    std::string name = others[static_cast<size_t>(row)];
    others.erase(others.begin() + row);
    // Another field's name would merge two fields into one.
    if (!ask_.inputValue(this, OptionText(Str::PropEditFieldCaption), OptionText(Str::PropEditFieldPrompt),
                         Concat(ReservedFieldNames(), others), name))
        return;
    const int at = InsertSorted(others, name);
    SetAdditionFields(others);
    AdditionFieldsList->setCurrentRow(at);
}

// The user confirms with the field's name filled into the prompt. takeItem detaches the item and
// delete frees it; since removal keeps the order, no re-sort is needed.
void TFieldsOptionsPage::DeleteSelectedFieldExecute() {
    const int row = AdditionFieldsList->currentRow();
    if (row < 0 || AdditionFieldsList->selectedItems().isEmpty()) return;
    const std::string name = FromQ(AdditionFieldsList->item(row)->text());
    if (!ConfirmOkCancel(this, Format(LoadStr(Str::PropDeleteFieldAsk), {name}))) return;
    delete AdditionFieldsList->takeItem(row);
    UpdateFieldActions();
}

// The current names are passed to ImportableFieldNames for comparison. With no candidates, the
// user is not asked. The names merged are those left in names after selectStrings returns true,
// each inserted in sorted order.
void TFieldsOptionsPage::ImportFieldsExecute() {
    if (!contacts_) return;
    StringList names = ImportableFieldNames(*contacts_, AdditionFields());
    if (names.empty() || !ask_.selectStrings(this, OptionText(Str::PropImportFieldsCaption), names)) return;
    StringList all = AdditionFields();
    for (const auto& n : names) InsertSorted(all, n);
    SetAdditionFields(all);
}

}  // namespace kv
