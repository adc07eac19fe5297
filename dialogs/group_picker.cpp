/*
 * Shows a copy of one record kind's branch of the group tree in its own model, greys out the
 * targets IsForbiddenTarget rules out, and returns the chosen path. Setup must run before the
 * dialog is shown: it fills the model and finds the root and the current node, which showEvent
 * then expands and selects. Each item keeps its raw text under kTextRole, so PathOf and FindPath
 * compare bytes, not display strings. Its image index under kImageRole also marks forbidden nodes,
 * which UpdateOk and Accept both refuse.
 */
#include "dialogs/group_picker.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/group_path.h"
#include "kv_strings.h"
#include "ui/qstr.h"
#include "ui/ui_utils.h"

namespace kv {

namespace {
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kTextRole = Qt::UserRole + 2;  // Windows-1251 bytes
const QColor kForbiddenColor(0x80, 0x80, 0x80);
}  // namespace

TSelectTreeNodeDialog::TSelectTreeNodeDialog(QWidget* parent) : TZTDialog(parent) {
    setObjectName("TSelectTreeNodeDialog");
    model_ = new QStandardItemModel(this);
    TreeView = new QTreeView(this);
    TreeView->setObjectName("TreeView");
    TreeView->setHeaderHidden(true);
    TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView->setIndentation(19);
    TreeView->setModel(model_);
    auto* buttons = NewOkCancelRow(this, OKBtn, CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TreeView);
    layout->addLayout(buttons);
    resize(321, 324);
    // OK is re-evaluated each time the current node moves.
    connect(TreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { UpdateOk(); });
    connect(OKBtn, &QPushButton::clicked, this, &TSelectTreeNodeDialog::Accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The model is still empty here, so there is no current node and OK starts disabled.
    UpdateOk();
}

void TSelectTreeNodeDialog::ApplyLanguage() {
    setWindowTitle(ToQ(LoadStr(Str::PickerCaption)));
    OKBtn->setText(ToQ(LoadStr(Str::EdOk)));
    CancelBtn->setText(ToQ(LoadStr(Str::EdCancel)));
}

void TSelectTreeNodeDialog::Setup(const TPickerBranch& branch, TPickMode mode, const std::string& currentPath,
                                  const std::function<QIcon(int)>& icons) {
    mode_ = mode;
    // Clearing deletes the previous items, so the pointers into them are reset as well.
    model_->clear();
    kindRoot_ = sourceNode_ = nullptr;
    std::vector<QStandardItem*> items;
    items.reserve(branch.size());
    for (const TPickerNode& n : branch) {
        auto* item = new QStandardItem(ToQ(n.text));
        item->setData(n.image, kImageRole);
        item->setData(QByteArray::fromStdString(n.text), kTextRole);
        // A node whose parent index is negative or not yet added goes to the top level, and the
        // first such node becomes the root. Nodes {root, -1}, {A, 0}, {B, 1} give root > A > B.
        const bool fits = n.parent >= 0 && n.parent < static_cast<int>(items.size());
        (fits ? items[static_cast<size_t>(n.parent)] : model_->invisibleRootItem())->appendRow(item);
        if (!fits && !kindRoot_) kindRoot_ = item;
        items.push_back(item);
    }
    // Without a root, no node is marked and nothing is preselected.
    if (!kindRoot_) return;
    // The current group: the first node below the root with its path.
    const QModelIndex source = currentPath.empty() ? QModelIndex() : FindPath(currentPath);
    sourceNode_ = source.isValid() ? model_->itemFromIndex(source) : nullptr;
    const StringList parts = SplitGroupPath(currentPath);
    sourceName_ = parts.empty() ? std::string() : parts.back();
    for (QStandardItem* item : items) {
        const bool isRoot = item == kindRoot_;
        // A forbidden node gets kForbiddenTargetImage, so the icon set next shows the forbidden
        // picture and IsForbidden recognises the node.
        if (IsForbiddenTarget(mode_, currentPath, sourceNode_ != nullptr, isRoot, PathOf(item->index()))) {
            item->setData(kForbiddenTargetImage, kImageRole);
            item->setForeground(kForbiddenColor);
        }
        if (icons) item->setIcon(icons(item->data(kImageRole).toInt()));
    }
    UpdateOk();
}

std::string TSelectTreeNodeDialog::PathOf(const QModelIndex& node) const {
    std::string path;
    // The loop stops at the top-level node, so the root is left out: root > Work > Clients gives
    // "Work\Clients", and the root itself gives "".
    for (QModelIndex n = node; n.isValid() && n.parent().isValid(); n = n.parent()) {
        const std::string text = n.data(kTextRole).toByteArray().toStdString();
        path = path.empty() ? text : text + "\\" + path;
    }
    return path;
}

bool TSelectTreeNodeDialog::IsForbidden(const QModelIndex& node) const {
    return !node.isValid() || node.data(kImageRole).toInt() == kForbiddenTargetImage;
}

QModelIndex TSelectTreeNodeDialog::FindPath(const std::string& path) const {
    if (!kindRoot_) return {};
    QStandardItem* node = kindRoot_;
    for (const std::string& part : SplitGroupPath(path)) {
        QStandardItem* next = nullptr;
        // The first child with matching text is taken; a part with no match makes the whole lookup
        // invalid.
        for (int i = 0; i < node->rowCount() && !next; ++i)
            if (node->child(i)->data(kTextRole).toByteArray().toStdString() == part) next = node->child(i);
        if (!next) return {};
        node = next;
    }
    return node->index();
}

void TSelectTreeNodeDialog::showEvent(QShowEvent* e) {
    TZTDialog::showEvent(e);
    if (kindRoot_) TreeView->expandRecursively(kindRoot_->index());
    if (sourceNode_) {
        TreeView->setCurrentIndex(sourceNode_->index());
        TreeView->scrollTo(sourceNode_->index());
    }
    UpdateOk();
}

void TSelectTreeNodeDialog::UpdateOk() {
    const QModelIndex current = TreeView->currentIndex();
    OKBtn->setEnabled(current.isValid() && !IsForbidden(current));
}

void TSelectTreeNodeDialog::Accept() {
    const QModelIndex current = TreeView->currentIndex();
    // OK is checked again here because Accept is reached only through the button, but the current
    // node could have changed.
    if (IsForbidden(current)) return;
    targetPath_ = PathOf(current);
    // In group modes the moved group keeps its name under the target: target "Home" with source
    // name "Clients" becomes JoinGroupPath("Home", "Clients"). For records, the new path is the
    // target itself.
    newPath_ = IsGroupMode(mode_) ? JoinGroupPath(targetPath_, sourceName_) : targetPath_;
    accept();
}

// newPath is read as the current group's path on entry; on cancel both strings are left as they
// were and false is returned.
bool SelectTargetGroup(QWidget* owner, const TPickerBranch& branch, TPickMode mode,
                       const std::function<QIcon(int)>& icons, std::string& newPath, std::string& targetPath) {
    TSelectTreeNodeDialog dialog(owner);
    dialog.Setup(branch, mode, newPath, icons);
    dialog.Loaded();
    if (dialog.exec() != QDialog::Accepted) return false;
    newPath = dialog.NewPath();
    targetPath = dialog.TargetPath();
    return true;
}

}  // namespace kv
