// Moves: records and groups moved to other groups (by the group picker or by
// dragging onto the tree), going to a record, the navigation history over the
// records opened or made, and going to the group of the focused record.
#include <QAction>
#include <QApplication>
#include <QStandardItemModel>
#include <optional>

#include "app/detail_pane.h"
#include "app/group_tree.h"
#include "app/record_lists.h"
#include "app/window_feature.h"
#include "core/group_moves.h"
#include "core/move_history.h"
#include "core/records.h"
#include "core/reminder.h"
#include "core/utils.h"
#include "dialogs/group_picker.h"
#include "kv_strings.h"
#include "ui/msgbox.h"
#include "ui/qstr.h"

namespace kv {

namespace {

// The group a record belongs to, whatever its kind.
std::optional<std::string> GroupOf(const TAbstractRecord& record) {
    // Works out the record's kind by dynamic_cast; a contact's group is turned into a string with
    // str(). Any other kind gives nullopt. Callers take that as "no group": GotoCurrentRecGroup
    // then beeps, and MoveRecordActionExecute opens the picker with no group marked.
    if (auto* c = dynamic_cast<const TAddressRecord*>(&record)) return c->group.str();
    if (auto* m = dynamic_cast<const TMemosRecord*>(&record)) return m->group;
    if (auto* t = dynamic_cast<const TReminderRecord*>(&record)) return t->group;
    return std::nullopt;
}

// A record of any other kind is left unchanged, without an error, so MoveRecords still renews its
// id and counts the change.
void SetGroupOf(TAbstractRecord& record, const std::string& group) {
    if (auto* c = dynamic_cast<TAddressRecord*>(&record))
        c->group = group;
    else if (auto* m = dynamic_cast<TMemosRecord*>(&record))
        m->group = group;
    else if (auto* t = dynamic_cast<TReminderRecord*>(&record))
        t->group = group;
}

// Only the three group images are taken as groups. Roots, the alphabet and letters give nullopt,
// which keeps the Move Group command disabled there and makes MoveGroupActionExecute return
// without doing anything.
std::optional<TGroupKind> KindOfGroupImage(int image) {
    switch (image) {
    case tiContactGroup: return TGroupKind::Contacts;
    case tiMemoGroup: return TGroupKind::Memos;
    case tiTaskGroup: return TGroupKind::Tasks;
    default: return std::nullopt;
    }
}

// Holds the detail pane still while a record is looked for, and lets it
// follow the selection afterwards, however the search ends.
class DetailHold {
public:
    // The pane is held and disabled before GoToRecord changes the tree node and the list
    // selection, so it does not redraw for each step on the way to the record.
    explicit DetailHold(FeatureContext& w) : w_(w) {
        w_.Detail().SetRefreshHeld(true);
        w_.Detail().setEnabled(false);
    }
    // Runs on every way out of GoToRecord, including its early false return. It undoes the
    // constructor in reverse order, then posts RestartDetailTimer so the pane shows the final
    // selection once.
    ~DetailHold() {
        w_.Detail().setEnabled(true);
        w_.Detail().SetRefreshHeld(false);
        w_.PostMessage(MainMsg::RestartDetailTimer);
    }
    DetailHold(const DetailHold&) = delete;
    DetailHold& operator=(const DetailHold&) = delete;

private:
    FeatureContext& w_;
};

// Binds its five commands and the tree's drop handler once, when it is made. Everything after that
// comes in through Update, Handle, the NavigationActions calls or a drop.
class MovesCommands : public QObject, public FeatureWith<NavigationActions> {
public:
    explicit MovesCommands(FeatureContext& context) : FeatureWith(context) {
        Commands().Bind(Feature::Moves, Cmd::MoveRecordAction, [this] { MoveRecordActionExecute(); });
        Commands().Bind(Feature::Moves, Cmd::MoveGroupAction, [this] { MoveGroupActionExecute(); });
        Commands().Bind(Feature::Moves, Cmd::GotoGurrentRecGroupAction, [this] { GotoCurrentRecGroup(); });
        Commands().Bind(Feature::Moves, Cmd::NavigationHistoryGotoPriorAction, [this] { Step(false); });
        Commands().Bind(Feature::Moves, Cmd::NavigationHistoryGotoNextAction, [this] { Step(true); });
        w_.Tree().DropHandler = [this](const QString& source, const QModelIndex& node, bool drop) {
            return TreeDrop(source, node, drop);
        };
    }

    // Features go after the window's views (the tree among them), so the
    // tree's drop handler dies with the tree.

