/*
 * The options page that picks which contact fields the list shows as columns, and in what order,
 * using an available list and a visible list side by side. Each list item carries its field's kind
 * and name in two data roles, so FieldsOf rebuilds the fields from whatever the widgets show now,
 * including a reorder made by dragging. Every edit follows one pattern: read both widgets back
 * into columns_, change the vectors, then let ShowColumnLists refill both widgets and set the
 * current row. Load and Entered go through SetVisibleFields, which merges the stored string with
 * the fields page's current additional names, and Store serializes the visible widget's rows.
 */
#include "dialogs/options/columns_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/settings_pool.h"
#include "dialogs/options/fields_page.h"
#include "ui/qstr.h"

namespace kv {

namespace {
// The kind goes in kFieldRole as an int and the name in kFieldNameRole; ShowColumnLists writes
// these roles and FieldOfItem reads them, so the two must agree.
constexpr int kFieldRole = Qt::UserRole;
constexpr int kFieldNameRole = Qt::UserRole + 1;

// The field is rebuilt from the data roles, not from the shown caption; the int kind is narrowed
// back to uint8_t.
TContactField FieldOfItem(const QListWidgetItem* item) {
    return TContactField(static_cast<uint8_t>(item->data(kFieldRole).toInt()),
                         FromQ(item->data(kFieldNameRole).toString()));
}

// Returns the fields in widget row order, so an InternalMove drag in the visible list is reflected
// in the result.
std::vector<TContactField> FieldsOf(const QListWidget* list) {
    std::vector<TContactField> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(FieldOfItem(list->item(i)));
    return out;
}
}  // namespace

// fields_ is held by reference, so the fields page must outlive this page; the image strip is 16
// by 16 and its file comes from the "Fields Images" key of the Tuneup section.
TColumnsOptionsPage::TColumnsOptionsPage(const TFieldsOptionsPage& fields, QWidget* parent)
    : TOptionsPage(Str::PropPage4, parent), fields_(fields), fieldImages_(16, 16, "FIELDSIMAGELIST") {
    setObjectName("ColumnsPage");
    LoadImageStripFromFileOrResource(fieldImages_, fieldImages_.Name(),
                                     ToQ(IniReadString(GetIniFileName(), kTuneupSection, "Fields Images", "")));
    ListSetupCB = new QGroupBox(this);
    ListSetupCB->setObjectName("ListSetupCB");
    AvailFieldsLabel = new QLabel(ListSetupCB);
    AvailFieldsLabel->setObjectName("AvailFieldsLabel");
    AvailFListBoxListBox = new QListWidget(ListSetupCB);
    AvailFListBoxListBox->setObjectName("AvailFListBoxListBox");
    AvailFieldsLabel->setBuddy(AvailFListBoxListBox);
    VisibleFieldsLabel = new QLabel(ListSetupCB);
    VisibleFieldsLabel->setObjectName("VisibleFieldsLabel");
    VisibleFListBoxListBox = new QListWidget(ListSetupCB);
    VisibleFListBoxListBox->setObjectName("VisibleFListBoxListBox");
    // Dragging reorders only inside the visible list; the new order reaches the settings because
    // every later read goes through FieldsOf.
    VisibleFListBoxListBox->setDragDropMode(QAbstractItemView::InternalMove);
    VisibleFieldsLabel->setBuddy(VisibleFListBoxListBox);
    AddFieldSpeedButton = new QToolButton(ListSetupCB);
    AddFieldSpeedButton->setObjectName("AddFieldSpeedButton");
    RemoveFieldSpeedButton = new QToolButton(ListSetupCB);
    RemoveFieldSpeedButton->setObjectName("RemoveFieldSpeedButton");
    // Both lists size their icons to the strip's image size, so any change to the strip size
    // carries over.
    for (QListWidget* l : {AvailFListBoxListBox, VisibleFListBoxListBox})
        l->setIconSize(QSize(fieldImages_.Width(), fieldImages_.Height()));
    LoadGlyphFromResource(AddFieldSpeedButton, "BUTTON_RIGHTARROU_GLYPH");
    LoadGlyphFromResource(RemoveFieldSpeedButton, "BUTTON_LEFTARROU_GLYPH");
    auto* arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(AddFieldSpeedButton);
    arrows->addWidget(RemoveFieldSpeedButton);
    arrows->addStretch();
    // Labels sit in row 0 and lists in row 1, with the arrow buttons in the middle column between
    // the two lists.
    auto* grid = new QGridLayout(ListSetupCB);
    grid->addWidget(AvailFieldsLabel, 0, 0);
    grid->addWidget(VisibleFieldsLabel, 0, 2);
    grid->addWidget(AvailFListBoxListBox, 1, 0);
    grid->addLayout(arrows, 1, 1);
    grid->addWidget(VisibleFListBoxListBox, 1, 2);
    (new QVBoxLayout(this))->addWidget(ListSetupCB);

    connect(AddFieldSpeedButton, &QToolButton::clicked, this, &TColumnsOptionsPage::AddFieldClick);
    connect(RemoveFieldSpeedButton, &QToolButton::clicked, this, &TColumnsOptionsPage::RemoveFieldClick);
    // A double-click moves an item to the other list, the same as the arrow buttons; the slots
    // ignore the clicked item and use the current row.
    connect(AvailFListBoxListBox, &QListWidget::itemDoubleClicked, this, &TColumnsOptionsPage::AddFieldClick);
    connect(VisibleFListBoxListBox, &QListWidget::itemDoubleClicked, this, &TColumnsOptionsPage::RemoveFieldClick);
}

void TColumnsOptionsPage::ApplyLanguage() {
    ListSetupCB->setTitle(OptionText(Str::PropListSetup));
    AvailFieldsLabel->setText(OptionText(Str::PropAvailFields));
    VisibleFieldsLabel->setText(OptionText(Str::PropVisibleFields));
}

void TColumnsOptionsPage::Load(const OptionValues& v) { SetVisibleFields(v.visibleFields); }

void TColumnsOptionsPage::Store(OptionValues& v) const { v.visibleFields = VisibleFields(); }

void TColumnsOptionsPage::ApplyLook(const OptionsLook& look) {
    PaintWithLook(AvailFListBoxListBox, look.color);
    PaintWithLook(VisibleFListBoxListBox, look.color);
}

// Additional fields added on the fields page show up here.
void TColumnsOptionsPage::Entered() { SetVisibleFields(VisibleFields()); }

// The stored string is parsed into a field set, and BuildColumnLists combines it with the fields
// page's additional names to produce both the visible and the available vectors.
void TColumnsOptionsPage::SetVisibleFields(const std::string& stored) {
    TContactFieldsSet set;
    set.LoadFromString(stored);
    columns_ = BuildColumnLists(set, fields_.AdditionFields());
    ShowColumnLists();
}

// Fields are added in the visible list's row order, so the stored string follows what the user
// sees, including any drag reorder.
std::string TColumnsOptionsPage::VisibleFields() const {
    TContactFieldsSet set;
    set.Clear();
    for (const auto& f : FieldsOf(VisibleFListBoxListBox)) set.Add(f);
    return set.SaveToString();
}

// Both widgets are cleared and refilled, which drops any selection, so callers set the current row
// afterwards. Icon 0 marks built-in fields and icon 1 marks additional ones, and each row height
// is fitted to the strip's image height.
void TColumnsOptionsPage::ShowColumnLists() {
    auto fill = [this](QListWidget* list, const std::vector<TContactField>& fields) {
        list->clear();
        for (const auto& f : fields) {
            auto* item = new QListWidgetItem(fieldImages_.Icon(f.IsBuiltIn() ? 0 : 1), ToQ(f.GetCaption()), list);
            item->setData(kFieldRole, int(f.Kind()));
            item->setData(kFieldNameRole, ToQ(f.Name()));
            SetItemHeight(item, PictureItemHeight(list, fieldImages_.Height()));
        }
    };
    fill(VisibleFListBoxListBox, columns_.visible);
    fill(AvailFListBoxListBox, columns_.available);
}

// With no current row in the available list, nothing happens. Both lists are read back first, so a
// drag reorder in the visible list survives the refill. TransferItem places the field relative to
// the visible list's current row, which is -1 when none, and the row it returns becomes current.
void TColumnsOptionsPage::AddFieldClick() {
    const int from = AvailFListBoxListBox->currentRow();
    if (from < 0) return;
    columns_.visible = FieldsOf(VisibleFListBoxListBox);
    columns_.available = FieldsOf(AvailFListBoxListBox);
    const int at = TransferItem(columns_.available, from, columns_.visible, VisibleFListBoxListBox->currentRow());
    ShowColumnLists();
    VisibleFListBoxListBox->setCurrentRow(at);
}

// This mirrors AddFieldClick: the visible list's current row moves to the available list, placed
// relative to the available list's current row.
void TColumnsOptionsPage::RemoveFieldClick() {
    const int from = VisibleFListBoxListBox->currentRow();
    if (from < 0) return;
    columns_.visible = FieldsOf(VisibleFListBoxListBox);
    columns_.available = FieldsOf(AvailFListBoxListBox);
    const int at = TransferItem(columns_.visible, from, columns_.available, AvailFListBoxListBox->currentRow());
    ShowColumnLists();
    AvailFListBoxListBox->setCurrentRow(at);
}

// Here `from` and `to` are rows of the visible list; after the refill, row `to` is selected.
void TColumnsOptionsPage::MoveVisibleField(int from, int to) {
    columns_.visible = FieldsOf(VisibleFListBoxListBox);
    columns_.available = FieldsOf(AvailFListBoxListBox);
    MoveItemTo(columns_.visible, from, to);
    ShowColumnLists();
    VisibleFListBoxListBox->setCurrentRow(to);
}

}  // namespace kv
