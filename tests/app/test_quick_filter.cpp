// The quick filter bar over a real group tree and real record lists: one
// refill after quick typing, hiding on a tree change by the autohide rule,
// an empty text when shown again, the selected record kept when the bar
// hides, dropping the filter before a record command, moving the bar, and a
// bad expression reported from the timer.
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include "app/group_tree.h"
#include "app/quick_filter.h"
#include "app/record_lists.h"
#include "core/contact_fields.h"
#include "core/search_matcher.h"
#include "support/cp1251.h"
#include "support/record_data.h"
#include "ui/ask.h"

using namespace kv;
using kvtest::W;

namespace {

// The main window's arrangement: the bar (label, stretch) above the lists,
// the tree filling a list whenever its selection changes.
struct Window {
    // Anna and Bob are in Work, Boris and Carl in Home; every expected name and count below comes
    // from these four.
    kvtest::RecordData d;
    TContactFieldsSet fields;
    QWidget host;
    QWidget* panel;
    GroupTree* tree;
    RecordLists* lists;
    QuickFilter* filter;

    // The tree is connected to ShowNode before BuildGroupTree runs, so any selection made while
    // building already fills the list.
    Window() {
        d.Contact("Anna", "Work");
        d.Contact("Bob", "Work");
        d.Contact("Boris", "Home");
        d.Contact("Carl", "Home");
        auto* layout = new QVBoxLayout(&host);
        panel = new QWidget(&host);
        auto* bar = new QHBoxLayout(panel);
        auto* label = new QLabel("Filter", panel);
        label->setObjectName("QFilterLabel");
        bar->addWidget(label);
        bar->addStretch();
        // The panel starts hidden; tests show it through SetQuickFilterVisible.
        panel->hide();
        layout->addWidget(panel);
        tree = new GroupTree(&host);
        layout->addWidget(tree);
        lists = new RecordLists(&host);
        layout->addWidget(lists->ContactsView());
        ResetContactColumns(fields);
        lists->SetLists(d.Lists());
        lists->SetFieldSet(&fields);
        tree->SetLists(d.Lists());
        QObject::connect(tree, &GroupTree::nodeSelected, lists, &RecordLists::ShowNode);
        filter = new QuickFilter(*panel, *tree, *lists);
        tree->BuildGroupTree();
        host.show();
    }

    // Reads column 0 of every row in the contact model, so the result is exactly what the filter
    // left listed.
    QStringList Names() const {
        QStringList out;
        const RecordListModel* m = lists->ContactModel();
        for (int r = 0; r < m->rowCount(); ++r) out << m->data(m->index(r, 0), Qt::DisplayRole).toString();
        return out;
    }
    QModelIndex Group(const char* path) const { return tree->FindGroupNode(TGroupKind::Contacts, path); }
    // With these contacts, the first letter node is A, which holds only Anna.
    QModelIndex FirstLetter() const {
        tree->expand(tree->AlphabetRoot());
        return tree->model()->index(0, 0, tree->AlphabetRoot());
    }
    // Shows the bar and types the text at once, past the pause.
    void Filter(const QString& text) {
        filter->SetQuickFilterVisible(true);
        filter->QFilterComboBox->setEditText(text);
        // Calling the timer's handler directly applies the text at once instead of waiting out
        // QFilterTimer.
        filter->QFilterTimerTimer();
    }
    const TAbstractRecord* Selected() const { return lists->FocusedRecord(lpContacts); }
};

}  // namespace

class TestQuickFilter : public QObject {
    Q_OBJECT

private slots:
    // Three keystrokes only restart the timer, and the single nodeShown emission after it fires
    // shows they were merged into one refill.
    void threeQuickChangesRefillOnce() {
        Window w;
        w.filter->SetQuickFilterVisible(true);
        QSignalSpy refills(w.lists, &RecordLists::nodeShown);
        QTest::keyClicks(w.filter->QFilterComboBox->lineEdit(), "Bor");
        QCOMPARE(refills.count(), 0);
        QVERIFY(w.filter->QFilterTimer->isActive());
        QTRY_COMPARE(refills.count(), 1);
        // Nothing else is pending: that was the only refill.
        QVERIFY(!w.filter->QFilterTimer->isActive());
        QCOMPARE(w.Names(), QStringList({"Boris"}));
        QCOMPARE(w.lists->FilterStatusText().isEmpty(), false);
    }

    // Of the four names, only Boris holds b, o and r: Bob lacks r, and Anna and Carl lack b.
    void termsJoinedByAmpersandMustAllMatch() {
        Window w;
        w.Filter("b & o & r");
        QCOMPARE(w.Names(), QStringList({"Boris"}));
        w.Filter("  ");  // a blank text filters nothing
        QCOMPARE(w.Names().size(), 4);
    }