    void Update() override {
        const bool built = w_.TreeBuilt();
        GroupTree& tree = w_.Tree();
        RecordLists& lists = w_.Lists();
        const int page = lists.CurrentPage();
        // Counts the selection on the current page; both Move Record and Go To Group depend on it.
        const size_t selected = lists.SelectedRecords(page).size();
        (*this)[Cmd::MoveRecordAction]->setEnabled(built && selected > 0);
        (*this)[Cmd::MoveGroupAction]->setEnabled(built && KindOfGroupImage(tree.SelectedImage()).has_value());
        (*this)[Cmd::NavigationHistoryGotoPriorAction]->setEnabled(built);
        (*this)[Cmd::NavigationHistoryGotoNextAction]->setEnabled(built);
        // Only where a list mixes records of many groups.
        const int image = tree.SelectedImage();
        // The roots, the alphabet and a letter are the nodes whose lists show records of many
        // groups; on a group node the record's group is already the one shown.
        const bool mixed = image == tiContactsRoot || image == tiAlphabetRoot || image == tiLetter ||
                           image == tiMemosRoot || image == tiTasksRoot;
        (*this)[Cmd::GotoGurrentRecGroupAction]->setVisible(built && mixed);
        (*this)[Cmd::GotoGurrentRecGroupAction]->setEnabled(built && mixed && selected == 1);
    }

    // The message text is a record id. Contacts are searched first, then memos, never tasks. True
    // is returned even when nothing is found, so no later feature gets the message.
    bool Handle(MainMsg msg, int, const QString& text) override {
        if (msg != MainMsg::GotoAssociation) return false;
        const TGroupTreeLists& l = w_.Tree().Lists();
        const std::string key = FromQ(text);
        TAbstractRecord* record = l.contacts ? FindRecordById(key, *l.contacts) : nullptr;
        if (!record && l.memos) record = FindRecordById(key, *l.memos);
        if (!record) {
            QApplication::beep();
            ShowError(w_.Window(), LoadStr(Str::MainAssociationNotFound));
        } else if (!GoToRecord(*record)) {
            QApplication::beep();
        }
        return true;
    }

    // NavigationActions

    bool GoToRecord(const TAbstractRecord& record) override {
        // The record's dynamic type picks both the page and the root node to show.
        GroupTree& tree = w_.Tree();
        int page;
        QModelIndex root;
        if (dynamic_cast<const TAddressRecord*>(&record)) {
            page = lpContacts;
            root = tree.ContactsRoot();
        } else if (dynamic_cast<const TMemosRecord*>(&record)) {
            page = lpMemos;
            root = tree.MemosRoot();
        } else if (dynamic_cast<const TReminderRecord*>(&record)) {
            page = lpTasks;
            root = tree.TasksRoot();
        } else {
            RaiseInternalError("398A804A-893B-4FF0-8362-E560E9FB3EEB");
        }
        // The hold is made only after the kind is known. It is released on every return below, the
        // false one included.
        DetailHold hold(w_);
        // Selecting the kind's root makes the list show every record of that kind, so the record
        // can be found wherever its group is.
        tree.SelectNode(root);
        RecordLists& lists = w_.Lists();
        lists.ClearListSelection(page);
        lists.SelectRecord(page, &record);
        const std::vector<TAbstractRecord*> selected = lists.SelectedRecords(page);
        // The record may not be in the list (filtered out, for one). This check returns false
        // unless exactly that record ended up selected.
        if (selected.size() != 1 || selected.front() != &record) return false;
        RecordListView* view = lists.View(page);
        // The selected row is brought into view and the list gets the focus, so the user lands on
        // the record.
        view->scrollTo(view->currentIndex());
        view->setFocus();
        return true;
    }

    void AddToNavigationHistory(TAbstractRecord& record) override {
        if (TMoveHistory* h = History()) h->Add(record);
    }

private:
    // ------------------------------------------------------------ history

    // Made over the record lists the tree shows, and made anew when those
    // lists are replaced.
    TMoveHistory* History() {
        // No history until the tree has all three lists.
        const TGroupTreeLists& l = w_.Tree().Lists();
        if (!l.contacts || !l.memos || !l.tasks) return nullptr;
        // When any of the three list pointers differs from the ones it was made over, a new
        // history is made, and the old one goes with all its entries.
        if (!history_ || historyLists_.contacts != l.contacts || historyLists_.memos != l.memos ||
            historyLists_.tasks != l.tasks) {
            history_ = std::make_unique<TMoveHistory>(*l.contacts, *l.memos, *l.tasks);
            historyLists_ = l;
        }
        return history_.get();
    }

