/*
 * Tests GroupTree, the tree of contact, memo and task groups with an alphabet of contacts' first
 * letters, along with the group-path text helpers it uses. Each test fills records through
 * kvtest::RecordData, hands their lists to the tree with SetLists, sometimes sets the stored group
 * text Groups_stg, and only then calls BuildGroupTree, because the build reads both. Results are
 * checked through a text dump of the model, path and name lists, nodeSelected signals, window
 * captions and icon colours. Editing tests drive renames, additions and deletions and check the
 * records' group strings afterwards.
 */
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include "app/group_tree.h"
#include "core/records.h"
#include "core/reminder.h"
#include "support/cp1251.h"
#include "support/record_data.h"
#include "ui/qstr.h"

using namespace kv;
using kvtest::W;

namespace {

using Data = kvtest::RecordData;

// The tree below a node as text: "name(child,child)".
QString Dump(const GroupTree& tree, const QModelIndex& node) {
    // Recursion writes a node's text, then its children in model order inside parentheses; a leaf
    // gets no parentheses, so a root holding A with children B and C dumps as "Контакты(A(B,C))".
    QString s = ToQ(tree.NodeText(node));
    const int n = tree.Model()->rowCount(node);
    if (n) {
        QStringList kids;
        for (int i = 0; i < n; ++i) kids << Dump(tree, tree.Model()->index(i, 0, node));
        s += "(" + kids.join(",") + ")";
    }
    return s;
}

// Top-level rows in model order, joined with " | ", so one string covers the contact, alphabet,
// memo and task roots together.
QString DumpAll(const GroupTree& tree) {
    QStringList roots;
    for (int i = 0; i < tree.Model()->rowCount(); ++i) roots << Dump(tree, tree.Model()->index(i, 0));
    return roots.join(" | ");
}

// Text of the placeholder group; emptyDataGivesDefaultGroups expects it as the only child of the
// contact, memo and task roots when no record names a group.
const QString kDefault = QString::fromUtf8("(группа по умолчанию)");

}  // namespace

class TestGroupTree : public QObject {
    Q_OBJECT

private slots:
    // With no records, each group root holds only the default group, the alphabet root has no
    // letters, and the contacts root ends up selected.
    void emptyDataGivesDefaultGroups() {
        Data d;
        GroupTree tree;
        tree.SetLists(d.Lists());
        // The spy is attached before the build, so the count below also covers any signals the
        // build itself would send.
        QSignalSpy selected(&tree, &GroupTree::nodeSelected);
        tree.BuildGroupTree();
        QCOMPARE(DumpAll(tree), QString::fromUtf8("Контакты(%1) | Алфавит | Заметки(%1) | Задания(%1)").arg(kDefault));
        QCOMPARE(tree.SelectedImage(), int(tiContactsRoot));
        QCOMPARE(selected.size(), 1);  // only the final selection, not the build
        QCOMPARE(tree.WindowCaption(), QString::fromUtf8("Кварнель"));

        // Hiding the alphabet takes effect on the next build, which leaves no alphabet root, and
        // the go-to call then keeps the current selection.
        tree.SetShowAlphabet(false);
        tree.BuildGroupTree();
        QVERIFY(!tree.AlphabetRoot().isValid());
        tree.GoToAlphabetTreeItem();  // nothing without the alphabet
        QCOMPARE(tree.SelectedImage(), int(tiContactsRoot));
    }

