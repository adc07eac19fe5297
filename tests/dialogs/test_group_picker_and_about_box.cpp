// The group picker over a small contacts branch (what is shown, greyed and
// chosen per mode) and the about box (its facts and the links it hands to the
// desktop).
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include "core/utils.h"
#include "dialogs/about_box.h"
#include "dialogs/group_picker.h"
#include "platform/shell_open.h"
#include "support/cp1251.h"

using namespace kv;
using kvtest::W;

namespace {

// Контакты: Home, Work (Sales (North)), Work2.
TPickerBranch ContactsBranch() {
    // The third number of each entry matches the index of the parent entry in this same list, with
    // -1 for the root. For example, {"Sales", 1, 2} sits under entry 2, "Work", and {"North", 1,
    // 3} sits under Sales.
    return {{W("Контакты"), 0, -1}, {"Home", 1, 0},  {"Work", 1, 0},
            {"Sales", 1, 2},        {"North", 1, 3}, {"Work2", 1, 0}};
}

// The paths the picker greys, in tree order ("" the root).
QStringList Forbidden(TSelectTreeNodeDialog& d) {
    // Fills the list by walking the whole model, so a node only shows up here if the picker's
    // model has it.
    QStringList out;
    QAbstractItemModel* m = d.TreeView->model();
    // A std::function is used so the lambda can call itself. It visits each node before its
    // children, which puts the paths in tree order.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int r = 0; r < m->rowCount(parent); ++r) {
            const QModelIndex n = m->index(r, 0, parent);
            // The root's path is the empty string, so a greyed root shows up as "".
            if (d.IsForbidden(n)) out << QString::fromStdString(d.PathOf(n));
            walk(n);
        }
    };
    // An invalid QModelIndex as the parent stands for the model's top level, so the walk starts at
    // the branch root.
    walk({});
    return out;
}

// With twice set it sends a double click in place of a single click.
void Click(QWidget* w, bool twice = false) {
    if (twice) QTest::mouseDClick(w, Qt::LeftButton);
    else QTest::mouseClick(w, Qt::LeftButton);
}

}  // namespace

class PickerAndAboutTest : public QObject {
    Q_OBJECT
private slots:
    void pickerGreysWhatAGroupCannotMoveTo();
    void pickerInRecordModesForbidsOnlyTheRoot();
    void pickerWithAnUnknownPathPreselectsNothing();
    void pickerReturnsThePathsOnOk();
    void aboutBoxShowsVersionAndBuildDateAndOpensItsLinks();
};

void PickerAndAboutTest::pickerGreysWhatAGroupCannotMoveTo() {
    TSelectTreeNodeDialog d;
    d.Setup(ContactsBranch(), TPickMode::ContactGroup, "Work", {});
    d.Loaded();
    d.show();
    // For a group, the picker greys its current parent, the group itself and everything below it.
    // "Work" sits under the root, so "" is greyed here, while in the nested case below the root
    // stays selectable.
    QCOMPARE(Forbidden(d), (QStringList{"", "Work", "Work\\Sales", "Work\\Sales\\North"}));
    // The group is preselected and OK stays off on every greyed node.
    QCOMPARE(d.PathOf(d.TreeView->currentIndex()), std::string("Work"));
    // OK stays off because the preselected node is greyed. The next steps check that it follows
    // the current node as the selection moves.
    QVERIFY(!d.OKBtn->isEnabled());
    d.TreeView->setCurrentIndex(d.FindPath("Work\\Sales\\North"));
    QVERIFY(!d.OKBtn->isEnabled());
    d.TreeView->setCurrentIndex(d.FindPath("Work2"));
    QVERIFY(d.OKBtn->isEnabled());

    // A nested group may go to the root but not to its parent.
    TSelectTreeNodeDialog nested;
    // This dialog is never loaded or shown, yet the tree is already filled and graded after Setup
    // alone.
    nested.Setup(ContactsBranch(), TPickMode::ContactGroup, "Work\\Sales", {});
    QCOMPARE(Forbidden(nested), (QStringList{"Work", "Work\\Sales", "Work\\Sales\\North"}));
}

void PickerAndAboutTest::pickerInRecordModesForbidsOnlyTheRoot() {
    TSelectTreeNodeDialog d;
    // The branch is a root with two children. In this mode the current path "Notes" itself is not
    // greyed.
    const TPickerBranch memos = {{W("Заметки"), 7, -1}, {"Notes", 6, 0}, {"Ideas", 6, 0}};
    d.Setup(memos, TPickMode::Memos, "Notes", {});
    d.Loaded();
    d.show();
    // Only the memos branch is placed at the top level, as a single row.
    QCOMPARE(d.TreeView->model()->rowCount(), 1);  // only the memos branch
    QCOMPARE(Forbidden(d), QStringList{""});
    QCOMPARE(d.PathOf(d.TreeView->currentIndex()), std::string("Notes"));
    QVERIFY(d.OKBtn->isEnabled());
    // FindPath("") gives the root, which is the one greyed node, so OK turns off.
    d.TreeView->setCurrentIndex(d.FindPath(""));
    QVERIFY(!d.OKBtn->isEnabled());
}

