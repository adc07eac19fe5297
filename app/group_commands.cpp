// Group commands: adding, renaming and deleting groups, rebuilding the tree,
// the alphabet and the walk round the three roots, and the tree's pop-up menu.
#include <QAction>
#include <QApplication>
#include <QMenu>

#include "app/group_tree.h"
#include "app/record_lists.h"
#include "app/window_feature.h"

namespace kv {

namespace {

class GroupCommands : public WindowFeature {
public:
    explicit GroupCommands(FeatureContext& window) : WindowFeature(window) {
        GroupTree& tree = w_.Tree();
        Commands().Bind(Feature::Groups, Cmd::AddGroupAction, [&tree] { tree.AddGroup(); });
        Commands().Bind(Feature::Groups, Cmd::DeleteGroupAction, [&tree] { tree.DeleteGroup(); });
        Commands().Bind(Feature::Groups, Cmd::RenameGroupAction, [&tree] { tree.RenameGroup(); });
        Commands().Bind(Feature::Groups, Cmd::UpdateTreeAction, [&tree] { tree.BuildGroupTree(); });
        Commands().Bind(Feature::Groups, Cmd::GoToAlphabetTreeItem, [&tree] { tree.GoToAlphabetTreeItem(); });
        Commands().Bind(Feature::Groups, Cmd::ShowHideTicker, [this] { ShowHideTicker(); });
        (*this)[Cmd::EmptyGroupItem]->setVisible(false);

        // The renamed node stays selected, so its list is not filled again:
        // the rows it shows are told that their group changed.
        QObject::connect(&tree, &GroupTree::recordGroupsRenamed, &tree, [this](TGroupKind kind) {
            if (RecordListView* view = w_.Lists().View(static_cast<int>(kind))) view->ListModel()->RecordsChanged();
        });
        tree.setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(&tree, &QWidget::customContextMenuRequested, &tree, [this](const QPoint& pos) {
            PreparePopup();
            w_.Menu(MenuId::TreePopupMenu)->popup(w_.Tree().viewport()->mapToGlobal(pos));
        });
    }

    void Update() override {
        const bool built = w_.TreeBuilt();
        GroupTree& tree = w_.Tree();
        (*this)[Cmd::AddGroupAction]->setEnabled(built && tree.CanAddGroup());
        (*this)[Cmd::DeleteGroupAction]->setEnabled(built && tree.CanDeleteGroup());
        (*this)[Cmd::RenameGroupAction]->setEnabled(built && tree.CanRenameGroup());
        (*this)[Cmd::UpdateTreeAction]->setEnabled(built);
        (*this)[Cmd::GoToAlphabetTreeItem]->setEnabled(built);
        (*this)[Cmd::ShowHideTicker]->setEnabled(built);
    }

private:
    // The empty-group item shows only with Ctrl held over an empty group.
    void PreparePopup() {
        w_.UpdateCommands();
        const bool ctrl = QApplication::queryKeyboardModifiers() & Qt::ControlModifier;
        const QAbstractItemModel* contacts = w_.Lists().ContactsView()->model();
        (*this)[Cmd::EmptyGroupItem]->setVisible(
            w_.TreeBuilt() && w_.Tree().EmptyGroupItemVisible(ctrl, contacts ? contacts->rowCount() : 0));
    }

    // Collapses the selected node and moves round the roots: memos, tasks,
    // contacts.
    void ShowHideTicker() {
        GroupTree& tree = w_.Tree();
        const QModelIndex selected = tree.SelectedNode();
        if (selected.isValid()) tree.collapse(selected);
        QModelIndex next;
        bool expand = true;
        if (tree.SelectedImage() == tiMemosRoot) {
            next = tree.TasksRoot();
            expand = false;
        } else if (tree.SelectedImage() == tiTasksRoot) {
            next = tree.ContactsRoot();
        } else {
            next = tree.MemosRoot();
        }
        tree.SelectNode(next);
        if (expand) tree.expand(next);
    }
};

}  // namespace

std::unique_ptr<WindowFeature> NewGroupCommands(FeatureContext& window) {
    return std::make_unique<GroupCommands>(window);
}

}  // namespace kv