    // Backslashes nest paths, padding is trimmed, and names differing only in case stay separate.
    // The stored text adds groups that no record uses: Empty\Sub as new nodes, A\C and T1\T3 under
    // existing parents. Letters come from the first character of each name, upper-cased, with an
    // empty name giving none.
    void buildFromPathSets() {
        Data d;
        d.Contact(W("Петров"), "A\\B");
        d.Contact(W("иванов"), "A");
        d.Contact("Smith", " Work ");  // trimmed into the tree
        d.Contact("123", "work");      // another group: case counts
        d.Contact("", "");             // no group: no nameless node
        d.Memo(W("Дом"));
        d.Task("T1\\T2");
        GroupTree tree;
        tree.SetLists(d.Lists());
        tree.Groups_stg = MakeGroupsText({"Empty\\Sub", "A\\C"}, {}, {"T1\\T3"});
        tree.BuildGroupTree();
        QCOMPARE(DumpAll(tree), QString::fromUtf8("Контакты(A(B,C),work,Work,Empty(Sub)) | Алфавит(1,S,И,П) | "
                                                  "Заметки(Дом) | Задания(T1(T2,T3))"));
        // Each node gives its full path, a parent before its children, in the order the dump
        // shows.
        QCOMPARE(tree.GetContactGroupPaths(),
                 (StringList{"A", "A\\B", "A\\C", "work", "Work", "Empty", "Empty\\Sub"}));
        QCOMPARE(tree.GetTaskGroupPaths(), (StringList{"T1", "T1\\T2", "T1\\T3"}));
        // Same order as the paths, but with only each node's own name.
        QCOMPARE(tree.GetGroupNames(TGroupKind::Contacts),
                 (StringList{"A", "B", "C", "work", "Work", "Empty", "Sub"}));

        QVERIFY(tree.FindGroupNode(TGroupKind::Contacts, "A\\B").isValid());
        // Lookup is case-sensitive and limited to one kind, so "a\\b" and a memo "A" both give an
        // invalid index.
        QVERIFY(!tree.FindGroupNode(TGroupKind::Contacts, "a\\b").isValid());
        QVERIFY(!tree.FindGroupNode(TGroupKind::Memos, "A").isValid());
        QCOMPARE(tree.NodeImage(tree.FindGroupNode(TGroupKind::Tasks, "T1\\T3")), int(tiTaskGroup));
    }

    // A long list is read in parts on several threads: groups and letters
    // that only one part holds, or that several hold, each give one node.
    void manyRecordsGiveTheTreeOfTheirDistinctGroups() {
        // 120000 contacts. In the first half, (i / 1000 + i % 2) % 3 alternates between two
        // entries inside each block of 1000: i=0 gives 0 and i=1 gives 1, while i=1000 gives 1 and
        // i=1001 gives 2. From i=60000 the second half steps through its four entries every 7
        // records: 60000 / 7 = 8571, and 8571 % 4 = 3, which gives Smith/Work.
        Data d;
        const char* firstHalf[][2] = {{"Петров", "A\\B"}, {"иванов", "A"}, {"Smith", " Work "}};
        const char* secondHalf[][2] = {{"123", "work"}, {"", ""}, {"Петров", "A\\B"}, {"Smith", "Work"}};
        constexpr int kContacts = 120000;
        for (int i = 0; i < kContacts; ++i) {
            // Runs of one group beside groups that change every record.
            const auto& c = i < kContacts / 2 ? firstHalf[(i / 1000 + i % 2) % 3] : secondHalf[(i / 7) % 4];
            d.Contact(W(c[0]), c[1]);
        }
        GroupTree tree;
        tree.SetLists(d.Lists());
        tree.BuildGroupTree();
        // Duplicates from either half collapse into one node and " Work " trims to "Work", so
        // three contact groups remain. Memos and tasks have no groups and fall back to the
        // default.
        QCOMPARE(DumpAll(tree), QString::fromUtf8("Контакты(A(B),work,Work) | Алфавит(1,S,И,П) | Заметки(%1) | "
                                                  "Задания(%1)")
                                    .arg(kDefault));
    }