    // With autohide on, any node hides the bar. With it off, the alphabet root and its letters
    // still hide it, while a contact group or the memos root keeps it.
    void treeChangeHidesTheBarByTheRule() {
        QCOMPARE(QuickFilterHidesOnTreeChange(false, tiContactGroup), false);
        QCOMPARE(QuickFilterHidesOnTreeChange(false, tiMemosRoot), false);
        QCOMPARE(QuickFilterHidesOnTreeChange(true, tiContactGroup), true);
        QCOMPARE(QuickFilterHidesOnTreeChange(false, tiAlphabetRoot), true);
        QCOMPARE(QuickFilterHidesOnTreeChange(false, tiLetter), true);

        // The counts follow from the filter "o". Home unfiltered lists Boris and Carl (2), Home
        // filtered keeps Boris (1), letter A holds Anna (1), and the alphabet lists all 4.
        enum Target { Group, Letter, Alphabet };
        const struct {
            bool autohide;
            Target target;
            bool hidden;
            int listed;  // names in the new node's list
        } cases[] = {
            {true, Group, true, 2},     // Home unfiltered
            {false, Group, false, 1},   // the filter goes on in Home
            {false, Letter, true, 1},   // the letter A
            {false, Alphabet, true, 4},
        };
        for (const auto& c : cases) {
            Window w;
            w.filter->AutohideQuickFilter = c.autohide;
            // "o" leaves Bob and Boris, since Anna and Carl have no o.
            w.Filter("o");  // Bob, Boris
            QCOMPARE(w.Names().size(), 2);
            const QModelIndex node = c.target == Group    ? w.Group("Home")
                                     : c.target == Letter ? w.FirstLetter()
                                                          : w.tree->AlphabetRoot();
            w.tree->SelectNode(node);
            QCOMPARE(w.filter->IsQuickFilterOn(), !c.hidden);
            QCOMPARE(w.Names().size(), c.listed);
        }
    }

    // Hiding the bar restores all four names; showing it again starts with empty text and no
    // refill pending.
    void showingTheBarAgainStartsEmpty() {
        Window w;
        w.Filter("Bob");
        w.filter->SetQuickFilterVisible(false);
        QCOMPARE(w.Names().size(), 4);
        w.filter->SetQuickFilterVisible(true);
        QCOMPARE(w.filter->QFilterComboBox->currentText(), QString());
        QVERIFY(!w.filter->QFilterTimer->isActive());
    }

    // Index 2 is Boris, one of the two names "Bo" leaves. After hiding, all four are listed with
    // Boris still focused and the only selected record.
    void hidingTheBarKeepsTheSelectedRecord() {
        Window w;
        w.Filter("Bo");
        w.lists->SelectRecord(lpContacts, w.d.contacts[2]);  // Boris
        w.filter->SetQuickFilterVisible(false);
        QCOMPARE(w.Names().size(), 4);
        QVERIFY(w.Selected() == w.d.contacts[2]);
        QCOMPARE(w.lists->SelectedRecords(lpContacts).size(), size_t(1));
    }

    // Runs with autohide on and off. In Work, "Bob" leaves Bob; dropping the filter brings back
    // Anna and Bob, with Bob still focused.
    void droppingTheFilterListsTheWholeGroup() {
        for (bool autohide : {true, false}) {
            Window w;
            w.filter->AutohideQuickFilter = autohide;
            w.tree->SelectNode(w.Group("Work"));
            w.Filter("Bob");
            QCOMPARE(w.Names(), QStringList({"Bob"}));
            w.lists->SelectRecord(lpContacts, w.d.contacts[1]);
            w.filter->DropQuickFilter();
            QCOMPARE(w.Names(), QStringList({"Anna", "Bob"}));
            QVERIFY(w.Selected() == w.d.contacts[1]);
            // Without autohide the bar stays, empty.
            QCOMPARE(w.filter->IsQuickFilterOn(), !autohide);
            QCOMPARE(w.filter->FilterText(), std::string());
            // The combo text is checked only when the bar stays shown.
            if (!autohide) QCOMPARE(w.filter->QFilterComboBox->currentText(), QString());
            QVERIFY(!w.filter->QFilterTimer->isActive());
        }
    }

    void doubleClickOnTheLabelMovesTheBar() {
        Window w;
        w.filter->SetQuickFilterVisible(true);
        QVERIFY(w.filter->AtTop());
        QTest::mouseDClick(w.filter->QFilterLabel, Qt::LeftButton);
        QVERIFY(!w.filter->AtTop());
        auto* box = w.host.layout();
        // The layout holds the panel, the tree and the contact view, so the last index (2) means
        // the bar moved below the list.
        QCOMPARE(box->indexOf(w.panel), box->count() - 1);
        QTest::mouseDClick(w.filter->QFilterLabel, Qt::LeftButton);
        QVERIFY(w.filter->AtTop());
    }

    // With regular expressions on, "(B" has an unclosed group and is reported once as an error
    // while the list keeps its four names. "^CA" then matches Carl regardless of case and raises
    // no further prompt.
    void badExpressionIsReportedAndTheNextTextFilters() {
        Window w;
        ScriptedPrompts prompts(w.host);
        w.lists->UseRegExpSearch = true;
        w.Filter("(B");
        QCOMPARE(prompts.asked().size(), size_t(1));
        QCOMPARE(prompts.asked()[0].kind, PromptKind::Error);
        QCOMPARE(w.Names().size(), 4);  // the list keeps what it showed
        w.Filter("^CA");
        QCOMPARE(w.Names(), QStringList({"Carl"}));
        QCOMPARE(prompts.asked().size(), size_t(1));
    }
};

// QTEST_MAIN supplies main, including the application object the widgets need.
QTEST_MAIN(TestQuickFilter)
#include "test_quick_filter.moc"