void PickerAndAboutTest::pickerWithAnUnknownPathPreselectsNothing() {
    TSelectTreeNodeDialog d;
    d.Setup(ContactsBranch(), TPickMode::ContactGroup, "Gone", {});
    d.Loaded();
    d.show();
    // With a path that is not in the tree, nothing is greyed, not even the root, unlike the "Work"
    // case.
    QVERIFY(Forbidden(d).isEmpty());
    QVERIFY(!d.TreeView->currentIndex().isValid());
    QVERIFY(!d.OKBtn->isEnabled());
}

// Each case gives the mode, the path handed in, the node clicked, and the target and new path
// expected back. For example, moving "Work\\Sales" onto "Home" keeps the last segment and gives
// "Home\\Sales", and onto the root "" gives "Sales". In Contacts mode the new path is the chosen
// path itself.
void PickerAndAboutTest::pickerReturnsThePathsOnOk() {
    struct Case {
        TPickMode mode;
        std::string current, choose, target, newPath;
    } cases[] = {
        {TPickMode::ContactGroup, "Work\\Sales", "Home", "Home", "Home\\Sales"},
        {TPickMode::ContactGroup, "Work\\Sales", "", "", "Sales"},
        {TPickMode::Contacts, "Work", "Work2", "Work2", "Work2"},
    };
    for (const Case& c : cases) {
        // SelectTargetGroup blocks in its modal loop, and this zero-delay timer fires inside that
        // loop. Capturing c by reference holds because the blocking call returns before the for
        // loop moves on.
        QTimer::singleShot(0, [&c] {
            auto* d = qobject_cast<TSelectTreeNodeDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            QCOMPARE(d->windowTitle(), QString::fromUtf8("Переместить в ..."));
            d->TreeView->setCurrentIndex(d->FindPath(c.choose));
            QTest::mouseClick(d->OKBtn, Qt::LeftButton);
        });
        std::string newPath = c.current, target;
        // A null parent is accepted. The call returns true when OK closes the dialog, and it
        // writes both out-parameters.
        QVERIFY(SelectTargetGroup(nullptr, ContactsBranch(), c.mode, {}, newPath, target));
        QCOMPARE(target, c.target);
        QCOMPARE(newPath, c.newPath);
    }
    // Cancel leaves the paths alone.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TSelectTreeNodeDialog*>(QApplication::activeModalWidget());
        QVERIFY(d);
        QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
    });
    std::string newPath = "Work", target = "unchanged";
    // On Cancel it returns false and leaves both out-parameters as they were, including the
    // "unchanged" sentinel.
    QVERIFY(!SelectTargetGroup(nullptr, ContactsBranch(), TPickMode::ContactGroup, {}, newPath, target));
    QCOMPARE(newPath, std::string("Work"));
    QCOMPARE(target, std::string("unchanged"));
}

void PickerAndAboutTest::aboutBoxShowsVersionAndBuildDateAndOpensItsLinks() {
    // The fake records each request to open something instead of handing it to the desktop.
    FakeShellOpen shell;
    {
        TAboutBox box(shell);
        box.Loaded();
        box.show();
        // Waiting for exposure makes sure the clicks below reach a window that is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.windowTitle(), QString::fromUtf8("О программе..."));
        QCOMPARE(box.VersionLabel->text(), QString::fromUtf8("Версия: ") + QString::fromStdString(GetVersionString()));
        QVERIFY(!GetBuildDateString().empty());
        QCOMPARE(box.BuildDateLabel->text(),
                 QString::fromUtf8("Дата сборки: ") + QString::fromStdString(GetBuildDateString()));
        // The product name mentions the platform the build targets.
        QVERIFY(box.ProductName->text().contains("Linux"));
        // The Russian table names no translator.
        QVERIFY(box.LocalizationAutorInfo->isHidden());

        Click(box.MailLabel);
        Click(box.MailLabel, true);
        Click(box.WWWLinkLabel);
        // Three calls: one for the single click on the mail label, one for the double click, and
        // one for the web link. A double click therefore opens the mail once, not twice.
        QCOMPARE(shell.calls.size(), size_t(3));  // a click and a double click each open the mail
        // The version goes into the subject, with blanks written as %20.
        const QString mail = QString("mailto:kvarnel@example.org?subject=VARNO%20(%1)%20USER%20REPLY...")
                                 .arg(QString::fromStdString(GetVersionString()));
        QCOMPARE(shell.calls[0].kind, FakeShellOpen::Call::Url);
        QCOMPARE(shell.calls[0].target, mail);
        // The last call comes from the web link, the last label clicked.
        QCOMPARE(shell.calls.back().target, QString("https://www.example.org/kvarnel/"));

        // Ctrl and a double click on the logo close the box; a plain one does not.
        QTest::mouseDClick(box.LogoImage, Qt::LeftButton);
        QVERIFY(box.isVisible());
        // Only with Ctrl held does the double click close the box, and it closes as accepted.
        QTest::mouseDClick(box.LogoImage, Qt::LeftButton, Qt::ControlModifier);
        QVERIFY(!box.isVisible());
        QCOMPARE(box.result(), int(QDialog::Accepted));
    }
}

QTEST_MAIN(PickerAndAboutTest)
#include "test_group_picker_and_about_box.moc"