    void groupsTextRoundTrip() {
        Data d;
        d.Contact("x", "With blank\\a,b");
        d.Contact("y", "Quote\"d");
        d.Memo("M");
        GroupTree tree;
        tree.SetLists(d.Lists());
        tree.BuildGroupTree();
        // GetGroupsText writes the three group lists as one text, and SplitGroupsText reads them
        // back into contact, memo and task lists.
        const std::string text = tree.GetGroupsText();
        StringList c, m, t;
        QVERIFY(SplitGroupsText(text, c, m, t));
        // The contact list holds the parent "With blank" as well as the full path, sorted, and the
        // comma and quote inside the names survive the round trip.
        QCOMPARE(c, (StringList{"Quote\"d", "With blank", "With blank\\a,b"}));
        QCOMPARE(m, StringList{"M"});
        // The task list still holds the default group, since no task record names one.
        QCOMPARE(t, StringList{W("(группа по умолчанию)")});

        // The stored list alone rebuilds the same groups, letters never in it.
        Data empty;
        GroupTree again;
        again.SetLists(empty.Lists());
        // The stored text is the only source here: there are no records, so no letters can come
        // from names.
        again.Groups_stg = text;
        again.BuildGroupTree();
        StringList c2, m2, t2;
        QVERIFY(SplitGroupsText(again.GetGroupsText(), c2, m2, t2));
        QVERIFY(std::find(c2.begin(), c2.end(), "Quote\"d") != c2.end());
        QVERIFY(std::find(c2.begin(), c2.end(), "With blank\\a,b") != c2.end());
        // Memos had no records this time, so the default group now appears beside the stored "M".
        QCOMPARE(m2, (StringList{W("(группа по умолчанию)"), "M"}));

        // Anything but three lists is ignored.
        StringList a, b, e;
        // Text giving two lists is rejected; ",," gives three empty lists and is accepted.
        QVERIFY(!SplitGroupsText("one,two", a, b, e));
        QVERIFY(SplitGroupsText(",,", a, b, e));
        QVERIFY(a.empty() && b.empty() && e.empty());
    }

    // Only a leading component exactly equal to "Work", and everything below it, is rewritten.
    // "Work2" and "Home\\Work" do not match, "work" differs in case, and in "Work\\Work" only the
    // first component changes.
    void pathRewrite() {
        struct Case {
            const char* group;
            const char* after;
        };
        const Case cases[] = {
            {"Work", "Job"}, {"Work\\Sales", "Job\\Sales"}, {"Work2", "Work2"},
            {"Home\\Work", "Home\\Work"}, {"work", "work"}, {"Work\\Work", "Job\\Work"},
        };
        for (const Case& c : cases) {
            std::string g = c.group;
            RenameGroupPath(g, "Work", "Job");
            QCOMPARE(QString::fromStdString(g), QString(c.after));
        }
    }

    // Every case starts from fresh records and a fresh tree. An accepted name rewrites the groups
    // of Work and Work\Sales, but never Work2 or Home\Work. A rejected name leaves "Work"
    // everywhere.
    void renameTable() {
        struct Case {
            const char* typed;  // UTF-8 as typed in the label editor
            bool accepted;
            const char* node;   // the node's text afterwards
        };
        const Case cases[] = {
            {"Job", true, "Job"},
            {"  Job  ", true, "Job"},
            {"Work", true, "Work"},     // unchanged
            {"Home", false, "Work"},    // a sibling's name
            {"Home ", false, "Work"},   // the same after trimming
            {"home", true, "home"},     // case counts
            {"", false, "Work"},
            {"   ", false, "Work"},
            {"a\\b", false, "Work"},
            {"日本", false, "Work"},   // the code page cannot keep it
        };
        for (const Case& c : cases) {
            Data d;
            auto* work = d.Contact("a", "Work");
            auto* sales = d.Contact("b", "Work\\Sales");
            auto* work2 = d.Contact("c", "Work2");
            auto* nested = d.Contact("d", "Home\\Work");
            GroupTree tree;
            tree.SetLists(d.Lists());
            // The tree is built before the spy is attached, so only signals from the rename are
            // counted.
            tree.BuildGroupTree();
            QSignalSpy modified(&tree, &GroupTree::dataModified);
            const QModelIndex node = tree.FindGroupNode(TGroupKind::Contacts, "Work");
            const bool ok = tree.RenameNode(node, QString::fromUtf8(c.typed));
            QCOMPARE(ok, c.accepted);
            const std::string name = c.node;
            QVERIFY2(tree.FindGroupNode(TGroupKind::Contacts, name).isValid(), c.typed);
            QCOMPARE(work->group, name);
            QCOMPARE(sales->group, name + "\\Sales");
            QCOMPARE(work2->group, std::string("Work2"));
            QCOMPARE(nested->group, std::string("Home\\Work"));
            // Typing the current name is accepted without sending dataModified; only an accepted,
            // different name sends exactly one signal.
            const bool changed = std::string(c.typed) != "Work" && c.accepted;
            QCOMPARE(modified.size(), changed ? 1 : 0);
            if (changed) {
                // After a rename the renamed node stays selected under its new path.
                QCOMPARE(tree.NodePath(tree.SelectedNode()), name);
                // Siblings sorted again, and a rebuild keeps the new name.
                tree.BuildGroupTree();
                QVERIFY(!tree.FindGroupNode(TGroupKind::Contacts, "Work").isValid());
            }
        }
    }

