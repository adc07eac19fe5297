/*
 * Lets the user choose the tool bar buttons and their order with two lists, available and visible.
 * Each row carries its action name under kActionRole. Load splits the main window's actions into
 * buttons_ according to the stored layout, ShowToolbarLists rebuilds both widgets from buttons_,
 * and Store encodes the names of the visible rows. Because the visible list can be reordered by
 * dragging, every edit first reads buttons_ back from the widgets, changes it and then redraws
 * both lists.
 */
#include "dialogs/options/toolbar_page.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/image_strips.h"
#include "ui/qstr.h"

namespace kv {

namespace {
constexpr int kActionRole = Qt::UserRole;
const QColor kSeparatorColor(0x80, 0x80, 0x80);

// Names are read from the role data, not the shown text, so separators come back as
// kToolbarSeparator and a change of language does not alter the stored layout.
StringList NamesOf(const QListWidget* list) {
    StringList out;
    for (int i = 0; i < list->count(); ++i) out.push_back(FromQ(list->item(i)->data(kActionRole).toString()));
    return out;
}

// Removes every '&' mnemonic marker, so "&Open" is listed as "Open".
QString WithoutAmpersands(QString text) { return text.remove(QLatin1Char('&')); }
}  // namespace

TToolbarOptionsPage::TToolbarOptionsPage(QWidget* parent) : TOptionsPage(Str::PropPage13, parent) {
    setObjectName("ToolbarPage");
    GroupBox13 = new QGroupBox(this);
    GroupBox13->setObjectName("GroupBox13");
    AvailBtnsLabel = new QLabel(GroupBox13);
    AvailBtnsLabel->setObjectName("AvailBtnsLabel");
    AvailBntsListBox = new QListWidget(GroupBox13);
    AvailBntsListBox->setObjectName("AvailBntsListBox");
    AvailBtnsLabel->setBuddy(AvailBntsListBox);
    VisibleBtnsLabel = new QLabel(GroupBox13);
    VisibleBtnsLabel->setObjectName("VisibleBtnsLabel");
    VisibleBtnsListBox = new QListWidget(GroupBox13);
    VisibleBtnsListBox->setObjectName("VisibleBtnsListBox");
    // InternalMove lets rows be dragged within the visible list. After a drag the widget, not
    // buttons_, holds the current order.
    VisibleBtnsListBox->setDragDropMode(QAbstractItemView::InternalMove);
    VisibleBtnsLabel->setBuddy(VisibleBtnsListBox);
    AddTBButton = new QToolButton(GroupBox13);
    AddTBButton->setObjectName("AddTBButton");
    RemoveTBButton = new QToolButton(GroupBox13);
    RemoveTBButton->setObjectName("RemoveTBButton");
    LoadGlyphFromResource(AddTBButton, "BUTTON_RIGHTARROU_GLYPH");
    LoadGlyphFromResource(RemoveTBButton, "BUTTON_LEFTARROU_GLYPH");
    auto* arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(AddTBButton);
    arrows->addWidget(RemoveTBButton);
    arrows->addStretch();
    auto* grid = new QGridLayout(GroupBox13);
    grid->addWidget(AvailBtnsLabel, 0, 0);
    grid->addWidget(VisibleBtnsLabel, 0, 2);
    grid->addWidget(AvailBntsListBox, 1, 0);
    grid->addLayout(arrows, 1, 1);
    grid->addWidget(VisibleBtnsListBox, 1, 2);
    (new QVBoxLayout(this))->addWidget(GroupBox13);

    connect(AddTBButton, &QToolButton::clicked, this, &TToolbarOptionsPage::AddTBButtonClick);
    connect(RemoveTBButton, &QToolButton::clicked, this, &TToolbarOptionsPage::RemoveTBButtonClick);
    // Double-clicking a row does the same as the arrow button for that list.
    connect(AvailBntsListBox, &QListWidget::itemDoubleClicked, this, &TToolbarOptionsPage::AddTBButtonClick);
    connect(VisibleBtnsListBox, &QListWidget::itemDoubleClicked, this, &TToolbarOptionsPage::RemoveTBButtonClick);
}

void TToolbarOptionsPage::ApplyLanguage() {
    GroupBox13->setTitle(OptionText(Str::PropToolbarGroup));
    AvailBtnsLabel->setText(OptionText(Str::PropAvailButtons));
    VisibleBtnsLabel->setText(OptionText(Str::PropVisibleButtons));
}

void TToolbarOptionsPage::Load(const OptionValues& v) {
    actions_ = v.toolbarActions;
    std::vector<ToolbarAction> names;
    // Each action is offered by its object name, with a flag set when its "tag" property is
    // non-zero. That list and the stored layout decide what goes into buttons_.visible and what
    // goes into buttons_.available.
    for (QAction* a : actions_) names.push_back({a->objectName().toStdString(), a->property("tag").toInt() != 0});
    buttons_ = BuildToolbarButtonLists(v.toolbarLayout, names);
    ShowToolbarLists();
}

void TToolbarOptionsPage::Store(OptionValues& v) const {
    v.toolbarLayout = EncodeToolbarButtons(NamesOf(VisibleBtnsListBox));
}

void TToolbarOptionsPage::ApplyLook(const OptionsLook& look) {
    PaintWithLook(AvailBntsListBox, look.color);
    PaintWithLook(VisibleBtnsListBox, look.color);
}

void TToolbarOptionsPage::Entered() {
    AvailBntsListBox->viewport()->update();
    VisibleBtnsListBox->viewport()->update();
}

// Searches linearly by object name. An unknown name yields null, and its row is then shown with
// neither text nor icon.
QAction* TToolbarOptionsPage::FindToolbarAction(const std::string& name) const {
    for (QAction* a : actions_)
        if (a->objectName().toStdString() == name) return a;
    return nullptr;
}

void TToolbarOptionsPage::ShowToolbarLists() {
    const int itemHeight = PictureItemHeight(VisibleBtnsListBox, 16);
    auto fill = [&](QListWidget* list, const StringList& names) {
        list->clear();
        for (const auto& name : names) {
            auto* item = new QListWidgetItem(list);
            item->setData(kActionRole, QString::fromStdString(name));
            // Separators have no action, so they get the localized separator text in grey instead
            // of a name and an icon.
            if (name == kToolbarSeparator) {
                item->setText(OptionText(Str::PropSeparator));
                item->setForeground(kSeparatorColor);
            } else if (QAction* a = FindToolbarAction(name)) {
                item->setText(WithoutAmpersands(a->text()));
                item->setIcon(a->icon());
            }
            SetItemHeight(item, itemHeight);
        }
    };
    fill(VisibleBtnsListBox, buttons_.visible);
    fill(AvailBntsListBox, buttons_.available);
}

void TToolbarOptionsPage::AddTBButtonClick() {
    // Rebuilds buttons_ from the widgets so that a drag made since the last redraw is not lost.
    buttons_ = {NamesOf(VisibleBtnsListBox), NamesOf(AvailBntsListBox)};
    const int availRow = AvailBntsListBox->currentRow();
    // ShowToolbarButton returns the new row in the visible list, or a negative value, in which
    // case nothing is redrawn or selected.
    const int at = ShowToolbarButton(buttons_, availRow, VisibleBtnsListBox->currentRow());
    if (at < 0) return;
    ShowToolbarLists();
    VisibleBtnsListBox->setCurrentRow(at);
    // When the first available row was taken and rows remain, row 0 is selected again after the
    // redraw, so repeated clicks keep adding from the top.
    if (buttons_.available.size() > static_cast<size_t>(availRow) && availRow == 0) AvailBntsListBox->setCurrentRow(0);
}

void TToolbarOptionsPage::RemoveTBButtonClick() {
    buttons_ = {NamesOf(VisibleBtnsListBox), NamesOf(AvailBntsListBox)};
    const int from = VisibleBtnsListBox->currentRow();
    if (from < 0) return;
    const int at = HideToolbarButton(buttons_, from, AvailBntsListBox->currentRow());
    ShowToolbarLists();
    // When the result is negative, no available row is selected. Instead the visible selection
    // keeps its position, clamped to the last row: with from = 3 and 3 rows left, min(3, 2) = 2.
    if (at >= 0) AvailBntsListBox->setCurrentRow(at);
    else VisibleBtnsListBox->setCurrentRow(std::min(from, VisibleBtnsListBox->count() - 1));
}

void TToolbarOptionsPage::MoveVisibleButton(int from, int to) {
    buttons_ = {NamesOf(VisibleBtnsListBox), NamesOf(AvailBntsListBox)};
    // Works on the order just read from the widget and then selects the moved row at its new
    // place.
    MoveItemTo(buttons_.visible, from, to);
    ShowToolbarLists();
    VisibleBtnsListBox->setCurrentRow(to);
}

}  // namespace kv
