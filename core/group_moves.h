#pragma once
// Moving records and groups between groups, apart from any tree widget: the
// rewrite of the records' group paths, and the rules of which node may take
// which drop or be chosen as a target.  Nodes are described by their kind
// (the tree's image index) and their path below their root.
#include <string>
#include <string_view>

#include "core/packed_text.h"
#include "core/strlist.h"

namespace kv {

// Images of the group tree's nodes that the rules look at.
namespace node_image {
inline constexpr int ContactsRoot = 0, ContactGroup = 1, AlphabetRoot = 2, Letter = 3, MemoGroup = 6,
                     MemosRoot = 7, TaskGroup = 11, TasksRoot = 12;
}

// Parent "" gives the name alone.
std::string JoinGroupPath(std::string_view parent, std::string_view name);

// A group equal to oldPath or below it (a backslash right after it; "Work2"
// is not below "Work") gets newPath in place of oldPath.  True when changed.
bool MoveGroupPath(std::string& group, std::string_view oldPath, std::string_view newPath);
bool MoveGroupPath(PackedText& group, std::string_view oldPath, std::string_view newPath);

// Rewrites the groups of every record of a list (any list whose records have
// a `group`); `changed` is called with each new group.  True when any changed.
template <class List, class OnChanged>
bool MoveGroupPaths(List& list, std::string_view oldPath, std::string_view newPath, OnChanged&& changed) {
    bool any = false;
    for (size_t i = 0; i < list.Count(); ++i) {
        auto* r = list[i];
        if (MoveGroupPath(r->group, oldPath, newPath)) {
            any = true;
            changed(r->group);
        }
    }
    return any;
}

// A node of the group tree: its image and its path below its root.
struct TTreeNodeFacts {
    int image = -1;
    std::string path;
};

bool IsGroupImage(int image);
// The root image of a group image's kind (-1 for anything else).
int RootImageOfGroup(int image);

// Whether group S may be dropped on node N: groups only, onto their own
// root (unless already at the top) or onto a group of their kind that is
// neither S, below S, nor S's parent.
bool CanDropGroup(const TTreeNodeFacts& source, const TTreeNodeFacts& target);

// Whether the selected items of a list (page 0 contacts, 1 memos, 2 tasks)
// may be dropped on a node; a record goes only to a group of its kind other
// than the one shown, and one contact or memo to the tasks root.
bool CanDropRecords(int page, int selectedCount, int targetImage, bool targetIsShownNode);

// The group picker's modes: what is moved.
enum class TPickMode : int { Contacts = 0, Memos = 1, ContactGroup = 2, MemoGroup = 3, Tasks = 4, TaskGroup = 5 };
bool IsGroupMode(TPickMode mode);
// The root image the picker keeps in a mode.
int KindRootImage(TPickMode mode);
// Whether a node of the kept branch may not be chosen: the root in record
// modes; in group modes the source group, everything below it and its
// parent.  sourcePath is the current group's path, sourceFound whether a
// node has it (a path matching no node forbids nothing besides the root in
// record modes).
bool IsForbiddenTarget(TPickMode mode, std::string_view sourcePath, bool sourceFound, bool nodeIsRoot,
                       std::string_view nodePath);

// Whether `name` is already the text of one of the children.
bool HasChildNamed(const StringList& childTexts, std::string_view name);

}  // namespace kv