    void renameThroughTheLabelEditor() {
        Data d;
        auto* rec = d.Memo("B");
        d.Memo("C");
        GroupTree tree;
        tree.SetLists(d.Lists());
        // The tree is shown so that F2 can open a real label editor, which findChild then reaches.
        tree.show();
        tree.BuildGroupTree();
        tree.SelectNode(tree.FindGroupNode(TGroupKind::Memos, "B"));
        QTest::keyClick(&tree, Qt::Key_F2);
        auto* editor = tree.findChild<QLineEdit*>();
        QVERIFY(editor);
        // The trailing space is trimmed on commit, and C and D are sorted again under the memo
        // root.
        editor->setText("D ");
        QTest::keyClick(editor, Qt::Key_Return);  // commits through a queued call
        // Polls until the queued commit has run, because the record's group changes only after
        // control returns to the event loop.
        QTRY_COMPARE(rec->group, std::string("D"));
        QCOMPARE(Dump(tree, tree.MemosRoot()), QString::fromUtf8("Заметки(C,D)"));
        QCOMPARE(tree.WindowCaption(), QString::fromUtf8("Кварнель (Заметки) - \"D\""));

        // Roots and letters are not renamed.
        tree.SelectNode(tree.MemosRoot());
        // A root cannot be renamed, either from the selection check or by a direct RenameNode
        // call.
        QVERIFY(!tree.CanRenameGroup());
        QVERIFY(!tree.RenameNode(tree.MemosRoot(), "X"));
    }

    // The expected numbers match the lowest number not yet used by a group of the same kind, at
    // any depth. Contacts already hold 0001 and X\0002, so the new group gets 0003. Memos hold
    // only 0003, so a new memo group gets 0001.
    void addGroupNumbering() {
        Data d;
        d.Contact("a", W("Новая группа 0001"));
        d.Contact("b", W("X\\Новая группа 0002"));
        d.Memo(W("Новая группа 0003"));  // another kind does not count
        GroupTree tree;
        tree.SetLists(d.Lists());
        tree.BuildGroupTree();
        tree.SelectNode(tree.FindGroupNode(TGroupKind::Contacts, "X"));
        const QModelIndex added = tree.AddGroup();
        QCOMPARE(tree.NodePath(added), std::string("X\\") + W("Новая группа 0003"));
        QCOMPARE(tree.NodeImage(added), int(tiContactGroup));
        // The new node becomes the selection, and its image follows its kind.
        QCOMPARE(tree.SelectedNode(), added);

        tree.SelectNode(tree.MemosRoot());
        QCOMPARE(tree.NodeText(tree.AddGroup()), W("Новая группа 0001"));
        // The alphabet root accepts no groups, and AddGroup then returns an invalid index.
        tree.SelectNode(tree.AlphabetRoot());
        QVERIFY(!tree.CanAddGroup());
        QVERIFY(!tree.AddGroup().isValid());
    }

    // The new group's name is shown from its start, even in a narrow tree.
    void newGroupEditorShowsTheNameFromItsStart() {
        for (int width : {400, 140}) {
            Data d;
            d.Contact("a", "Work");
            GroupTree tree;
            tree.SetLists(d.Lists());
            tree.resize(width, 300);
            tree.show();
            QVERIFY(QTest::qWaitForWindowExposed(&tree));
            tree.BuildGroupTree();
            tree.SelectNode(tree.FindGroupNode(TGroupKind::Contacts, "Work"));
            tree.AddGroup();
            auto* editor = tree.findChild<QLineEdit*>();
            QVERIFY(editor);
            // The editor opens later than AddGroup returns, so the test polls for it and then
            // processes events once more before reading its state.
            QTRY_VERIFY(editor->isVisible());
            QCoreApplication::processEvents();
            QCOMPARE(editor->selectedText(), QString::fromUtf8("Новая группа 0001"));
            const int textWidth = editor->fontMetrics().horizontalAdvance(editor->text());
            const bool fits = editor->contentsRect().width() > textWidth + 4;
            QVERIFY2(fits || editor->cursorPosition() == 0,
                     qPrintable(QString("width %1: editor %2, text %3, cursor %4")
                                    .arg(width).arg(editor->width()).arg(textWidth).arg(editor->cursorPosition())));
            if (width == 400) QVERIFY2(fits, "room enough: the whole name");
        }
    }

