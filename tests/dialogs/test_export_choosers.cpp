// The export and import choosers, their radio-like lists, and the option
// window a format asks through.
#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <functional>

#include "dialogs/export_owner.h"
#include "dialogs/export_tuneup.h"
#include "dialogs/options_list.h"
#include "dialogs/tuneup_choice.h"
#include "exchange/export_framework.h"
#include "platform/shell_open.h"

using namespace kv;

namespace {

// Runs `body` on the first visible top-level window of the class once the
// modal loop runs.
template <class Window>
void WhenShown(const char* objectName, std::function<void(Window*)> body) {
    // The zero-delay timer runs the lookup once the modal loop started by the following call
    // processes events. A match needs the class and the object name, and if no such window is
    // visible, QFAIL fails the test from inside the timer.
    QTimer::singleShot(0, [objectName, body] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<Window*>(w);
                window && window->isVisible() && window->objectName() == objectName)
                return body(window);
        QFAIL("the window did not show");
    });
}

// A press on an option's picture, the one place that changes it.
void PressPicture(TOptionsList& list, int section, int item) {
    // Eight pixels from the row's left edge is where the option's picture lies; the press and the
    // release are sent separately.
    const QRect rect = list.Tree()->visualItemRect(list.ItemNode(section, item));
    const QPoint at(rect.left() + 8, rect.center().y());
    QTest::mousePress(list.Tree()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list.Tree()->viewport(), Qt::LeftButton, {}, at);
}

// Clicks the middle of the row, on its text.
void ClickItem(QListWidget* list, int row) {
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// Clicks 10 pixels in from the row's left edge, on its check box.
void ClickBox(QListWidget* list, int row) {
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 10, rect.center().y()));
}

// Checked rows in order, so a single tick compares as a one-element vector.
std::vector<int> CheckedRows(QListWidget* list) {
    std::vector<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) rows.push_back(i);
    return rows;
}

// Rows whose flags include Qt::ItemIsEnabled, in order.
std::vector<int> EnabledRows(QListWidget* list) {
    std::vector<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->flags() & Qt::ItemIsEnabled) rows.push_back(i);
    return rows;
}

}  // namespace

class ExportChoosersTest : public QObject {
    Q_OBJECT
private slots:
    void choiceByPageAndSelection_data();
    void choiceByPageAndSelection();
    void clicksActAsRadioGroup();
    void formShowsTheChoiceAndFollowsClicks();
    void executeReturnsTheChoiceOrNothing();
    void importChooser();
    void choosersFollowTheKeys();
    void optionWindowReturnsStates();
};

// scopes is a bit mask of the scopes offered, and the checked scope is the lowest bit set: 0b011
// gives 0, while 0b010 and 0b110 both give 1. ok is true in every row.
void ExportChoosersTest::choiceByPageAndSelection_data() {
    QTest::addColumn<int>("formats");
    QTest::addColumn<int>("scopes");
    QTest::addColumn<std::vector<int>>("enabledFormats");
    QTest::addColumn<int>("checkedScope");
    QTest::addColumn<bool>("ok");
    QTest::newRow("contacts, selection") << int(kContactPageExportFormats) << 0b011
                                         << std::vector<int>{0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12} << 0 << true;
    QTest::newRow("memos, nothing selected") << int(kMemoPageExportFormats) << 0b010
                                             << std::vector<int>{0, 2, 3, 9, 10, 11} << 1 << true;
    QTest::newRow("tasks, subgroups") << int(kTaskPageExportFormats) << 0b110 << std::vector<int>{0, 9, 11} << 1
                                      << true;
}

