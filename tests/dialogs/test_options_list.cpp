// The option list: states in and out, the radio rule, presses on the picture
// and on the caption, disabled sections, collapsing, and its dialog.
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include "dialogs/options_list.h"
#include "ui/qstr.h"

using namespace kv;

namespace {

const StringList kThree{"one", "two", "three"};

enum class Where { Picture, Caption };

void Press(TOptionsList& list, int section, int item, Where where) {
    QTreeWidgetItem* node = list.ItemNode(section, item);
    // If the node is missing, QVERIFY records the failure and returns from this helper only, so
    // the caller's later comparisons still run.
    QVERIFY(node);
    const QRect rect = list.Tree()->visualItemRect(node);
    // Both points lie on the row's vertical centre. The picture point is 8 px from the row's left
    // edge, and the caption point is 16 + 20 = 36 px in, past the picture.
    const int x = where == Where::Picture ? rect.left() + 8 : rect.left() + 16 + 20;
    // A press followed by a release at the same viewport point makes up one left click on that
    // row.
    QTest::mousePress(list.Tree()->viewport(), Qt::LeftButton, {}, QPoint(x, rect.center().y()));
    QTest::mouseRelease(list.Tree()->viewport(), Qt::LeftButton, {}, QPoint(x, rect.center().y()));
}

}  // namespace

class OptionsListTest : public QObject {
    Q_OBJECT
private slots:
    // Each row sets the section kind, the initial state string, the enabled flag, an optional
    // press and its target, the states expected before and after, and the number of OnChange
    // signals. In "0110" with three radio items, the fourth character has no item, and only the
    // first '1' survives.
    void statesAndClicks_data() {
        QTest::addColumn<bool>("radio");
        QTest::addColumn<QString>("states");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("pressed");   // item pressed, -1 none
        QTest::addColumn<bool>("onPicture");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("changes");
        QTest::newRow("radio 0110 keeps the first on") << true << "0110" << true << -1 << true << "010" << "010" << 0;
        QTest::newRow("radio empty, press turns on") << true << "" << true << 2 << true << "000" << "001" << 1;
        QTest::newRow("radio press moves the choice") << true << "1" << true << 1 << true << "100" << "010" << 1;
        QTest::newRow("radio press on the chosen one") << true << "010" << true << 1 << true << "010" << "010" << 0;
        QTest::newRow("check short text") << false << "1" << true << -1 << true << "100" << "100" << 0;
        QTest::newRow("check press toggles") << false << "101" << true << 0 << true << "101" << "001" << 1;
        QTest::newRow("check press on caption") << false << "101" << true << 1 << false << "101" << "101" << 0;
        QTest::newRow("radio press on caption") << true << "" << true << 0 << false << "000" << "000" << 0;
        QTest::newRow("disabled reads 0, ignores press") << false << "11" << false << 2 << true << "000" << "000" << 0;
    }
    // The section is built from the state string, then read back once before the optional press
    // and once after it.
    void statesAndClicks() {
        QFETCH(bool, radio);
        QFETCH(QString, states);
        QFETCH(bool, enabled);
        QFETCH(int, pressed);
        QFETCH(bool, onPicture);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, changes);
        TOptionsList list;
        // The list is sized, shown and exposed first so that visualItemRect gives real geometry
        // for the simulated clicks.
        list.resize(300, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const int section = radio ? list.AddRadioSection("S", kThree, states.toStdString())
                                  : list.AddCheckSection("S", kThree, states.toStdString());
        list.SetSectionEnabled(section, enabled);
        // The spy is attached after the section is built and its enabled state set, so it counts
        // only the changes caused by the press.
        QSignalSpy spy(&list, &TOptionsList::OnChange);
        QCOMPARE(QString::fromStdString(list.GetSectionStates(section)), before);
        // A pressed value of -1 skips the click, and the row then checks only how the input string
        // was normalised.
        if (pressed >= 0) Press(list, section, pressed, onPicture ? Where::Picture : Where::Caption);
        QCOMPARE(QString::fromStdString(list.GetSectionStates(section)), after);
        QCOMPARE(spy.count(), changes);
    }

