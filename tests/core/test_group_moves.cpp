/*
 * Tests the rules for reorganising group trees: rewriting group paths when a group moves, building
 * paths, deciding where a dragged group or dragged records may land, and which targets a picker
 * must forbid. Group paths are joined with backslashes; a group's subtree is the path itself plus
 * every path starting with it and a backslash, compared case-sensitively. Tree nodes are given as
 * TTreeNodeFacts, a node_image kind with a path, so the rules are checked without building a tree.
 */
#include <gtest/gtest.h>

#include "core/group_moves.h"
#include "core/records.h"

using namespace kv;
namespace ni = node_image;

namespace {

TEST(GroupMoves, RewritesTheGroupAndItsSubgroupsOnly) {
    struct Case {
        const char* group;
        const char* after;
    } cases[] = {
        {"Work", "Home\\Work"},
        {"Work\\Sales", "Home\\Work\\Sales"},
        {"Work2", "Work2"},
        {"work", "work"},  // case matters
        {"Home\\Work", "Home\\Work"},
        {"", ""},
    };
    TAddressList list;
    // Each case adds one record whose group is that case's path, in the same order as the cases.
    for (const Case& c : cases) list.Add(std::make_unique<TAddressRecord>())->group = c.group;
    std::vector<std::string> seen;
    // Only "Work" and paths starting with "Work\" are rewritten, and the callback sees each
    // changed record's new path; the existing "Home\Work" record is unchanged and not reported. A
    // move that matches nothing returns false.
    EXPECT_TRUE(MoveGroupPaths(list, "Work", "Home\\Work", [&](const std::string& g) { seen.push_back(g); }));
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(list[i]->group, cases[i].after) << cases[i].group;
    EXPECT_EQ(seen, (std::vector<std::string>{"Home\\Work", "Home\\Work\\Sales"}));
    EXPECT_FALSE(MoveGroupPaths(list, "Nobody", "X", [](const std::string&) {}));
}

TEST(GroupMoves, JoinGroupPath) {
    // An empty parent yields the name alone, with no leading backslash.
    EXPECT_EQ(JoinGroupPath("", "Work"), "Work");
    EXPECT_EQ(JoinGroupPath("Home", "Work"), "Home\\Work");
}

TEST(GroupMoves, WhereAGroupMayBeDropped) {
    const TTreeNodeFacts workSales{ni::ContactGroup, "Work\\Sales"};
    const TTreeNodeFacts work{ni::ContactGroup, "Work"};
    struct Case {
        TTreeNodeFacts source, target;
        bool accepted;
        const char* why;
    } cases[] = {
        {work, {ni::ContactGroup, "Home"}, true, "another group"},
        {work, {ni::ContactGroup, "Work2"}, true, "a group named alike"},
        {work, work, false, "itself"},
        {work, {ni::ContactGroup, "Work\\Sales"}, false, "its child"},
        {work, {ni::ContactGroup, "Work\\Sales\\North"}, false, "its grandchild"},
        {workSales, work, false, "its parent"},
        {work, {ni::ContactsRoot, ""}, false, "the root of a top-level group"},
        {workSales, {ni::ContactsRoot, ""}, true, "the root of a nested group"},
        {work, {ni::MemoGroup, "Home"}, false, "a group of another kind"},
        {work, {ni::MemosRoot, ""}, false, "another root"},
        {work, {ni::Letter, "W"}, false, "a letter"},
        {{ni::ContactsRoot, ""}, {ni::ContactGroup, "Home"}, false, "a root is never dragged"},
        {{ni::TaskGroup, "A\\B"}, {ni::TasksRoot, ""}, true, "tasks alike"},
    };
    // A group may go to another group of its own kind outside its subtree, but not to its current
    // parent; the kind's root takes only a nested group, since a top-level group already sits
    // there; roots, letters and other kinds refuse.
    for (const Case& c : cases) EXPECT_EQ(CanDropGroup(c.source, c.target), c.accepted) << c.why;
}

TEST(GroupMoves, WhereRecordsMayBeDropped) {
    struct Case {
        int page, selected, target;
        bool shown, accepted;
        const char* why;
    } cases[] = {
        {0, 2, ni::ContactGroup, false, true, "contacts to a contact group"},
        {0, 2, ni::ContactGroup, true, false, "onto the group shown"},
        {0, 1, ni::MemoGroup, false, false, "contacts to a memo group"},
        {1, 1, ni::MemoGroup, false, true, "memos to a memo group"},
        {2, 3, ni::TaskGroup, false, true, "tasks to a task group"},
        {0, 1, ni::TasksRoot, false, true, "one contact to the tasks root"},
        {1, 1, ni::TasksRoot, false, true, "one memo to the tasks root"},
        {0, 2, ni::TasksRoot, false, false, "two contacts to the tasks root"},
        {2, 1, ni::TasksRoot, false, false, "a task to the tasks root"},
        {0, 1, ni::ContactsRoot, false, false, "the contacts root"},
        {0, 1, ni::Letter, false, false, "a letter"},
        {0, 0, ni::ContactGroup, false, false, "nothing selected"},
    };
    // Page 0 holds contacts, 1 memos and 2 tasks; records go to a group of the page's kind unless
    // it is the group shown, the tasks root takes exactly one contact or memo but no task, and no
    // selection is refused.
    for (const Case& c : cases) EXPECT_EQ(CanDropRecords(c.page, c.selected, c.target, c.shown), c.accepted) << c.why;
}

TEST(GroupMoves, PickerForbidsByMode) {
    using M = TPickMode;
    struct Case {
        M mode;
        const char* source;
        bool found, root;
        const char* node;
        bool forbidden;
        const char* why;
    } cases[] = {
        {M::ContactGroup, "Work", true, false, "Work", true, "the source"},
        {M::ContactGroup, "Work", true, false, "Work\\Sales", true, "a child"},
        {M::ContactGroup, "Work", true, false, "Work\\Sales\\North", true, "a grandchild"},
        {M::ContactGroup, "Work", true, true, "", true, "the parent root"},
        {M::ContactGroup, "Work\\Sales", true, false, "Work", true, "the parent group"},
        {M::ContactGroup, "Work\\Sales", true, true, "", false, "the root above the parent"},
        {M::ContactGroup, "Work", true, false, "Work2", false, "a sibling named alike"},
        {M::ContactGroup, "Work", true, false, "Home", false, "a sibling"},
        {M::ContactGroup, "Nowhere", false, false, "Home", false, "no node has the path"},
        {M::ContactGroup, "Nowhere", false, true, "", false, "no node: the root neither"},
        {M::Memos, "Notes", true, true, "", true, "the root in a record mode"},
        {M::Memos, "Notes", true, false, "Notes", false, "the records' own group"},
        {M::Tasks, "Nowhere", false, true, "", true, "the root even without a source"},
    };
    // In group modes the source, its subtree, its parent group and, for a top-level source, the
    // root are forbidden, and with no node found nothing is; in record modes the root is always
    // forbidden, even without a source.
    for (const Case& c : cases)
        EXPECT_EQ(IsForbiddenTarget(c.mode, c.source, c.found, c.root, c.node), c.forbidden) << c.why;
    // Each pick mode maps to the root image of its kind, whether it picks groups or records.
    EXPECT_EQ(KindRootImage(M::MemoGroup), ni::MemosRoot);
    EXPECT_EQ(KindRootImage(M::Tasks), ni::TasksRoot);
    EXPECT_EQ(KindRootImage(M::Contacts), ni::ContactsRoot);
}

}  // namespace