// The choice is built without a window, and format 0 starts checked in every row.
void ExportChoosersTest::choiceByPageAndSelection() {
    QFETCH(int, formats);
    QFETCH(int, scopes);
    QFETCH(std::vector<int>, enabledFormats);
    QFETCH(int, checkedScope);
    QFETCH(bool, ok);
    const TExportTuneupChoice choice(static_cast<std::uint16_t>(formats), static_cast<std::uint8_t>(scopes));
    std::vector<int> enabled;
    for (std::size_t i = 0; i < choice.Formats().Count(); ++i)
        if (choice.Formats().Enabled(i)) enabled.push_back(static_cast<int>(i));
    QCOMPARE(enabled, enabledFormats);
    QCOMPARE(int(choice.Scope()), checkedScope);
    QCOMPARE(int(choice.Scopes().Focused()), checkedScope);
    QCOMPARE(int(choice.Format()), 0);
    QVERIFY(choice.Formats().Checked(0));
    QCOMPARE(choice.OkEnabled(), ok);
}

// Memo formats leave row 7 disabled. Clicking it leaves format 10 checked and puts the focus back
// on 10.
void ExportChoosersTest::clicksActAsRadioGroup() {
    TExportTuneupChoice choice(kMemoPageExportFormats, 0b011);
    choice.Formats().Click(10);
    QCOMPARE(int(choice.Format()), 10);
    QVERIFY(!choice.Formats().Checked(0));
    // A disabled item: nothing changes, the focus goes back to the checked one.
    choice.Formats().Click(7);
    QCOMPARE(int(choice.Format()), 10);
    QVERIFY(!choice.Formats().Checked(7));
    QCOMPARE(int(choice.Formats().Focused()), 10);
    QVERIFY(choice.OkEnabled());
    // Toggling the checked item keeps it checked.
    choice.Formats().Click(10);
    QVERIFY(choice.Formats().Checked(10));
    // 0b011 offers only scopes 0 and 1.
    choice.Scopes().Click(2);  // not offered
    QCOMPARE(int(choice.Scope()), 0);
    choice.Scopes().Click(1);
    QCOMPARE(int(choice.Scope()), 1);
    QVERIFY(!choice.Scopes().Checked(0));

    TRadioCheckList none(3, 0b111);
    QVERIFY(!none.LastCheckedEnabled());
    QCOMPARE(int(none.FirstChecked()), 0);
}

// With scopes 0b010 only filter row 1 is enabled and checked. The yellow passed in becomes the
// format list's base colour.
void ExportChoosersTest::formShowsTheChoiceAndFollowsClicks() {
    TExportTuneupForm form(nullptr, QColor(Qt::yellow), kContactPageExportFormats, 0b010);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QString("Экспорт данных"));
    QCOMPARE(form.OKButton->text(), QString("&Далее..."));
    QCOMPARE(form.FormatCheckListBox->item(10)->text(), QString("CSV файл"));
    QCOMPARE(form.FormatCheckListBox->palette().color(QPalette::Base), QColor(Qt::yellow));
    QCOMPARE(EnabledRows(form.FilterCheckListBox), (std::vector<int>{1}));
    QCOMPARE(CheckedRows(form.FilterCheckListBox), (std::vector<int>{1}));
    QCOMPARE(CheckedRows(form.FormatCheckListBox), (std::vector<int>{0}));
    QCOMPARE(form.FormatCheckListBox->currentRow(), 0);

    // A click on the text and a click on the box both move the single tick.
    ClickItem(form.FormatCheckListBox, 7);
    QCOMPARE(CheckedRows(form.FormatCheckListBox), (std::vector<int>{7}));
    ClickBox(form.FormatCheckListBox, 5);
    QCOMPARE(CheckedRows(form.FormatCheckListBox), (std::vector<int>{5}));
    ClickBox(form.FormatCheckListBox, 5);  // unticking the only one
    QCOMPARE(CheckedRows(form.FormatCheckListBox), (std::vector<int>{5}));
    ClickItem(form.FormatCheckListBox, 3);  // the FAQ page: not for contacts
    QCOMPARE(CheckedRows(form.FormatCheckListBox), (std::vector<int>{5}));
    ClickItem(form.FilterCheckListBox, 0);  // no selection to export
    QCOMPARE(CheckedRows(form.FilterCheckListBox), (std::vector<int>{1}));
    QVERIFY(form.OKButton->isEnabled());
    QCOMPARE(int(form.Choice().Format()), 5);
    QCOMPARE(int(form.Choice().Scope()), 1);
}