    // Back or forward; the end of the history is no fault, a record that
    // is not shown (filtered out) is.
    void Step(bool forward) {
        TMoveHistory* h = History();
        TAbstractRecord* record = nullptr;
        // No history, or its end, returns quietly. Only a record that cannot be shown beeps.
        if (!h || !(forward ? h->GoNext(record) : h->GoPrior(record))) return;
        if (!GoToRecord(*record)) QApplication::beep();
    }

    // ------------------------------------------------------------ the record's group

    void GotoCurrentRecGroup() {
        // Pending events run before the focused record is read.
        QApplication::processEvents();
        RecordLists& lists = w_.Lists();
        GroupTree& tree = w_.Tree();
        const int page = lists.CurrentPage();
        std::string fullPath;
        if (TAbstractRecord* focused = lists.FocusedRecord(page)) {
            // Indexed by the page, like the tables in MoveRecordActionExecute: the pages count
            // from zero in the order contacts, memos, tasks.
            const QModelIndex roots[] = {tree.ContactsRoot(), tree.MemosRoot(), tree.TasksRoot()};
            if (const auto group = GroupOf(*focused)) {
                // Set before the node changes, so the list, once filled for the group, selects the
                // same record. It is cleared again at the failure branch.
                lists.SelectAfterFill = focused;
                // For example, a root whose text is "Contacts" and a record in group
                // "Work\Clients" give "Contacts\Work\Clients".
                fullPath = tree.NodeText(roots[page]) + '\\' + *group;
            }
        }
        // fullPath stays empty when nothing is focused or the record has no group; that case beeps
        // like a path that is not found.
        if (!fullPath.empty() && SelectNodeByFullPath(fullPath)) {
            QApplication::processEvents();
            lists.View(page)->setFocus();
        } else {
            lists.SelectAfterFill = nullptr;
            QApplication::beep();
        }
    }

    // The first node, in tree order, whose path from the top of the tree (the
    // root's text included) is `path`; the alphabet is not looked at.
    bool SelectNodeByFullPath(const std::string& path) {
        GroupTree& tree = w_.Tree();
        // The search starts at the model's invisible top with an empty prefix, so the first
        // level's paths are the roots' own texts.
        const QModelIndex found = FindFullPath(tree.Model(), QModelIndex(), std::string(), path);
        if (!found.isValid()) return false;
        tree.SelectNode(found);
        tree.viewport()->repaint();
        return true;
    }

    QModelIndex FindFullPath(const QAbstractItemModel* model, const QModelIndex& parent, const std::string& above,
                             const std::string& path) {
        GroupTree& tree = w_.Tree();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex node = model->index(row, 0, parent);
            const int image = tree.NodeImage(node);
            // The alphabet branches are skipped along with all their children, so a letter node is
            // never matched.
            if (image == tiAlphabetRoot || image == tiLetter) continue;
            const std::string nodePath = above.empty() ? tree.NodeText(node) : above + '\\' + tree.NodeText(node);
            if (nodePath == path) return node;
            // The search goes down only where the path continues past this node at a separator.
            // For "Work\Tasks", a node "Workshop" is not entered, while "Work" is.
            if (path.compare(0, nodePath.size() + 1, nodePath + '\\') == 0)
                if (QModelIndex below = FindFullPath(model, node, nodePath, path); below.isValid()) return below;
        }
        return {};
    }

    // ------------------------------------------------------------ moving

    QModelIndex RootOf(TGroupKind kind) const {
        GroupTree& tree = w_.Tree();
        switch (kind) {
        case TGroupKind::Contacts: return tree.ContactsRoot();
        case TGroupKind::Memos: return tree.MemosRoot();
        case TGroupKind::Tasks: return tree.TasksRoot();
        }
        return {};
    }

    // The kind's branch as the picker takes it.
    TPickerBranch Branch(TGroupKind kind) const {
        // The branch is flattened in pre-order. Each entry holds its text, its image and the index
        // of its parent entry, with -1 for the root. For example, the root is entry 0, its first
        // child entry 1 with parent 0, and that child's first child entry 2 with parent 1.
        TPickerBranch branch;
        const QStandardItemModel* model = w_.Tree().Model();
        // The lambda takes itself as a parameter, since a lambda cannot name itself for the
        // recursion.
        auto add = [&](auto&& self, const QModelIndex& node, int parent) -> void {
            branch.push_back({w_.Tree().NodeText(node), w_.Tree().NodeImage(node), parent});
            const int at = static_cast<int>(branch.size()) - 1;
            for (int row = 0; row < model->rowCount(node); ++row) self(self, model->index(row, 0, node), at);
        };
        // An invalid root gives an empty branch.
        if (const QModelIndex root = RootOf(kind); root.isValid()) add(add, root, -1);
        return branch;
    }

