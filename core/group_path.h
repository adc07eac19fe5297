#pragma once
// Group paths: the texts of the group tree's nodes from below a root down to a
// node, joined by '\' ("Работа\Клиенты\Москва").  The node routines are
// templates over a small tree adapter so the same code serves the Qt trees
// and plain test trees.  An adapter provides, for its node handle N:
//   N Parent(N) const;                 // null for a top node
//   std::string Text(N) const;         // Windows-1251
//   int ChildCount(N) const;  N Child(N, int) const;
//   N AddChild(N parent, const std::string& text) const;
#include <string>
#include <string_view>

#include "core/strlist.h"

namespace kv {

inline constexpr char kPathDelimiter = '\\';

StringList SplitGroupPath(std::string_view path);  // "" gives no components
std::string JoinGroupPath(const StringList& parts);
// Without prefix: a equals b.  With prefix: b's components lead a's (equal
// paths included; an empty b leads everything).
bool IsSubPath(std::string_view a, std::string_view b, bool prefix);
// The path without its last component; empty when there is no '\'.
std::string ExtractParentPath(std::string_view path);

// Empty when node is root; else the texts from below root down to node.
template <class Tree, class N>
std::string GetNodePath(const Tree& tree, N node, N root) {
    std::string path;
    for (N n = node; n && n != root; n = tree.Parent(n)) {
        if (n != node) path.insert(0, 1, kPathDelimiter);
        path.insert(0, tree.Text(n));
    }
    return path;
}

// Adds each component of path as a child of the previous node, starting at
// parent; `init` dresses each new node (its images).  Returns the last node.
template <class Tree, class N, class Init>
N AddNodePath(const Tree& tree, N parent, std::string_view path, Init&& init) {
    N node = parent;
    for (const std::string& part : SplitGroupPath(path)) {
        node = tree.AddChild(node, part);
        init(node);
    }
    return node;
}

// Walks down from root matching child texts exactly; adds the first missing
// component and all after it.  True when nodes were added.
template <class Tree, class N, class Init>
bool EnsureNodePath(const Tree& tree, N root, std::string_view path, Init&& init) {
    const StringList parts = SplitGroupPath(path);
    N node = root;
    for (size_t i = 0; i < parts.size(); ++i) {
        N found{};
        for (int c = 0, n = tree.ChildCount(node); c < n && !found; ++c)
            if (tree.Text(tree.Child(node, c)) == parts[i]) found = tree.Child(node, c);
        if (!found) {
            StringList rest(parts.begin() + static_cast<long>(i), parts.end());
            AddNodePath(tree, node, JoinGroupPath(rest), init);
            return true;
        }
        node = found;
    }
    return false;
}

namespace group_path_detail {
template <class Tree, class N>
N FindBelow(const Tree& tree, std::string_view path, N node, const std::string& nodePath) {
    for (int c = 0, n = tree.ChildCount(node); c < n; ++c) {
        N child = tree.Child(node, c);
        const std::string childPath =
            nodePath.empty() ? tree.Text(child) : nodePath + kPathDelimiter + tree.Text(child);
        if (childPath == path) return child;
        // Descend only where the path can still match.
        if (IsSubPath(path, childPath, true))
            if (N found = FindBelow(tree, path, child, childPath)) return found;
    }
    return N{};
}
}  // namespace group_path_detail

// The first node under root, in index order (root itself first), whose path
// relative to root is `path`; null when none.  Nodes of other roots are not
// looked at: a group of another kind named like the path must not be found.
template <class Tree, class N>
N FindNodeByPath(const Tree& tree, std::string_view path, N root) {
    if (!root) return N{};
    if (path.empty()) return root;
    return group_path_detail::FindBelow(tree, path, root, std::string());
}

}  // namespace kv