// On OK, both outputs take the rows clicked. On Cancel they keep their 9s, since nothing is
// written back.
void ExportChoosersTest::executeReturnsTheChoiceOrNothing() {
    std::uint8_t scope = 9, format = 9;
    WhenShown<TExportTuneupForm>("TExportTuneupForm", [](TExportTuneupForm* form) {
        ClickItem(form->FormatCheckListBox, 2);
        ClickItem(form->FilterCheckListBox, 2);
        form->OKButton->click();
    });
    QVERIFY(ExecuteExportTuneup(nullptr, Qt::white, kMemoPageExportFormats, scope, format, 0b111));
    QCOMPARE(int(scope), 2);
    QCOMPARE(int(format), 2);

    scope = 9, format = 9;
    WhenShown<TExportTuneupForm>("TExportTuneupForm", [](TExportTuneupForm* form) {
        ClickItem(form->FormatCheckListBox, 11);
        form->CancelButton->click();
    });
    QVERIFY(!ExecuteExportTuneup(nullptr, Qt::white, kTaskPageExportFormats, scope, format, 0b011));
    QCOMPARE(int(scope), 9);
    QCOMPARE(int(format), 9);
}

// The import chooser opens with row 0 ticked, and a click moves the tick to row 2, which comes
// back through format.
void ExportChoosersTest::importChooser() {
    std::uint8_t format = 9;
    WhenShown<TImportTumeupForm>("TImportTumeupForm", [](TImportTumeupForm* form) {
        QCOMPARE(form->windowTitle(), QString("Импорт данных"));
        QCOMPARE(form->FormatCheckListBox->item(0)->text(), QString("Текст с разделителем"));
        QCOMPARE(CheckedRows(form->FormatCheckListBox), (std::vector<int>{0}));
        ClickItem(form->FormatCheckListBox, 2);
        QCOMPARE(CheckedRows(form->FormatCheckListBox), (std::vector<int>{2}));
        QVERIFY(form->OKButton->isEnabled());
        form->OKButton->click();
    });
    QVERIFY(ExecuteImportTuneup(nullptr, Qt::white, kAllImportFormats, format));
    QCOMPARE(int(format), 2);
}

namespace {
// The keys go where the focus is, as a user's would.
void Keys(std::initializer_list<Qt::Key> keys, Qt::KeyboardModifiers modifiers = {}) {
    // Each key goes to the widget focused at that moment, so a Tab's change of focus carries over
    // to the next key.
    for (Qt::Key key : keys) QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}
}  // namespace