    // While a section is disabled, its pictures keep the checked state plus the kOptDisabled
    // offset. That stored state is what brings back "011" on re-enabling, even though
    // IsItemChecked reads false in the meantime.
    void enablingAgainRestoresTheStates() {
        TOptionsList list;
        const int s = list.AddCheckSection("S", kThree, "011");
        list.SetSectionEnabled(s, false);
        QCOMPARE(list.Model().ItemImage(s, 1), kOptCheckOn + kOptDisabled);
        QCOMPARE(list.Model().SectionImage(s), kOptCheckSectionExpanded + kOptDisabled);
        QVERIFY(!list.IsItemChecked(s, 1));
        list.SetSectionEnabled(s, true);
        QCOMPARE(list.GetSectionStates(s), std::string("011"));
        QVERIFY(list.IsItemChecked(s, 2));
        // Index 3 is past the three items and reads as unchecked.
        QVERIFY(!list.IsItemChecked(s, 3));
    }

    // Adding a section and toggling its enabled flag are programmatic routines, so neither may
    // emit OnChange.
    void routinesDoNotSignalChange() {
        TOptionsList list;
        QSignalSpy spy(&list, &TOptionsList::OnChange);
        const int s = list.AddRadioSection("S", kThree, "1");
        list.SetSectionEnabled(s, false);
        list.SetSectionEnabled(s, true);
        QCOMPARE(spy.count(), 0);
    }

    void collapsingNeedsAllowCollapse() {
        TOptionsList list;
        list.show();
        const int s = list.AddRadioSection("S", kThree, "1");
        // While collapse is not allowed, the request to collapse is undone, and the section keeps
        // its expanded picture.
        list.SectionNode(s)->setExpanded(false);
        QVERIFY(list.SectionNode(s)->isExpanded());
        QCOMPARE(list.Model().SectionImage(s), kOptRadioSectionExpanded);
        list.SetAllowCollapse(true);
        list.SectionNode(s)->setExpanded(false);
        QVERIFY(!list.SectionNode(s)->isExpanded());
        QCOMPARE(list.Model().SectionImage(s), kOptRadioSectionCollapsed);
        // Turning collapse off again re-expands the section that is already collapsed.
        list.SetAllowCollapse(false);
        QVERIFY(list.SectionNode(s)->isExpanded());
    }

    // Moving the current tree item emits OnSelectItem for an item node and OnSelectSection for a
    // section node.
    void selectionReportsSectionOrItem() {
        TOptionsList list;
        list.show();
        list.AddCheckSection("A", kThree, "");
        const int b = list.AddRadioSection("B", kThree, "");
        QSignalSpy items(&list, &TOptionsList::OnSelectItem);
        QSignalSpy sections(&list, &TOptionsList::OnSelectSection);
        list.Tree()->setCurrentItem(list.ItemNode(b, 2));
        QCOMPARE(items.count(), 1);
        // Item signal arguments are checked at indexes 1 to 3: section index, item caption, then
        // item index. The "three" caption at index 2 matches kThree.
        QCOMPARE(items[0][1].toInt(), b);
        QCOMPARE(items[0][2].toString(), QString("three"));
        QCOMPARE(items[0][3].toInt(), 2);
        list.Tree()->setCurrentItem(list.SectionNode(0));
        QCOMPARE(sections.count(), 1);
        // For a section, the caption sits at argument index 2, the same position as the item
        // caption in the item signal.
        QCOMPARE(sections[0][2].toString(), QString("A"));
    }

    void dialogForwardsToItsList() {
        TOptionsTreeDialogForm form;
        // The form's fixed initial size and its button captions are part of what the dialog must
        // keep.
        QCOMPARE(form.size(), QSize(401, 296));
        QCOMPARE(form.OKBtn->text(), QString("OK"));
        QCOMPARE(form.CancelBtn->text(), QString::fromUtf8("Отмена"));
        const int s = form.AddRadioSection("R", kThree, "001");
        const int c = form.AddCheckSection("C", {"x"}, "1");
        QVERIFY(form.IsItemChecked(s, 2));
        QVERIFY(form.IsItemChecked(c, 0));
        // The embedded list starts with collapsing disallowed, like a standalone list.
        QVERIFY(!form.List->AllowCollapse());
    }
};

QTEST_MAIN(OptionsListTest)
#include "test_options_list.moc"