    // Only Unused can be deleted: Used has a record, Parent has a child, and Parent\Child has a
    // record. The root cannot be deleted either.
    void deleteOnlyUnusedLeaves() {
        Data d;
        d.Contact("a", "Used");
        d.Contact("b", "Parent\\Child");
        GroupTree tree;
        tree.SetLists(d.Lists());
        tree.Groups_stg = MakeGroupsText({"Unused"}, {}, {});
        tree.BuildGroupTree();
        struct Case {
            const char* path;
            bool can;
        };
        for (const Case c : {Case{"Used", false}, Case{"Parent", false}, Case{"Parent\\Child", false},
                             Case{"Unused", true}}) {
            tree.SelectNode(tree.FindGroupNode(TGroupKind::Contacts, c.path));
            QCOMPARE(tree.CanDeleteGroup(), c.can);
        }
        tree.SelectNode(tree.ContactsRoot());
        QVERIFY(!tree.CanDeleteGroup());

        tree.SelectNode(tree.FindGroupNode(TGroupKind::Contacts, "Unused"));
        tree.DeleteGroup();
        QVERIFY(!tree.FindGroupNode(TGroupKind::Contacts, "Unused").isValid());
        StringList c, m, t;
        // After the deletion the stored text lists the remaining groups, sorted, without Unused.
        QVERIFY(SplitGroupsText(tree.Groups_stg, c, m, t));
        QCOMPARE(c, (StringList{"Parent", "Parent\\Child", "Used"}));
    }

    // The argument decides whether groups without records survive. false keeps the added group;
    // true drops it, leaves only the record's group and empties the stored text.
    void headerClickKeepsOrDropsUnusedGroups() {
        Data d;
        d.Contact("a", "Used");
        GroupTree tree;
        tree.SetLists(d.Lists());
        tree.BuildGroupTree();
        tree.SelectNode(tree.ContactsRoot());
        tree.AddGroup();  // a group without records
        tree.GroupHeaderSectionClick(false);
        QVERIFY(tree.FindGroupNode(TGroupKind::Contacts, W("Новая группа 0001")).isValid());
        tree.GroupHeaderSectionClick(true);
        QVERIFY(!tree.FindGroupNode(TGroupKind::Contacts, W("Новая группа 0001")).isValid());
        QCOMPARE(Dump(tree, tree.ContactsRoot()), QString::fromUtf8("Контакты(Used)"));
        QVERIFY(tree.Groups_stg.empty());
    }

