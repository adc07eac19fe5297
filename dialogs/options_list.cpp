/*
 * Shows sections of check or radio options as a two-level tree. The state lives in model_, and the
 * tree only mirrors it. Each node carries its section and item number in data roles, and a
 * section's top-level position equals its section number. Clicks on an item's picture and expand
 * or collapse actions go to the model, and after any change Refresh repaints that section's
 * pictures and colours from the model. TOptionsTreeDialogForm puts one such list in an OK/Cancel
 * dialog with collapsing turned off.
 */
#include "dialogs/options_list.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "kv_strings.h"
#include "ui/qstr.h"
#include "ui/ui_utils.h"

namespace kv {

// The model's picture numbers are used directly as strip indices, so they must equal the strip's
// kOpt constants. The build fails if the two drift apart.
static_assert(int(TOptionsListModel::kImgCheckSectionCollapsed) == kOptCheckSectionCollapsed &&
              int(TOptionsListModel::kImgRadioSectionExpanded) == kOptRadioSectionExpanded &&
              int(TOptionsListModel::kImgCheckOn) == kOptCheckOn && int(TOptionsListModel::kImgRadioOn) == kOptRadioOn &&
              int(TOptionsListModel::kImgDisabled) == kOptDisabled,
              "the option list's pictures follow the strip");

namespace {
// Holds the section number and is stored on section nodes and item nodes alike.
constexpr int kSectionRole = Qt::UserRole + 1;
constexpr int kItemRole = Qt::UserRole + 2;  // -1 on a section node
}  // namespace

TOptionsList::TOptionsList(QWidget* parent) : QWidget(parent), images_(16, 16, "OPTCHECKLIST") {
    LoadImageStrip(images_);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName("OptionsTree");
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(false);
    tree_->setItemsExpandable(true);
    tree_->setExpandsOnDoubleClick(true);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setIconSize(QSize(16, 16));
    tree_->setIndentation(16);
    // Mouse presses on the viewport are filtered so that a click can be tested against the picture
    // area.
    tree_->viewport()->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree_);
    resize(200, 100);
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, &TOptionsList::SelectionChanged);
    connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
        const int section = node->data(0, kSectionRole).toInt();
        model_.SetExpanded(section, true);
        Refresh(section);
    });
    connect(tree_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) {
        const int section = node->data(0, kSectionRole).toInt();
        // When the model refuses the collapse, the node is expanded again so the tree keeps
        // matching the model.
        if (!model_.SetExpanded(section, false)) node->setExpanded(true);
        Refresh(section);
    });
}

TOptionsList::~TOptionsList() = default;

// A section's node is the top-level item at the same position. This holds only while sections are
// added one after another at the end.
QTreeWidgetItem* TOptionsList::SectionNode(int section) const { return tree_->topLevelItem(section); }

QTreeWidgetItem* TOptionsList::ItemNode(int section, int item) const {
    QTreeWidgetItem* node = SectionNode(section);
    return node ? node->child(item) : nullptr;
}

// Adds the section's node and one child per item at the end of the tree, expanded, and returns the
// section number unchanged.
int TOptionsList::AddNodes(int section) {
    auto* node = new QTreeWidgetItem(tree_, QStringList(ToQ(model_.SectionCaption(section))));
    node->setData(0, kSectionRole, section);
    node->setData(0, kItemRole, -1);
    QFont font = tree_->font();
    font.setBold(true);
    font.setUnderline(true);
    node->setFont(0, font);
    for (int i = 0; i < model_.ItemCount(section); ++i) {
        auto* child = new QTreeWidgetItem(node, QStringList(ToQ(model_.ItemCaption(section, i))));
        child->setData(0, kSectionRole, section);
        child->setData(0, kItemRole, i);
    }
    node->setExpanded(true);
    Refresh(section);
    return section;
}

int TOptionsList::AddCheckSection(const std::string& caption, const StringList& items, const std::string& states) {
    return AddNodes(model_.AddCheckSection(caption, items, states));
}

int TOptionsList::AddRadioSection(const std::string& caption, const StringList& items, const std::string& states) {
    return AddNodes(model_.AddRadioSection(caption, items, states));
}

