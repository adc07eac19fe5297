/*
 * Drives the simple entry dialogs through real keys, clicks and clipboard pastes under QtTest, and
 * checks both the widgets' state along the way and what each dialog hands back. Each slot builds
 * its own dialog. Modal ones are reached through WhenModal, which is set up before the blocking
 * call so its body acts on the dialog while that call waits, and the call's return value and
 * output argument are checked afterwards. initTestCase gives the temporary folder to SetIniFolder
 * before any slot runs. The date cases check that a day not in the calendar is kept as typed,
 * reported under the field and in a warning, and refused by OK until corrected.
 */
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>

#include "core/settings_pool.h"
#include "dialogs/add_edit_date_dialog.h"
#include "dialogs/add_edit_dialog.h"
#include "dialogs/input_value_dialog.h"
#include "dialogs/select_image.h"
#include "dialogs/select_strings_dialog.h"
#include "support/cp1251.h"
#include "support/temp_dir.h"
#include "support/when_modal.h"
#include "ui/image_strips.h"
#include "ui/ask.h"
#include "ui/qstr.h"

using namespace kv;
using kvtest::W;

namespace {

using kvtest::WhenModal;

}  // namespace

// dir_ lives as long as the test object, so the folder handed to SetIniFolder stays in place for
// every slot.
class TestEntryDialogs : public QObject {
    Q_OBJECT
    kvtest::TempDir dir_;

private slots:
    void initTestCase() { SetIniFolder(dir_.path()); }

