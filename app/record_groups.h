#pragma once
// Where the record and task commands put a record they made: a group of its
// kind to choose, and the tree and list moved to show it.
#include <string>

#include "app/group_tree.h"

namespace kv {

class FeatureContext;
class TAbstractRecord;

// A new record needs a group of its kind: with none, one is made under the
// kind's root, whatever node is selected.
void EnsureGroupOfKind(FeatureContext& window, TGroupKind kind);
// The path of the selected node when it is a group of that image, else empty.
std::string SelectedGroupPath(FeatureContext& window, int groupImage);
// Selects the node of the group (the kind's root when the tree has no such
// group, or for an empty path), fills its list and selects the record in it.
void ShowInGroup(FeatureContext& window, TGroupKind kind, const std::string& group, const TAbstractRecord* record);

}  // namespace kv