void TOptionsList::SetSectionEnabled(int section, bool enabled) {
    model_.SetSectionEnabled(section, enabled);
    Refresh(section);
}

void TOptionsList::SetAllowCollapse(bool allow) {
    model_.SetAllowCollapse(allow);
    for (int i = 0; i < model_.SectionCount(); ++i) {
        SectionNode(i)->setExpanded(true);
        Refresh(i);
    }
}

void TOptionsList::Refresh(int section) {
    QTreeWidgetItem* node = SectionNode(section);
    if (!node) return;
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    const QColor normal = palette().color(QPalette::Active, QPalette::Text);
    auto paint = [&](QTreeWidgetItem* n, int image) {
        n->setIcon(0, images_.Icon(image));
        // Pictures numbered kOptDisabled and above are disabled states, so their text is drawn in
        // the palette's disabled text colour.
        n->setForeground(0, image >= kOptDisabled ? grey : normal);
    };
    paint(node, model_.SectionImage(section));
    for (int i = 0; i < model_.ItemCount(section); ++i) paint(node->child(i), model_.ItemImage(section, i));
}

bool TOptionsList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tree_->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mouse->position().toPoint();
        QTreeWidgetItem* node = tree_->itemAt(pos);
        // Only left presses on item rows count. Section rows carry -1 and are skipped.
        if (mouse->button() == Qt::LeftButton && node && node->data(0, kItemRole).toInt() >= 0) {
            // Only the picture acts: it stands at the start of the row's text
            // rectangle.
            const QRect rect = tree_->visualItemRect(node);
            // The picture area runs from the row's left edge for the icon width plus 4 pixels.
            // With rect.left() at 20 and 16-pixel icons, x from 20 to 39 acts.
            const int pictureEnd = rect.left() + tree_->iconSize().width() + 4;
            if (pos.x() >= rect.left() && pos.x() < pictureEnd) {
                const int section = node->data(0, kSectionRole).toInt();
                // Click returns true only when it changed something. Then the section is repainted
                // and OnChange is emitted.
                if (model_.Click(section, node->data(0, kItemRole).toInt())) {
                    Refresh(section);
                    emit OnChange(this);
                }
            }
        }
    }
    // The press is always passed on, so the row is still selected as usual.
    return QWidget::eventFilter(watched, event);
}

void TOptionsList::SelectionChanged() {
    const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
    if (selected.isEmpty()) return;
    QTreeWidgetItem* node = selected.front();
    const int section = node->data(0, kSectionRole).toInt();
    const int item = node->data(0, kItemRole).toInt();
    // A section row reports its section, and an item row also reports its item number, both with
    // the caption shown.
    if (item < 0) emit OnSelectSection(this, section, node->text(0));
    else emit OnSelectItem(this, section, node->text(0), item);
}

TOptionsList* CreateOptionsList(QWidget* parent) {
    auto* list = new TOptionsList(parent);
    // A parent without a layout gets a vertical one with no margins, so the list fills the parent.
    if (!parent->layout()) {
        auto* layout = new QVBoxLayout(parent);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    parent->layout()->addWidget(list);
    return list;
}

TOptionsTreeDialogForm::TOptionsTreeDialogForm(QWidget* parent) : TZTDialog(parent) {
    setObjectName("TOptionsTreeDialogForm");
    BGTreePanel = new QFrame(this);
    BGTreePanel->setFrameShape(QFrame::NoFrame);
    List = CreateOptionsList(BGTreePanel);
    // SetAllowCollapse expands every section already present. Sections added later are expanded by
    // AddNodes.
    List->SetAllowCollapse(false);
    // Replaces the zero margins that CreateOptionsList gave the panel's new layout.
    BGTreePanel->layout()->setContentsMargins(4, 4, 4, 4);
    auto* buttons = NewOkCancelRow(this, OKBtn, CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(BGTreePanel, 1);
    layout->addLayout(buttons);
    resize(401, 296);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    Loaded();
}

void TOptionsTreeDialogForm::ApplyLanguage() {
    OKBtn->setText(ToQ(LoadStr(Str::OptTreeOK)));
    CancelBtn->setText(ToQ(LoadStr(Str::OptTreeCancel)));
}

}  // namespace kv