// Moving through a list by the arrows ticks the item moved to (a disabled
// one is passed over), and Enter takes what is ticked.  The window is always
// closed by Enter; what was ticked on the way is checked after.
void ExportChoosersTest::choosersFollowTheKeys() {
    using Rows = std::vector<int>;
    // Snapshots are stored inside the callback and compared only after the call returns and the
    // window has closed.
    std::vector<Rows> ticked;
    bool focused = false;
    std::uint8_t scope = 9, format = 9;
    WhenShown<TExportTuneupForm>("TExportTuneupForm", [&](TExportTuneupForm* form) {
        // The arrows are sent only once the focus has landed on the format list; whether it did is
        // verified after the window closes.
        focused = QTest::qWaitFor([form] { return QApplication::focusWidget() == form->FormatCheckListBox; });
        // From row 0, three Downs go 1, 2, then past the disabled row 3 to 4. Up then skips row 3
        // again and lands on 2.
        Keys({Qt::Key_Down, Qt::Key_Down, Qt::Key_Down});  // 3, the FAQ page, is not for contacts
        ticked.push_back(CheckedRows(form->FormatCheckListBox));
        Keys({Qt::Key_Up});
        ticked.push_back(CheckedRows(form->FormatCheckListBox));
        // Shift+Tab moves to the scope list, where Down goes from scope 0 to 1. Return takes
        // format 2 and scope 1.
        Keys({Qt::Key_Tab}, Qt::ShiftModifier);
        Keys({Qt::Key_Down});
        ticked.push_back(CheckedRows(form->FilterCheckListBox));
        Keys({Qt::Key_Return});
    });
    QVERIFY(ExecuteExportTuneup(nullptr, Qt::white, kContactPageExportFormats, scope, format, 0b111));
    QVERIFY(focused);
    QCOMPARE(ticked, (std::vector<Rows>{{4}, {2}, {1}}));
    QCOMPARE(int(format), 2);
    QCOMPARE(int(scope), 1);

    ticked.clear();
    format = 9;
    focused = false;
    WhenShown<TImportTumeupForm>("TImportTumeupForm", [&](TImportTumeupForm* form) {
        focused = QTest::qWaitFor([form] { return QApplication::focusWidget() == form->FormatCheckListBox; });
        // Two Downs from row 0 tick row 2, and Up ticks row 1, which Enter then returns.
        Keys({Qt::Key_Down, Qt::Key_Down});
        ticked.push_back(CheckedRows(form->FormatCheckListBox));
        Keys({Qt::Key_Up});
        ticked.push_back(CheckedRows(form->FormatCheckListBox));
        Keys({Qt::Key_Enter});
    });
    QVERIFY(ExecuteImportTuneup(nullptr, Qt::white, kAllImportFormats, format));
    QVERIFY(focused);
    QCOMPARE(ticked, (std::vector<Rows>{{2}, {1}}));
    QCOMPARE(int(format), 1);
}

void ExportChoosersTest::optionWindowReturnsStates() {
    // Each section gives a title, a radio flag, its items and its states, one character per item.
    std::vector<TOptionSection> sections = {
        {"Checks", false, {"a", "b"}, "01"},
        {"Radio", true, {"x", "y", "z"}, "011"},  // only the first "on" stays on
    };
    FakeShellOpen shell;
    TExportOwnerWindow owner(nullptr, shell);
    WhenShown<TOptionsTreeDialogForm>("TOptionsTreeDialogForm", [](TOptionsTreeDialogForm* dialog) {
        QCOMPARE(dialog->windowTitle(), QString("Caption"));
        TOptionsList& list = *dialog->List;
        QCOMPARE(list.SectionNode(0)->text(0), QString("Checks"));
        QCOMPARE(list.SectionNode(1)->text(0), QString("Radio"));
        QCOMPARE(QString::fromStdString(list.GetSectionStates(0)), QString("01"));
        QCOMPARE(QString::fromStdString(list.GetSectionStates(1)), QString("010"));
        // Pressing item 0 of "Checks" turns "01" into "11". Pressing item 2 of the radio section
        // moves its one "on" there, giving "001".
        PressPicture(list, 0, 0);
        PressPicture(list, 1, 2);
        dialog->OKBtn->click();
    });
    QVERIFY(owner.EditOptions("Caption", sections));
    QCOMPARE(QString::fromStdString(sections[0].states), QString("11"));
    QCOMPARE(QString::fromStdString(sections[1].states), QString("001"));

    // The press in the Cancel round would turn "11" back into "01"; Cancel returns false and keeps
    // "11".
    WhenShown<TOptionsTreeDialogForm>("TOptionsTreeDialogForm", [](TOptionsTreeDialogForm* dialog) {
        PressPicture(*dialog->List, 0, 0);
        dialog->CancelBtn->click();
    });
    QVERIFY(!owner.EditOptions("Caption", sections));
    QCOMPARE(QString::fromStdString(sections[0].states), QString("11"));
}

QTEST_MAIN(ExportChoosersTest)
#include "test_export_choosers.moc"