    // The list's selected records go to the group `target`.  They stay where
    // they are in the record list; the shown group's list loses them, the
    // root's list keeps them unselected.  The current row stays where the
    // user was, as after deleting records.
    void MoveRecords(int page, const std::string& target) {
        RecordLists& lists = w_.Lists();
        for (TAbstractRecord* record : lists.SelectedRecords(page)) {
            SetGroupOf(*record, target);
            record->RenewId();
        }
        const RecordListView* view = lists.View(page);
        // The list and the current row are captured before the selection is cleared and the node
        // is refreshed, so KeepPlace can find the old place in the refilled list.
        const std::vector<TAbstractRecord*> before = view->ListModel()->Records();
        const int current = view->currentIndex().row();
        lists.ClearListSelection(page);
        w_.SetDataModified(true);
        // Re-sends the node selection, so a group's list drops the moved records.
        RefreshSelectedNode();
        // KeepPlace runs only if that page is still the current one.
        if (lists.CurrentPage() == page) lists.KeepPlace(page, before, current);
    }

    void MoveRecordActionExecute() {
        RecordLists& lists = w_.Lists();
        const int page = lists.CurrentPage();
        static const TGroupKind kinds[] = {TGroupKind::Contacts, TGroupKind::Memos, TGroupKind::Tasks};
        static const TPickMode modes[] = {TPickMode::Contacts, TPickMode::Memos, TPickMode::Tasks};
        // Also keeps page a valid index into kinds and modes.
        if (page < lpContacts || page > lpTasks) return;
        std::string newPath, target;
        if (TAbstractRecord* focused = lists.FocusedRecord(page))
            if (const auto group = GroupOf(*focused)) newPath = *group;
        // A false from the picker means nothing is moved.
        if (!SelectTargetGroup(w_.Window(), Branch(kinds[page]), modes[page], w_.Tree().IconProvider(), newPath,
                               target))
            return;
        MoveRecords(page, target);
    }

    void MoveGroupActionExecute() {
        GroupTree& tree = w_.Tree();
        const auto kind = KindOfGroupImage(tree.SelectedImage());
        if (!kind) return;
        // Indexed by the kind's value: Contacts, Memos, Tasks in that order.
        static const TPickMode modes[] = {TPickMode::ContactGroup, TPickMode::MemoGroup, TPickMode::TaskGroup};
        // The picker starts at the group's own path; target gets the chosen parent's path.
        const std::string oldPath = tree.NodePath(tree.SelectedNode());
        std::string newPath = oldPath, target;
        if (!SelectTargetGroup(w_.Window(), Branch(*kind), modes[static_cast<int>(*kind)], tree.IconProvider(),
                               newPath, target))
            return;
        MoveGroup(*kind, oldPath, target);
    }

