/*
 * Places the records that record and task commands create. Each helper works through the window's
 * FeatureContext, which gives access to the GroupTree and the RecordLists. ShowInGroup chooses a
 * tree node and refreshes its list. It then selects the record on the list page that matches the
 * kind.
 */
#include "app/record_groups.h"

#include <exception>

#include "app/record_lists.h"
#include "app/window_feature.h"
#include "core/format.h"
#include "kv_strings.h"

namespace kv {

void EnsureGroupOfKind(FeatureContext& window, TGroupKind kind) {
    GroupTree& tree = window.Tree();
    // Any existing group of the kind is enough, so calling this twice makes no second group.
    if (!tree.GetGroupPaths(kind).empty()) return;
    // The new group's name is the formatted new-group string with the number 1. It goes into the
    // text slot of its own kind, and the other two slots stay empty.
    const StringList group{Format(LoadStr(Str::TreeNewGroupName), {1})};
    const StringList none;
    switch (kind) {
        case TGroupKind::Contacts: tree.AddGroupsFromText(MakeGroupsText(group, none, none)); break;
        case TGroupKind::Memos: tree.AddGroupsFromText(MakeGroupsText(none, group, none)); break;
        case TGroupKind::Tasks: tree.AddGroupsFromText(MakeGroupsText(none, none, group)); break;
    }
    window.UpdateCommands();
}

std::string SelectedGroupPath(FeatureContext& window, int groupImage) {
    GroupTree& tree = window.Tree();
    // A selected node of any other image gives an empty string.
    return tree.SelectedImage() == groupImage ? tree.NodePath(tree.SelectedNode()) : std::string();
}

void ShowInGroup(FeatureContext& window, TGroupKind kind, const std::string& group, const TAbstractRecord* record) {
    GroupTree& tree = window.Tree();
    RecordLists& lists = window.Lists();
    QModelIndex node = tree.FindGroupNode(kind, group);
    // A group that is not found, and an empty path, both fall back to the kind's root.
    if (!node.isValid())
        node = kind == TGroupKind::Contacts ? tree.ContactsRoot()
               : kind == TGroupKind::Memos  ? tree.MemosRoot()
                                            : tree.TasksRoot();
    // The node is already selected, so its list is refilled here directly from the node's image
    // and path.
    if (tree.SelectedNode() == node) {
        try {
            lists.ShowNode(tree.NodeImage(node), tree.NodePath(node));
        } catch (const std::exception&) {
            // A quick filter that is no valid expression keeps the list as it was.
        }
    } else {
        tree.SelectNode(node);
    }
    // The page follows the kind the same way the root did: any kind other than Contacts or Memos
    // goes to the task page.
    const int page = kind == TGroupKind::Contacts ? lpContacts : kind == TGroupKind::Memos ? lpMemos : lpTasks;
    // Clearing first leaves the new record as the only selected row.
    lists.ClearListSelection(page);
    lists.SelectRecord(page, record);
}

}  // namespace kv