    // OK follows the value with its blanks trimmed: three blanks keep it off. Yet Value() returns
    // the text untrimmed, " 123-45 ".
    void entryDialogTakesValueAndPushesHistory() {
        StringList history = {"home", W("Рабочий")};
        TAddEditDialog dlg;
        dlg.SetHistory(&history);
        dlg.show();
        QVERIFY(!dlg.OKBtn->isEnabled());
        QTest::keyClicks(dlg.Edit1, "   ");
        QVERIFY(!dlg.OKBtn->isEnabled());
        dlg.Edit1->setText(" 123-45 ");
        QVERIFY(dlg.OKBtn->isEnabled());
        dlg.SetDescription(W("рабочий"));
        QCOMPARE(history.size(), size_t(2));  // nothing kept before OK
        QTest::keyClick(dlg.Edit1, Qt::Key_Return);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.Value(), std::string(" 123-45 "));
        // The new description goes to the front, and the older entry that differs from it only in
        // case is gone, so the list stays at two.
        QCOMPARE(history, (StringList{W("рабочий"), "home"}));
    }

    // The paste keeps the tab in the edit. Tabs and line breaks become blanks only when OK is
    // pressed, each of \r and \n on its own, so "\r\n" gives the two blanks in "first second
    // third". Edit1's text is rewritten as well as the value.
    void pastedTabAndLineBreaksBecomeBlanks() {
        TAddEditDialog dlg;
        dlg.show();
        QApplication::clipboard()->setText(QStringLiteral("555\t01"));
        dlg.Edit1->setFocus();
        dlg.Edit1->paste();
        QCOMPARE(dlg.Edit1->text(), QStringLiteral("555\t01"));
        dlg.Edit2->setEditText(QStringLiteral("first\tsecond\r\nthird"));
        dlg.OKBtn->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.Value(), std::string("555 01"));
        QCOMPARE(dlg.Description(), std::string("first second  third"));
        QCOMPARE(dlg.Edit1->text(), QStringLiteral("555 01"));
    }

    // Brackets typed into the name combo are dropped key by key, so "a<b>c" shows as "abc". Text
    // set in one go keeps its "<" and only turns OK off, so Return leaves the dialog open.
    void fieldNameRefusesAngleBrackets() {
        TAddEditDialog dlg;
        dlg.UseNameCombo({"ICQ", "Skype"});
        dlg.show();
        QVERIFY(dlg.UsesNameCombo());
        QVERIFY(dlg.Edit1->isHidden());
        QTest::keyClicks(dlg.ComboBox1->lineEdit(), "a<b>c");
        QCOMPARE(dlg.ComboBox1->currentText(), QStringLiteral("abc"));
        QVERIFY(dlg.OKBtn->isEnabled());
        dlg.ComboBox1->lineEdit()->setText(QStringLiteral("x<y"));  // as a paste would
        QVERIFY(!dlg.OKBtn->isEnabled());
        QTest::keyClick(dlg.ComboBox1->lineEdit(), Qt::Key_Return);
        QVERIFY(dlg.isVisible());
        dlg.ComboBox1->lineEdit()->setText(QStringLiteral("ICQ"));
        QTest::keyClick(dlg.ComboBox1->lineEdit(), Qt::Key_Return);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.Value(), std::string("ICQ"));
    }

    // The days field is enabled only once the reminder option at index 2 is chosen, and
    // GetRemindMode reports that same index.
    void dateDialogDaysAndRemindMode() {
        StringList history = {"birthday"};
        TAddEditDateDialog dlg(&history);
        dlg.show();
        QCOMPARE(dlg.Date(), kv::Date());
        QVERIFY(!dlg.EditDaysBefore->isEnabled());
        dlg.RemindOptionCombo->setCurrentIndex(2);
        QVERIFY(dlg.EditDaysBefore->isEnabled());
        QCOMPARE(dlg.GetRemindMode(), std::uint8_t(2));

        // "abc" left gives 1; the arrows stop at 0 and 255.
        dlg.EditDaysBefore->setText(QStringLiteral("abc"));
        // Emitting editingFinished by name acts as the user leaving the field, without moving the
        // focus.
        QMetaObject::invokeMethod(dlg.EditDaysBefore, "editingFinished");
        QCOMPARE(dlg.DaysBefore(), 1);
        // From 1, the first press gives 0 and the second stays at 0, which the edit shows as "0".
        dlg.DaysDownBtn->click();
        dlg.DaysDownBtn->click();
        QCOMPARE(dlg.DaysBefore(), 0);
        QCOMPARE(dlg.EditDaysBefore->text(), QStringLiteral("0"));
        // At 255 the up arrow changes nothing.
        dlg.SetDaysBefore(255);
        dlg.DaysUpBtn->click();
        QCOMPARE(dlg.DaysBefore(), 255);

        // OK waits for a description; one padded with blanks is enough to enable it.
        QVERIFY(!dlg.OKBtn->isEnabled());
        dlg.EditDesc->setEditText(QStringLiteral("  Birthday "));
        QVERIFY(dlg.OKBtn->isEnabled());
        // "300" typed and confirmed with Enter without leaving the field.
        dlg.EditDaysBefore->setFocus();
        dlg.EditDaysBefore->selectAll();
        // The edit takes "300" as typed. The cap shows only in DaysBefore after OK, which reads
        // 255.
        QTest::keyClicks(dlg.EditDaysBefore, "300");
        QCOMPARE(dlg.EditDaysBefore->text(), QStringLiteral("300"));
        dlg.OKBtn->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.DaysBefore(), 255);
        QCOMPARE(dlg.Description(), std::string("Birthday"));
        QCOMPARE(history, (StringList{"Birthday"}));  // trimmed, case-folded duplicate gone
    }

    // A day that is not in the calendar, or no date at all, stays as typed,
    // is reported in words (not by the mask's blanks), and OK takes nothing;
    // a real date, 29 February of a leap year too, goes through.
    void dateDialogRefusesADayNotInTheCalendar() {
        // Each case types from the state the window opens in, tabs out, and then checks the text
        // shown, the sentence under the field and what OK stores.
        struct Case {
            const char* typed;  // "\b": the whole date erased
            QString shown;
            QString said;      // under the field and in the warning
            TDateTime stored;  // kNoDate: refused
        };
        // The sentence quotes the text as shown, mask blanks included: "3102" is both shown and
        // reported as "31.02.____".
        const QString noDay = QStringLiteral("Даты \"%1\" нет в календаре.");
        const Case cases[] = {
            {"31022024", QStringLiteral("31.02.2024"), noDay.arg("31.02.2024"), kNoDate},
            {"31.02.2024", QStringLiteral("31.02.2024"), noDay.arg("31.02.2024"), kNoDate},
            {"31042023", QStringLiteral("31.04.2023"), noDay.arg("31.04.2023"), kNoDate},
            {"29022023", QStringLiteral("29.02.2023"), noDay.arg("29.02.2023"), kNoDate},
            {"3102", QStringLiteral("31.02.____"), noDay.arg("31.02.____"), kNoDate},
            {"\b", QStringLiteral("__.__.____"), QStringLiteral("Дата не указана."), kNoDate},
            {"29022024", QStringLiteral("29.02.2024"), QString(), EncodeDate(2024, 2, 29)},
            {"15.07.1999", QStringLiteral("15.07.1999"), QString(), EncodeDate(1999, 7, 15)},
        };
        // A fresh dialog and history for each case keeps one case's accepted description out of
        // the next.
        for (const Case& c : cases) {
            StringList history;
            TAddEditDateDialog dlg(&history);
            // prompts records what the dialog asks, and it is read after OK through asked().
            ScriptedPrompts prompts(dlg);
            dlg.show();
            dlg.activateWindow();
            // The keys reach the date edit only in an active window with the focus on it, so the
            // test waits for both.
            QVERIFY(QTest::qWaitForWindowActive(&dlg));
            auto* date = dlg.findChild<QLineEdit*>("EditDateTime");
            QVERIFY(date);
            // Typed over today's date, as the window opens with it.
            QTRY_VERIFY(date->hasFocus());
            // Lets the events left over from focusing run before the keys arrive.
            QCoreApplication::processEvents();
            QTest::keyClicks(date, c.typed);
            // Tab leaves the field, and leaving it is what brings the sentence up.
            QTest::keyClick(date, Qt::Key_Tab);
            QCOMPARE(date->displayText(), c.shown);
            // Said beside the field as soon as it is left.
            auto* said = dlg.findChild<QLabel*>("DateErrorLabel");
            QVERIFY(said);
            // The label shows exactly for the refused cases; a real date keeps it hidden.
            QVERIFY2(said->isVisible() == (c.stored == kNoDate), c.typed);
            if (c.stored == kNoDate) QCOMPARE(said->text(), c.said);
            dlg.EditDesc->setEditText(QStringLiteral("event"));
            dlg.OKBtn->click();
            if (c.stored == kNoDate) {
                // A refused date leaves the dialog open and not accepted. Exactly one prompt is
                // raised, a Warning whose text holds the same sentence as the label.
                QVERIFY2(dlg.isVisible() && dlg.result() != QDialog::Accepted, c.typed);
                QCOMPARE(date->displayText(), c.shown);  // kept for correcting
                QCOMPARE(prompts.asked().size(), size_t(1));
                QCOMPARE(prompts.asked()[0].kind, PromptKind::Warning);
                QVERIFY2(prompts.asked()[0].text.contains(c.said), qPrintable(prompts.asked()[0].text));
                QVERIFY(history.empty());  // nothing taken, not even the description
                // Corrected in place, the same dialog then accepts it.
                QVERIFY(date->hasFocus());
                QCoreApplication::processEvents();
                QTest::keyClicks(date, "28022024");
                dlg.OKBtn->click();
                QCOMPARE(dlg.result(), int(QDialog::Accepted));
                QCOMPARE(dlg.Date(), EncodeDate(2024, 2, 28));
            } else {
                QCOMPARE(dlg.result(), int(QDialog::Accepted));
                QCOMPARE(dlg.Date(), c.stored);
                QVERIFY(prompts.asked().empty());
            }
            // Both branches end with "event" as the only history entry. For a refused case it
            // arrives only with the corrected accept.
            QCOMPARE(history, StringList{"event"});
        }
    }

    // The drop-down calendar opens on the month typed, at its last day for a
    // day past its end, and the day chosen replaces the text; Esc closes
    // only the calendar.
    void dateDialogCalendarReplacesAMistypedDay() {
        // 31.02.2024 opens the calendar at 29 February, the last day of that leap-year month. Esc
        // closes the calendar and leaves the dialog and the mistyped text alone. Return takes the
        // selected day and clears the error.
        TAddEditDateDialog dlg(nullptr);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QCoreApplication::processEvents();
        QTest::keyClicks(dlg.EditDateTime, "31022024");
        // Here the label is up without leaving the field, once all eight digits are typed.
        QVERIFY(dlg.DateErrorLabel->isVisible());
        QTest::keyClick(dlg.EditDateTime, Qt::Key_F4);
        auto* calendar = dlg.findChild<QCalendarWidget*>("DateCalendar");
        QVERIFY(calendar && calendar->isVisible());
        QCOMPARE(calendar->selectedDate(), QDate(2024, 2, 29));
        // The key goes to whatever has the focus, which is the open calendar, as it would for a
        // user.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!calendar->isVisible());
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.EditDateTime->text(), QStringLiteral("31.02.2024"));
        dlg.DatePickBtn->click();
        QVERIFY(calendar->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!calendar->isVisible());
        QCOMPARE(dlg.EditDateTime->text(), QStringLiteral("29.02.2024"));
        QVERIFY(!dlg.DateErrorLabel->isVisible());
        QCOMPARE(dlg.Date(), EncodeDate(2024, 2, 29));
    }

    // The excluded names are compared without regard to case, so "телефон" against "Телефон" turns
    // OK off. Brackets typed are dropped, and "<Fax>" becomes "Fax".
    void inputValueRefusesExcludedAndBrackets() {
        const StringList excluded = {W("Телефон")};
        std::string value = "old";
        WhenModal<TAddEditAdditionFieldsDialog>([](auto* dlg) {
            QCOMPARE(dlg->ValueEdit->text(), QStringLiteral("old"));
            dlg->ValueEdit->setText(QStringLiteral("телефон"));
            QVERIFY(!dlg->OKBtn->isEnabled());
            dlg->ValueEdit->clear();
            QTest::keyClicks(dlg->ValueEdit, "<Fax>");
            QCOMPARE(dlg->ValueEdit->text(), QStringLiteral("Fax"));
            QVERIFY(dlg->OKBtn->isEnabled());
            dlg->CancelBtn->click();
        });
        // Cancel returns false and leaves value as "old".
        QVERIFY(!InputValueDialog(nullptr, "c", "p", &excluded, value));
        QCOMPARE(value, std::string("old"));

        WhenModal<TAddEditAdditionFieldsDialog>([](auto* dlg) {
            // The title comes from the caption argument.
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Поиск"));
            dlg->ValueEdit->setText(QStringLiteral("  Факс  "));
            dlg->OKBtn->click();
        });
        QVERIFY(InputValueDialog(nullptr, QStringLiteral("Поиск"), "p", &excluded, value));
        // The accepted value comes back trimmed of its blanks.
        QCOMPARE(value, W("Факс"));
    }

    // With the last argument false, OK on the list as it opens returns false and empties strings.
    // With it true, unticking row 0 returns true and keeps only the ticked strings.
    void selectMultipleStrings() {
        StringList strings = {"a", W("б"), "c"};
        WhenModal<TSelectMultipleStringsDialog>([](auto* dlg) { dlg->OKBtn->click(); });
        QVERIFY(!SelectMultipleStrings(nullptr, "t", strings, false));
        QVERIFY(strings.empty());

        strings = {"a", W("б"), "c"};
        WhenModal<TSelectMultipleStringsDialog>([](auto* dlg) {
            dlg->ValuesList->item(0)->setCheckState(Qt::Unchecked);
            dlg->OKBtn->click();
        });
        QVERIFY(SelectMultipleStrings(nullptr, "t", strings, true));
        QCOMPARE(strings, (StringList{W("б"), "c"}));

        // The select-none and select-all actions act on the two strings left; Cancel then returns
        // false and changes nothing.
        WhenModal<TSelectMultipleStringsDialog>([](auto* dlg) {
            dlg->SelectNoneItem->trigger();
            QCOMPARE(dlg->Ticked(), StringList{});
            dlg->SelectAllItem->trigger();
            QCOMPARE(dlg->Ticked().size(), size_t(2));
            dlg->CancelBtn->click();
        });
        QVERIFY(!SelectMultipleStrings(nullptr, "t", strings, false));
        QCOMPARE(strings, (StringList{W("б"), "c"}));
    }

    // The picker opens with index 2 selected. Return on row 4 returns true and writes 4 back.
    void selectImageChoosesAndCancels() {
        TImageList images(16, 16, "RECORDSIMAGELISTSMALL");
        LoadImageStrip(images);
        QVERIFY(images.Count() > 4);
        const int last = images.Count() - 1;

        int index = 2;
        WhenModal<TSelectImageForm>([](auto* form) {
            QCOMPARE(form->SelectedIndex(), 2);
            form->IconsListView->setFocus();
            form->IconsListView->setCurrentRow(4);
            QTest::keyClick(form->IconsListView, Qt::Key_Return);
        });
        QVERIFY(SelectImage(index, images, last, {}, Qt::white));
        QCOMPARE(index, 4);

        // A click outside the pop-up cancels it.
        WhenModal<TSelectImageForm>([](auto* form) {
            form->IconsListView->setCurrentRow(1);
            // The click lands 40 pixels past the form's bottom-right corner, outside it.
            QTest::mouseClick(form, Qt::LeftButton, {}, QPoint(form->width() + 40, form->height() + 40));
        });
        QVERIFY(!SelectImage(index, images, last, {}, Qt::white));
        QCOMPARE(index, 4);

        // An index outside the range selects nothing; a release then does nothing.
        TSelectImageForm form(images, 1, 3, Qt::white);
        // With index 9 nothing is selected, and a left click near the viewport's corner keeps the
        // form open. A right click rejects and hides it.
        form.SetIndex(9);
        form.show();
        QCOMPARE(form.SelectedIndex(), -1);
        QTest::mouseClick(form.IconsListView->viewport(), Qt::LeftButton, {},
                          QPoint(form.IconsListView->viewport()->width() - 2,
                                 form.IconsListView->viewport()->height() - 2));
        QVERIFY(form.isVisible());
        QTest::mouseClick(form.IconsListView->viewport(), Qt::RightButton);
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QVERIFY(!form.isVisible());
    }

    // PlaceAt at x 0 leaves the position as it was. At (600, 500) the form's right and bottom
    // edges end short of that point by the frame's extra width and height.
    void selectImagePlacement() {
        TImageList images(16, 16, "RECORDSIMAGELISTSMALL");
        LoadImageStrip(images);
        TSelectImageForm form(images, 0, 3, Qt::white);
        const QPoint before = form.pos();
        form.PlaceAt({0, 500});
        QCOMPARE(form.pos(), before);
        form.PlaceAt({600, 500});
        QCOMPARE(form.x() + form.width(), 600 - (form.frameGeometry().width() - form.width()));
        QCOMPARE(form.y() + form.height(), 500 - (form.frameGeometry().height() - form.height()));
    }
};

QTEST_MAIN(TestEntryDialogs)
#include "test_entry_dialogs.moc"