    // Group oldPath, with everything below it, becomes a child of the group
    // parentPath ("" the root).  Refused with a beep where the parent has a
    // child of that name already: the two groups would merge.
    bool MoveGroup(TGroupKind kind, const std::string& oldPath, const std::string& parentPath) {
        GroupTree& tree = w_.Tree();
        QStandardItemModel* model = tree.Model();
        const QModelIndex node = tree.FindGroupNode(kind, oldPath);
        // An empty parentPath means the kind's root itself.
        const QModelIndex parent = parentPath.empty() ? RootOf(kind) : tree.FindGroupNode(kind, parentPath);
        if (!node.isValid() || !parent.isValid()) {
            QApplication::beep();
            return false;
        }
        const std::string name = tree.NodeText(node);
        StringList siblings;
        for (int row = 0; row < model->rowCount(parent); ++row)
            siblings.push_back(tree.NodeText(model->index(row, 0, parent)));
        // The node itself is among the siblings when its parent does not change, so moving a group
        // to its own parent is refused as well.
        if (HasChildNamed(siblings, name)) {
            QApplication::beep();
            return false;
        }
        const std::string newPath = JoinGroupPath(parentPath, name);

        const TGroupTreeLists& l = tree.Lists();
        StringList newGroups;
        // Gathers every group path that MoveGroupPaths reports for the records, so those groups
        // get nodes below.
        auto note = [&newGroups](const std::string& group) { newGroups.push_back(group); };
        bool changed = false;
        switch (kind) {
        // changed stays false when the kind's list is missing or the rename touches no record.
        case TGroupKind::Contacts: changed = l.contacts && MoveGroupPaths(*l.contacts, oldPath, newPath, note); break;
        case TGroupKind::Memos: changed = l.memos && MoveGroupPaths(*l.memos, oldPath, newPath, note); break;
        case TGroupKind::Tasks: changed = l.tasks && MoveGroupPaths(*l.tasks, oldPath, newPath, note); break;
        }

        // The node and its branch move as they are; their selection follows.
        QStandardItem* parentItem = model->itemFromIndex(parent);
        QStandardItem* oldParent = model->itemFromIndex(node.parent());
        // takeRow detaches the node with its whole branch; appending the row keeps the children
        // and their items as they were.
        const QList<QStandardItem*> row = oldParent->takeRow(node.row());
        parentItem->appendRow(row);
        // Every group a record now names has its nodes.
        StringList none;
        // Only the moved kind's slot holds the new groups; the other two get empty lists.
        const StringList* slot[3] = {&none, &none, &none};
        slot[static_cast<int>(kind)] = &newGroups;
        tree.AddGroupsFromText(MakeGroupsText(*slot[0], *slot[1], *slot[2]));
        // Groups without records keep their new place at the next build.
        tree.Groups_stg = tree.GetGroupsText();
        // With records moved, only the new parent's children are sorted; otherwise the whole tree
        // is reset.
        if (changed) {
            parentItem->sortChildren(0);
        } else {
            tree.ResetGroupTree(true);
        }
        // The node is looked up again by its new path, since sorting or the reset leaves the old
        // indexes stale.
        if (const QModelIndex moved = tree.FindGroupNode(kind, newPath); moved.isValid()) {
            tree.expand(moved.parent());
            tree.SelectNode(moved);
        }
        emit tree.groupsChanged();
        w_.SetDataModified(true);
        RefreshSelectedNode();
        return true;
    }

    // GroupTreeChange for the selected node: its list shows what it holds now.
    void RefreshSelectedNode() {
        GroupTree& tree = w_.Tree();
        const QModelIndex node = tree.SelectedNode();
        if (!node.isValid()) return;
        const int image = tree.NodeImage(node);
        // A letter node sends its text; any other node sends its path.
        emit tree.nodeSelected(image, image == tiLetter ? tree.NodeText(node) : tree.NodePath(node));
    }

    // ------------------------------------------------------------ dropping onto the tree

    bool TreeDrop(const QString& source, const QModelIndex& node, bool drop) {
        // With drop false this only answers whether a drop here would be taken; with true it also
        // does it.
        if (!w_.TreeBuilt()) return false;
        GroupTree& tree = w_.Tree();
        const TTreeNodeFacts target{tree.NodeImage(node), tree.NodePath(node)};
        // A drag from the tree carries the tree's selected node as the dragged group.
        if (source == QLatin1String("tree")) {
            const QModelIndex dragged = tree.SelectedNode();
            const TTreeNodeFacts group{tree.NodeImage(dragged), tree.NodePath(dragged)};
            if (!CanDropGroup(group, target)) return false;
            if (drop) MoveGroup(*KindOfGroupImage(group.image), group.path, target.path);
            return true;
        }
        if (!source.startsWith(QLatin1String("list:"))) return false;
        // The source "list:N" names page N-1; "list:2", for example, gives page 1.
        const int page = source.mid(5).toInt() - 1;
        RecordLists& lists = w_.Lists();
        if (page < lpContacts || page > lpTasks) return false;
        const int selected = static_cast<int>(lists.SelectedRecords(page).size());
        if (!CanDropRecords(page, selected, target.image, node == tree.SelectedNode())) return false;
        if (!drop) return true;
        // A record dropped on the tasks root is not moved: a task associated with it is made
        // instead.
        if (target.image == tiTasksRoot) {
            // A new task associated with the record, as its command makes one.
            QAction* createTask = (*this)[Cmd::CreateReminderForCMAction];
            // Commands are updated first, so the task command's enabled state matches the current
            // selection.
            w_.UpdateCommands();
            if (createTask->isEnabled()) createTask->trigger();
            else QApplication::beep();
            return true;
        }
        MoveRecords(page, target.path);
        return true;
    }

    // The history and the three lists it was made over; History() compares the two to tell when it
    // must be made anew.
    std::unique_ptr<TMoveHistory> history_;
    TGroupTreeLists historyLists_;
};

}  // namespace

// The only way to make the feature: it is returned through its NavigationActions face.
std::unique_ptr<FeatureWith<NavigationActions>> NewMovesCommands(FeatureContext& context) {
    return std::make_unique<MovesCommands>(context);
}

}  // namespace kv