    // For each node, one nodeSelected carries the node's image and path: a letter's path is the
    // letter itself, and a root's path is empty. The caption names the kind for memos and tasks,
    // the group in quotes, or "алфавит" with the letter.
    void selectionDispatchAndCaptions() {
        Data d;
        d.Contact(W("Борисов"), "G");
        d.Memo("M");
        d.Task("T");
        GroupTree tree;
        tree.SetLists(d.Lists());
        tree.BuildGroupTree();
        QSignalSpy selected(&tree, &GroupTree::nodeSelected);
        struct Case {
            QModelIndex node;
            int image;
            std::string path;
            const char* caption;
        };
        // The first letter under the alphabet root is Б, from the only contact name.
        const QModelIndex letter = tree.Model()->index(0, 0, tree.AlphabetRoot());
        const Case cases[] = {
            {tree.FindGroupNode(TGroupKind::Contacts, "G"), tiContactGroup, "G", "Кварнель - \"G\""},
            {letter, tiLetter, W("Б"), "Кварнель - алфавит \"Б\""},
            {tree.AlphabetRoot(), tiAlphabetRoot, "", "Кварнель"},
            {tree.MemosRoot(), tiMemosRoot, "", "Кварнель (Заметки)"},
            {tree.FindGroupNode(TGroupKind::Memos, "M"), tiMemoGroup, "M", "Кварнель (Заметки) - \"M\""},
            {tree.TasksRoot(), tiTasksRoot, "", "Кварнель (Задания)"},
            {tree.FindGroupNode(TGroupKind::Tasks, "T"), tiTaskGroup, "T", "Кварнель (Задания) - \"T\""},
        };
        for (const Case& c : cases) {
            selected.clear();
            tree.SelectNode(c.node);
            QCOMPARE(selected.size(), 1);
            QCOMPARE(selected[0][0].toInt(), c.image);
            QCOMPARE(selected[0][1].value<std::string>(), c.path);
            QCOMPARE(tree.WindowCaption(), QString::fromUtf8(c.caption));
        }

        // Esc goes back to the contacts root; Ctrl+A toggles the alphabet.
        QTest::keyClick(&tree, Qt::Key_Escape);
        QCOMPARE(tree.SelectedImage(), int(tiContactsRoot));
        // Collapsing first lets the next check see that GoToAlphabetTreeItem expands the alphabet
        // root itself.
        tree.collapse(tree.AlphabetRoot());  // opened by selecting a letter above
        tree.GoToAlphabetTreeItem();
        QCOMPARE(tree.SelectedImage(), int(tiAlphabetRoot));
        QVERIFY(tree.isExpanded(tree.AlphabetRoot()));
        // A second call goes back to the contacts root and collapses the alphabet root again.
        tree.GoToAlphabetTreeItem();
        QCOMPARE(tree.SelectedImage(), int(tiContactsRoot));
        QVERIFY(!tree.isExpanded(tree.AlphabetRoot()));
    }

    void popupItemAndSelectedImages() {
        Data d;
        d.Contact("a", "P\\C");
        GroupTree tree;
        tree.SetLists(d.Lists());
        // Each icon is filled with red equal to its image number, so red() below reads back which
        // image a node shows.
        tree.SetIconProvider([](int image) {
            QPixmap p(4, 4);
            p.fill(QColor(image, 0, 0));
            return QIcon(p);
        });
        tree.BuildGroupTree();
        const auto red = [&](const QModelIndex& i) {
            return tree.Model()->itemFromIndex(i)->icon().pixmap(4, 4).toImage().pixelColor(0, 0).red();
        };
        // The selected node shows tiSelectedGroup instead of its own image, and when the selection
        // moves, the old node gets its own image back.
        QCOMPARE(red(tree.ContactsRoot()), int(tiSelectedGroup));
        QCOMPARE(red(tree.AlphabetRoot()), int(tiAlphabetRoot));
        const QModelIndex child = tree.FindGroupNode(TGroupKind::Contacts, "P\\C");
        tree.SelectNode(child);
        QCOMPARE(red(child), int(tiSelectedGroup));
        QCOMPARE(red(tree.ContactsRoot()), int(tiContactsRoot));

        struct Case {
            const char* path;
            bool ctrl;
            int items;
            bool visible;
        };
        // Only the leaf P\C with ctrl set and a nonzero item count shows the item. Clearing ctrl,
        // passing zero items, or choosing the parent P hides it.
        for (const Case c : {Case{"P\\C", true, 1, true}, Case{"P\\C", false, 1, false}, Case{"P\\C", true, 0, false},
                             Case{"P", true, 1, false}}) {
            tree.SelectNode(tree.FindGroupNode(TGroupKind::Contacts, c.path));
            QCOMPARE(tree.EmptyGroupItemVisible(c.ctrl, c.items), c.visible);
        }
    }

    // Zorn is added after the build, yet expanding the alphabet shows Z, so the expected dump
    // needs letters taken from the records as they are when the root expands.
    void lettersFollowNamesWhenExpanded() {
        Data d;
        d.Contact("Adams", "G");
        GroupTree tree;
        tree.SetLists(d.Lists());
        tree.BuildGroupTree();
        d.Contact("Zorn", "G");
        tree.expand(tree.AlphabetRoot());
        QCOMPARE(Dump(tree, tree.AlphabetRoot()), QString::fromUtf8("Алфавит(A,Z)"));
    }
};

// Needed for value<std::string>() on the path argument that the spy records.
Q_DECLARE_METATYPE(std::string)
QTEST_MAIN(TestGroupTree)
#include "test_group_tree.moc"
