/*
 * Decides group-path rewrites and drop or pick permissions for the group tree from plain facts: a
 * node's image index and its path below the root. MoveGroupPath does the prefix rewrite that
 * MoveGroupPaths applies to each record. The Can and IsForbidden functions only answer yes or no
 * and change nothing.
 */
#include "core/group_moves.h"

#include <algorithm>

#include "core/group_path.h"

namespace kv {

std::string JoinGroupPath(std::string_view parent, std::string_view name) {
    if (parent.empty()) return std::string(name);
    std::string path(parent);
    path += kPathDelimiter;
    path += name;
    return path;
}

bool MoveGroupPath(std::string& group, std::string_view oldPath, std::string_view newPath) {
    if (oldPath.empty() || group.compare(0, oldPath.size(), oldPath) != 0) return false;
    // The prefix must end at a delimiter or at the group's end: with old "Work", "Work\Notes"
    // moves and "Work2" does not.
    if (group.size() != oldPath.size() && group[oldPath.size()] != kPathDelimiter) return false;
    // The first occurrence is the leading one checked above.
    group.replace(0, oldPath.size(), newPath);
    return true;
}

bool MoveGroupPath(PackedText& group, std::string_view oldPath, std::string_view newPath) {
    // Works on a std::string copy and writes back only when the path moved.
    std::string text = group;
    if (!MoveGroupPath(text, oldPath, newPath)) return false;
    group = text;
    return true;
}

bool IsGroupImage(int image) {
    return image == node_image::ContactGroup || image == node_image::MemoGroup || image == node_image::TaskGroup;
}

int RootImageOfGroup(int image) {
    switch (image) {
    case node_image::ContactGroup: return node_image::ContactsRoot;
    case node_image::MemoGroup: return node_image::MemosRoot;
    case node_image::TaskGroup: return node_image::TasksRoot;
    default: return -1;
    }
}

bool CanDropGroup(const TTreeNodeFacts& source, const TTreeNodeFacts& target) {
    if (!IsGroupImage(source.image)) return false;
    // On its own root a group is accepted only when its path holds a delimiter, that is, when it
    // is not already at the top.
    if (target.image == RootImageOfGroup(source.image))
        return source.path.find(kPathDelimiter) != std::string::npos;
    if (target.image != source.image) return false;
    if (IsSubPath(target.path, source.path, true)) return false;  // S itself or below it
    // The current parent is refused because the drop would change nothing: "A\B" may not go on
    // "A".
    return ExtractParentPath(source.path) != target.path;
}

bool CanDropRecords(int page, int selectedCount, int targetImage, bool targetIsShownNode) {
    if (selectedCount < 1) return false;
    static const int kGroupOfPage[] = {node_image::ContactGroup, node_image::MemoGroup, node_image::TaskGroup};
    // Pages outside 0..2 are refused before kGroupOfPage is indexed.
    if (page < 0 || page > 2) return false;
    if (IsGroupImage(targetImage)) return targetImage == kGroupOfPage[page] && !targetIsShownNode;
    // Only the contact or memo page, with exactly one record selected, may drop on the tasks root.
    if (targetImage == node_image::TasksRoot) return page != 2 && selectedCount == 1;
    return false;
}

bool IsGroupMode(TPickMode mode) {
    return mode == TPickMode::ContactGroup || mode == TPickMode::MemoGroup || mode == TPickMode::TaskGroup;
}

int KindRootImage(TPickMode mode) {
    switch (mode) {
    case TPickMode::Contacts:
    case TPickMode::ContactGroup: return node_image::ContactsRoot;
    case TPickMode::Memos:
    case TPickMode::MemoGroup: return node_image::MemosRoot;
    case TPickMode::Tasks:
    case TPickMode::TaskGroup: return node_image::TasksRoot;
    }
    return -1;
}

bool IsForbiddenTarget(TPickMode mode, std::string_view sourcePath, bool sourceFound, bool nodeIsRoot,
                       std::string_view nodePath) {
    if (!IsGroupMode(mode)) return nodeIsRoot;
    if (!sourceFound) return false;
    // The root stands for the empty path, so in group modes it is forbidden exactly when
    // ExtractParentPath of the source gives the empty path.
    const std::string path = nodeIsRoot ? std::string() : std::string(nodePath);
    if (!nodeIsRoot && IsSubPath(path, sourcePath, true)) return true;
    return path == ExtractParentPath(sourcePath);
}

bool HasChildNamed(const StringList& childTexts, std::string_view name) {
    // The match is exact and case-sensitive.
    return std::find(childTexts.begin(), childTexts.end(), name) != childTexts.end();
}

}  // namespace kv
