// The task editor and the day-set pickers, driven as a user would.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <fstream>
#include <sys/stat.h>

#include "dialogs/day_set_pickers.h"
#include "dialogs/task_editor.h"
#include "platform/shell_open.h"
#include "platform/sound_player.h"
#include "support/cp1251.h"
#include "support/date_at.h"
#include "support/temp_dir.h"
#include "support/when_modal.h"
#include "ui/ask.h"
#include "ui/date_field.h"
#include "ui/qstr.h"

using namespace kv;
using namespace kvtest;
namespace fs = std::filesystem;

namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

using kvtest::WhenModal;

// A typed character, Cyrillic ones included.
void Type(QWidget* widget, const QString& text) {
    // A key event that carries only text and no key code, so characters with no key on the test
    // keyboard still reach the widget.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

void Tick(QListWidget* list, std::initializer_list<int> rows) {
    // Sets the check state of each row directly, without any mouse clicks.
    for (int r : rows) list->item(r)->setCheckState(Qt::Checked);
}

// An editor with one group, shown and active so that focus moves for real.
struct ShownEditor {
    // Opens at 10:00 on 6 May 2024 with "Работа" as the chosen group. Each beep is counted, and
    // the constructor waits until the window is active so that focus changes really happen.
    explicit ShownEditor(TDateTime now = At(2024, 5, 6, 10, 0)) : dialog(desktop, nullptr, now) {
        dialog.beep = [this] { ++beeps; };
        dialog.FillGroups({W("Дом"), W("Работа")}, W("Работа"));
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
    }
    // Declared before the dialog, which is built with a reference to it, so it is constructed
    // first.
    QtShellOpen desktop;  // the run-now button starts real scripts
    TAddEditRemindDialog dialog;
    int beeps = 0;
};

}  // namespace

class TaskEditorTest : public QObject {
    Q_OBJECT
private slots:
    void newTaskOpensFiveMinutesAhead();
    void timeFieldCorrectsWithABeep();
    void timeFieldStepsWithoutCarry();
    void dayButtonsOpenPickersAndGateOk();
    void yearPickerMonthKeys();
    void pickerCancelKeepsTheFlags();
    void okRulesKeepTheWindowOpen();
    void typedDateIsKeptAndNoDayIsRefused();
    void clickInTheDateTakesItsPartForRetyping();
    void enterWithShiftOrCtrlConfirmsFromTheMessage_data();
    void enterWithShiftOrCtrlConfirmsFromTheMessage();
    void messageLimitRefusesWithoutLosingText();
    void storesByActionAndAssociation();
    void reminderToDialogLoadsTheTask();
    void viewOnlyLeavesOnlyReading();
    void runNowStartsTheProgramOrReportsTheError();
    void previewHasItsOwnPlayer();
};

void TaskEditorTest::newTaskOpensFiveMinutesAhead() {
    FakeShellOpen desktop;
    TAddEditRemindDialog dialog(desktop, nullptr, At(2024, 3, 10, 23, 57));
    // 23:57 plus five minutes wraps to 00:02, while the date stays 10 March and does not move to
    // the next day.
    QCOMPARE(dialog.TimeMaskEdit->text(), QString("00:02"));
    QCOMPARE(dialog.Draft().date, EncodeDate(2024, 3, 10));
    // There are twelve kinds, and the last is "several times a year".
    QCOMPARE(dialog.WeeklyCombo->count(), 12);
    QCOMPARE(dialog.WeeklyCombo->itemText(11), Q("Несколько раз в год"));
}

void TaskEditorTest::timeFieldCorrectsWithABeep() {
    ShownEditor e;
    QLineEdit* time = e.dialog.TimeMaskEdit;
    time->setText("10:30");
    time->setFocus();
    QTRY_VERIFY(time->hasFocus());
    time->setSelection(0, 2);
    // "25" is accepted while typing; X is refused with the first beep.
    QTest::keyClicks(time, "25");
    QTest::keyClick(time, Qt::Key_X);  // refused: beeps, typed nothing
    QCOMPARE(e.beeps, 1);
    e.dialog.MessageEdit->setFocus();  // leaving the field
    // On leaving the field, an hour above 23 is corrected to 00, with a second beep.
    QTRY_COMPARE(time->text(), QString("00:30"));
    QCOMPARE(e.beeps, 2);

    time->setFocus();
    time->setSelection(3, 2);
    // The minutes 75 are corrected to 00 when Return is pressed, with the third beep.
    QTest::keyClicks(time, "75");
    QTest::keyClick(time, Qt::Key_Return);
    QCOMPARE(time->text(), QString("00:00"));
    QCOMPARE(e.beeps, 3);
}

void TaskEditorTest::timeFieldStepsWithoutCarry() {
    ShownEditor e;
    QLineEdit* time = e.dialog.TimeMaskEdit;
    time->setText("23:00");
    time->setFocus();
    // Left puts the cursor in the hours. Up steps 23 to 00 and leaves the minutes as they are.
    QTest::keyClick(time, Qt::Key_Left);
    QTest::keyClick(time, Qt::Key_Up);
    QCOMPARE(time->text(), QString("00:00"));
    QTest::keyClick(time, Qt::Key_Right);
    // Down steps the minutes from 00 to 59 without borrowing from the hours, and selects the
    // minutes.
    QTest::keyClick(time, Qt::Key_Down);
    QCOMPARE(time->text(), QString("00:59"));
    QCOMPARE(time->selectedText(), QString("59"));
    // The up button steps the selected minutes from 59 to 00. No step beeps, and the draft follows
    // the field.
    e.dialog.TimeUpBtn->click();
    QCOMPARE(time->text(), QString("00:00"));
    QCOMPARE(e.beeps, 0);
    QCOMPARE(e.dialog.Draft().time, EncodeTime(0, 0, 0, 0));
}

void TaskEditorTest::dayButtonsOpenPickersAndGateOk() {
    ShownEditor e;
    TAddEditRemindDialog& d = e.dialog;
    d.SetKind(kMonthDays);
    // A month-days task with an empty set cannot be confirmed.
    QVERIFY(!d.OkBtn->isEnabled());
    QCOMPARE(d.MDayList->text(), Q("(нет)"));
    // Registers a handler that runs once the picker opens modally; the click on the next button
    // opens it.
    WhenModal<TWeekDaysSetDialog>([](TWeekDaysSetDialog* picker) {
        QCOMPARE(picker->windowTitle(), Q("Выбор дней месяца"));
        QCOMPARE(picker->WDList->count(), 31);
        Tick(picker->WDList, {0, 1, 2, 4});
        picker->OKBtn->click();
    });
    d.MDayList->click();
    QVERIFY(d.OkBtn->isEnabled());
    // Rows 0, 1, 2 and 4 are days 1, 2, 3 and 5, and consecutive days collapse into a range:
    // "1-3,5".
    QCOMPARE(d.MDayList->text(), QString("1-3,5"));

    d.SetKind(kYearDays);
    QVERIFY(!d.OkBtn->isEnabled());
    WhenModal<TWeekDaysSetDialog>([](TWeekDaysSetDialog* picker) {
        QCOMPARE(picker->WDList->count(), 366);
        QCOMPARE(picker->WDList->item(59)->text(), Q("29-февраля"));
        // Rows 0, 31, 59, 60, 100, 200 and 365 are the day numbers 1, 32, 60, 61, 101, 201 and
        // 366.
        Tick(picker->WDList, {0, 31, 59, 60, 100, 200, 365});
        picker->OKBtn->click();
    });
    d.YDayListBtn->click();
    QVERIFY(d.OkBtn->isEnabled());
    QVERIFY(d.YDayListBtn->text().endsWith("..."));
    // The button lists five days and then "...", while the tooltip holds all seven, one per line.
    QCOMPARE(d.YDayListBtn->text().count(','), 4);
    QCOMPARE(d.YDayListBtn->toolTip().split('\n').size(), 7);
    QVERIFY(d.YDayListBtn->toolTip().endsWith(Q("31-декабря")));

    TReminderRecord task;
    d.MessageEdit->setPlainText("x");
    DialogToReminder(d, task);
    QCOMPARE(task.recurring, int(kYearDays));
    // Each day is stored in three digits: 001 032 060 061 101 201 366.
    QCOMPARE(task.ydays, std::string("001032060061101201366"));
    QCOMPARE(task.mdays, std::string());  // only the chosen kind's set is stored

    d.SetKind(kWeekDays);
    QVERIFY(!d.OkBtn->isEnabled());
    // The week-days page is empty, so OK is disabled again, while the daily kind needs no set.
    QCOMPARE(d.OptionsNotebook->currentWidget(), d.WDayList);
    d.SetKind(kDaily);
    QVERIFY(d.OkBtn->isEnabled());
}

void TaskEditorTest::yearPickerMonthKeys() {
    YearDayFlags flags{};
    flags[10] = true;
    WhenModal<TWeekDaysSetDialog>([](TWeekDaysSetDialog* picker) {
        QListWidget* list = picker->WDList;
        list->setFocus();
        // Starts on 15 February. "." moves to 1 March and "," moves back to 1 February.
        list->setCurrentRow(MonthDayToDayOfYear(2, 15) - 1);
        Type(list, ".");
        QCOMPARE(list->currentRow(), MonthDayToDayOfYear(3, 1) - 1);
        Type(list, ",");
        QCOMPARE(list->currentRow(), MonthDayToDayOfYear(2, 1) - 1);
        list->setCurrentRow(0);
        // From row 0, "б" jumps to the last row, 365, and "ю" jumps back to row 0.
        Type(list, Q("б"));
        QCOMPARE(list->currentRow(), 365);
        Type(list, Q("ю"));
        QCOMPARE(list->currentRow(), 0);
        Type(list, Q("с"));  // clears every tick
        // The flag at index 10 was ticked on entry and is gone after "с". Row indexes match flag
        // indexes.
        QCOMPARE(list->item(10)->checkState(), Qt::Unchecked);
        list->item(20)->setCheckState(Qt::Checked);
        picker->OKBtn->click();
    });
    QVERIFY(SelectYearDays(flags, QColor()));
    QVERIFY(!flags[10]);
    QVERIFY(flags[20]);
    // OK writes back exactly the ticks in the list, leaving only day 20.
    QCOMPARE(YearDaysCount(flags), 1);
}

void TaskEditorTest::pickerCancelKeepsTheFlags() {
    WeekDayFlags week{true, false, false, false, false, false, false};
    WhenModal<TWeekDaysSetDialog>([](TWeekDaysSetDialog* picker) {
        // Row 0 is Sunday, so index 0 of WeekDayFlags is Sunday.
        QCOMPARE(picker->WDList->item(0)->text(), Q("воскресенье"));
        QCOMPARE(picker->WDList->item(0)->checkState(), Qt::Checked);
        Tick(picker->WDList, {1, 2});
        picker->CancelBtn->click();
    });
    // Cancel returns false and leaves the flags as they were, despite the two ticks made in the
    // list.
    QVERIFY(!SelectWeekDays(week, QColor(Qt::yellow)));
    QCOMPARE(WeekDaysCount(week), 1);
    WhenModal<TWeekDaysSetDialog>([](TWeekDaysSetDialog* picker) {
        // The colour passed to SelectWeekDays becomes the list's background.
        QCOMPARE(picker->WDList->palette().color(QPalette::Base), QColor(Qt::yellow));
        picker->WDList->item(0)->setCheckState(Qt::Unchecked);
        Tick(picker->WDList, {6});
        picker->OKBtn->click();
    });
    QVERIFY(SelectWeekDays(week, QColor(Qt::yellow)));
    // With Sunday unticked and row 6 ticked, only the last flag is set.
    QCOMPARE(week, (WeekDayFlags{false, false, false, false, false, false, true}));
}

void TaskEditorTest::okRulesKeepTheWindowOpen() {
    ShownEditor e;
    TAddEditRemindDialog& d = e.dialog;
    d.SoundCheck->setChecked(true);
    d.SetSoundHistory({"/s/a.wav", "/s/B.wav"});
    // The typed name differs from "/s/B.wav" only in case.
    d.WavNameEdit->setEditText("/s/b.wav");

    d.MessageEdit->setPlainText(" \n ");
    d.OkBtn->click();
    QVERIFY(d.isVisible());
    QTRY_VERIFY(d.MessageEdit->hasFocus());
    // The history changes once a group is chosen, whatever follows.
    QCOMPARE(d.SoundHistory(), (std::vector<std::string>{"/s/b.wav", "/s/a.wav"}));
    QCOMPARE(d.WavNameEdit->currentText(), QString("/s/b.wav"));

    d.ActionTypeCombo->setCurrentIndex(kRunProgram);
    d.ExeNameEdit->setText("   ");
    // A run-program task with a blank path disables the run-now button, and OK refuses it and puts
    // focus on the path.
    QVERIFY(!d.ExecSpeedButton->isEnabled());
    d.OkBtn->click();
    QVERIFY(d.isVisible());
    QTRY_VERIFY(d.ExeNameEdit->hasFocus());

    // With no groups at all, OK puts focus on the group list.
    d.FillGroups({}, "");
    d.ExeNameEdit->setText("/bin/true");
    d.OkBtn->click();
    QVERIFY(d.isVisible());
    QTRY_VERIFY(d.GroupComboBox->hasFocus());

    d.FillGroups({W("Дом")}, W("нет такой"));
    // A chosen group that is not in the list falls back to the first entry.
    QCOMPARE(d.GroupComboBox->currentIndex(), 0);
    // Ctrl+Enter from the message is OK too.
    d.ActionTypeCombo->setCurrentIndex(kShowMessage);
    d.MessageEdit->setPlainText(Q("Позвонить"));
    d.MessageEdit->setFocus();
    QTest::keyClick(d.MessageEdit, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Accepted));
}

namespace {
// The text box of the date, whichever widget holds it.
QLineEdit* DateText(TAddEditRemindDialog& d) {
    // Finds the line edit inside the widget named DateTimePicker1, however deeply it is nested.
    return d.findChild<QWidget*>("DateTimePicker1")->findChild<QLineEdit*>();
}
}  // namespace

// The date of a one-time task is typed over the date the editor opens with.
// A day not in the calendar, or no date at all, stays as typed, is said
// under the field and by OK, and nothing is stored; a real day, 29 February
// of a leap year too, is stored with the time.
void TaskEditorTest::typedDateIsKeptAndNoDayIsRefused() {
    struct Case {
        const char* typed;  // "\b": the whole date erased
        QString shown;
        QString said;      // empty: a date
        TDateTime stored;  // kNoDate: refused
    };
    const Case cases[] = {
        {"31022027", "31.02.2027", Q("Даты \"31.02.2027\" нет в календаре."), kNoDate},
        {"29022027", "29.02.2027", Q("Даты \"29.02.2027\" нет в календаре."), kNoDate},
        {"00132027", "00.13.2027", Q("Даты \"00.13.2027\" нет в календаре."), kNoDate},
        {"\b", "__.__.____", Q("Дата не указана."), kNoDate},
        {"29022028", "29.02.2028", QString(), At(2028, 2, 29, 10, 5)},
    };
    for (const Case& c : cases) {
        ShownEditor e;
        TAddEditRemindDialog& d = e.dialog;
        // Records warnings instead of showing them, so each case can check the text and kind of
        // what was said.
        ScriptedPrompts prompts(d);
        d.SetKind(kOnce);
        d.TimeMaskEdit->setText("10:05");
        d.MessageEdit->setPlainText(Q("Позвонить"));
        QLineEdit* text = DateText(d);
        text->setFocus();
        QTRY_VERIFY(QApplication::focusWidget() &&
                    (QApplication::focusWidget() == text || QApplication::focusWidget()->isAncestorOf(text)));
        // Lets the date widget select the whole date before anything is typed.
        QCoreApplication::processEvents();  // the whole date taken for retyping
        // Typing goes to whatever widget holds focus, which may be a child of the text box.
        QTest::keyClicks(QApplication::focusWidget(), c.typed);
        d.MessageEdit->setFocus();  // leaving the field
        QTRY_VERIFY(d.MessageEdit->hasFocus());
        QCOMPARE(text->displayText(), c.shown);
        d.OkBtn->click();
        if (c.stored == kNoDate) {
            QVERIFY2(d.isVisible() && d.result() != QDialog::Accepted, c.typed);
            // The refused text stays in the field for correcting, and there is exactly one
            // warning.
            QCOMPARE(text->displayText(), c.shown);  // kept for correcting
            QCOMPARE(prompts.asked().size(), size_t(1));
            QCOMPARE(prompts.asked()[0].kind, PromptKind::Warning);
            QVERIFY2(prompts.asked()[0].text.contains(c.said), qPrintable(prompts.asked()[0].text));
            auto* line = d.findChild<QLabel*>("DateProblemLabel");
            QVERIFY(line && line->isVisible());
            QCOMPARE(line->text(), c.said);
            QCOMPARE(d.Draft().date, kNoDate);
            // The line goes with the date's page.
            d.SetKind(kDaily);
            QVERIFY(!line->isVisible());
            d.SetKind(kOnce);
            QVERIFY(line->isVisible());
        } else {
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QVERIFY(prompts.asked().empty());
            TReminderRecord task;
            DialogToReminder(d, task);
            QCOMPARE(task.modification, c.stored);
        }
    }
}

// A click in the day, month or year takes that whole part, so what is
// typed next replaces it instead of running over the rest of the text;
// wherever the cursor was before.
void TaskEditorTest::clickInTheDateTakesItsPartForRetyping() {
    ShownEditor e(At(2025, 10, 13, 9, 0));
    TAddEditRemindDialog& d = e.dialog;
    d.SetKind(kOnce);
    QLineEdit* text = DateText(d);
    QCOMPARE(text->displayText(), QString("13.10.2025"));
    const struct {
        int character;  // clicked in its middle; -5: at the end of the month, by the dot
        const char* typed;
        QString shown;
        TDateTime date;
    } cases[] = {{7, "2027", "13.10.2027", EncodeDate(2027, 10, 13)},  // from the end of the text
                 {0, "05", "05.10.2027", EncodeDate(2027, 10, 5)},
                 {-5, "12", "05.12.2027", EncodeDate(2027, 12, 5)},  // the cursor before the month
                 {4, "09", "05.09.2027", EncodeDate(2027, 9, 5)}};
    for (const auto& c : cases) {
        QStyleOptionFrame option;
        option.initFrom(text);
        const QRect contents = text->style()->subElementRect(QStyle::SE_LineEditContents, &option, text);
        const QFontMetrics metrics = text->fontMetrics();
        const QString shown = text->displayText();
        // Aims at a character: two pixels past the content edge, plus the width of the characters
        // before it, plus half its own width. A negative value aims one pixel before the end of
        // that many characters. For -5 on "05.10.2027" that is just before the second dot.
        const int x = contents.left() + 2 +
                      (c.character < 0 ? metrics.horizontalAdvance(shown.left(-c.character)) - 1
                                       : metrics.horizontalAdvance(shown.left(c.character)) +
                                             metrics.horizontalAdvance(shown.at(c.character)) / 2);
        // Indexes 7, 0 and 4 fall in the year, the day and the month, so each click selects that
        // whole part.
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(x, text->height() / 2));
        QTRY_VERIFY(QApplication::focusWidget());
        QTest::keyClicks(QApplication::focusWidget(), c.typed);
        QCOMPARE(text->displayText(), c.shown);
        QCOMPARE(d.Draft().date, c.date);
    }
}

void TaskEditorTest::enterWithShiftOrCtrlConfirmsFromTheMessage_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << int(Qt::ShiftModifier);
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier);
    // Enter on the keypad carries KeypadModifier as well.
    QTest::newRow("Shift+Enter") << int(Qt::Key_Enter) << int(Qt::ShiftModifier | Qt::KeypadModifier);
    QTest::newRow("Ctrl+Enter") << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier);
}

void TaskEditorTest::enterWithShiftOrCtrlConfirmsFromTheMessage() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    ShownEditor e;
    TAddEditRemindDialog& d = e.dialog;
    d.MessageEdit->setFocus();
    QTRY_VERIFY(d.MessageEdit->hasFocus());
    QTest::keyClicks(d.MessageEdit, "abc");
    // Plain Return inserts a line break and leaves the dialog open.
    QTest::keyClick(d.MessageEdit, Qt::Key_Return);  // plain Enter: a line break
    QTest::keyClicks(d.MessageEdit, "de");
    QVERIFY(d.isVisible());
    QTest::keyClick(d.MessageEdit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // The modified Enter accepts without adding another line.
    QCOMPARE(d.MessageEdit->toPlainText(), QString("abc\nde"));
}

void TaskEditorTest::messageLimitRefusesWithoutLosingText() {
    ShownEditor e;
    TAddEditRemindDialog& d = e.dialog;
    QPlainTextEdit* edit = d.MessageEdit;
    const QString tail = QString(500, 'x') + "END";  // 503 of the 512
    edit->setPlainText(tail);
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->moveCursor(QTextCursor::Start);

    // Typing at the front fills up to the limit, then each further key is
    // refused with the alert; nothing typed moves and the end stays.
    QTest::keyClicks(edit, "0123456789AB");
    // The tail of 503 characters leaves room for 9 under the limit of 512. "012345678" goes in,
    // and the remaining three keys each beep.
    QCOMPARE(edit->toPlainText(), "012345678" + tail);
    QCOMPARE(e.beeps, 3);
    // Return would add a line break, so it is refused at the limit too.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(e.beeps, 4);

    // A paste that would pass the limit is refused whole; one that replaces
    // a selection as long as itself is taken.
    QApplication::clipboard()->setText("PASTE");
    edit->moveCursor(QTextCursor::End);
    edit->moveCursor(QTextCursor::Left);
    // Five more characters would make 517, so the whole paste is refused.
    edit->paste();
    QCOMPARE(e.beeps, 5);
    QCOMPARE(edit->toPlainText(), "012345678" + tail);
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
    // Replacing five selected characters with five keeps the length at 512, so the paste is taken.
    edit->paste();
    QCOMPARE(e.beeps, 5);
    QCOMPARE(edit->toPlainText(), "PASTE5678" + tail);

    // Deleting makes room again.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, "!");
    QCOMPARE(e.beeps, 5);
    QCOMPARE(edit->toPlainText(), "PAST!5678" + tail);

    // A stored message longer than the limit is kept whole by OK; typing
    // cannot lengthen it, deleting can shorten it.
    const QString stored = QString(600, 'y');
    edit->setPlainText(stored);
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit, "z");
    // Text over the limit cannot grow, but Backspace can shrink it to 599.
    QCOMPARE(e.beeps, 6);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->toPlainText().size(), 599);
    d.OkBtn->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // OK keeps the over-limit text whole rather than cutting it to 512.
    QCOMPARE(d.Draft().message, std::string(599, 'y'));
}

void TaskEditorTest::storesByActionAndAssociation() {
    TAddressList contacts;
    auto* contact = contacts.Add(std::make_unique<TAddressRecord>());
    contact->fio = W("Иванов Иван");
    contact->GetId();
    TMemosList memos;
    auto* memo = memos.Add(std::make_unique<TMemosRecord>());
    memo->name = W("Заметка");
    memo->GetId();

    ShownEditor e;
    TAddEditRemindDialog& d = e.dialog;
    const TAbstractRecord* browsed = nullptr;
    TReminderRecord source;
    // The callback records which record the browse button asks to open.
    ReminderToDialog(d, source, contacts, [&](TAddEditRemindDialog&, const TAbstractRecord& r) { browsed = &r; },
                     memos);
    // With a memo association, the field shows the memo's name and the action can no longer be
    // changed.
    SetTaskAssociation(d, memo->RecordKey(), contacts, memos);
    QVERIFY(d.AssotiationEdit->isVisible());
    QCOMPARE(d.AssotiationEdit->text(), Q("Заметка"));
    QVERIFY(!d.ActionTypeCombo->isEnabled());
    d.BrowseAssotiationSpeedButton->click();
    QCOMPARE(browsed, static_cast<const TAbstractRecord*>(memo));

    SetTaskAssociation(d, contact->RecordKey(), contacts, memos);
    QCOMPARE(d.AssotiationEdit->text(), Q("Иванов Иван"));
    d.MessageEdit->setPlainText(Q("Позвонить\nвечером"));
    d.AutoDeleteReminderCheckBox->setChecked(true);
    d.SetKind(kOnce);
    d.DateTimePicker1->SetDate(EncodeDate(2025, 1, 2));
    d.TimeMaskEdit->setText("07:05");
    TReminderRecord task;
    // The stored snooze must be reset: DialogToReminder writes 0.
    task.snooze_time = 0.25;
    DialogToReminder(d, task);
    QCOMPARE(task.association, contact->RecordKey());
    // Line breaks are stored as CRLF.
    QCOMPARE(task.actiontext, W("Позвонить\r\nвечером"));
    QVERIFY(task.autodelete);
    QCOMPARE(task.modification, At(2025, 1, 2, 7, 5));
    // "Работа" is the group chosen by ShownEditor.
    QCOMPARE(task.group, W("Работа"));
    QVERIFY(task.handled);
    QCOMPARE(task.snooze_time, 0.0);

    // A program task loses its association and its auto-delete.
    d.ActionTypeCombo->setCurrentIndex(kRunProgram);
    // Once the action is run-program, auto-delete is disabled, and saving clears both it and the
    // association.
    QVERIFY(!d.AutoDeleteReminderCheckBox->isEnabled());
    d.ExeNameEdit->setText("/bin/true");
    DialogToReminder(d, task);
    QCOMPARE(task.action, int(kRunProgram));
    QCOMPARE(task.actiontext, std::string("/bin/true"));
    QCOMPARE(task.association, std::string());
    QVERIFY(!task.autodelete);

    // An association that is gone hides the field and is not stored.
    SetTaskAssociation(d, "no-such-key", contacts, memos);
    // A key found in neither list hides the field.
    QVERIFY(!d.AssotiationEdit->isVisible());
    d.ActionTypeCombo->setCurrentIndex(kShowMessage);
    DialogToReminder(d, task);
    QCOMPARE(task.association, std::string());
}

void TaskEditorTest::reminderToDialogLoadsTheTask() {
    TReminderRecord task;
    task.action = kRunProgram;
    task.actiontext = "\"/opt/my app/run\" -x";
    task.autodelete = true;
    task.recurring = kWeekDays;
    task.mon = task.wed = true;
    // Only the time part is set, which the editor shows as 06:45.
    task.modification = EncodeTime(6, 45, 0, 0);
    task.playsound = true;
    task.soundfile = "/s/bell.wav";
    task.group = W("Своя");
    TAddressList contacts;
    TMemosList memos;
    FakeShellOpen desktop;
    TAddEditRemindDialog d(desktop, nullptr, At(2024, 5, 6, 10, 0));
    d.FillGroups({W("Дом")}, W("Дом"));
    ReminderToDialog(d, task, contacts, nullptr, memos);
    QCOMPARE(d.ActionTypeCombo->currentIndex(), int(kRunProgram));
    QCOMPARE(d.ExeNameEdit->text(), QString("\"/opt/my app/run\" -x"));
    // Auto-delete is not shown as checked for a run-program task, even though the task has it set.
    QVERIFY(!d.AutoDeleteReminderCheckBox->isChecked());
    QCOMPARE(d.TimeMaskEdit->text(), QString("06:45"));
    // mon and wed are listed in week order as "пн, ср".
    QCOMPARE(d.WDayList->text(), Q("пн, ср"));
    QCOMPARE(d.WavNameEdit->currentText(), QString("/s/bell.wav"));
    QVERIFY(d.PlaySoundSpeedButton->isEnabled());
    // The task's own group is the only choice.
    QCOMPARE(d.GroupComboBox->count(), 1);
    QCOMPARE(d.GroupComboBox->currentText(), Q("Своя"));
    QVERIFY(!d.GroupComboBox->isEnabled());
    QVERIFY(d.ActionTypeCombo->isEnabled());

    TReminderRecord back;
    DialogToReminder(d, back);
    QCOMPARE(back.WeekDays(), task.WeekDays());
    QCOMPARE(back.actiontext, task.actiontext);
    QCOMPARE(back.soundfile, task.soundfile);
    QCOMPARE(back.group, task.group);

    // A kind from a damaged file is kept, not turned into another.
    task.recurring = 12;
    ReminderToDialog(d, task, contacts, nullptr, memos);
    DialogToReminder(d, back);
    QCOMPARE(back.recurring, 12);
}

void TaskEditorTest::viewOnlyLeavesOnlyReading() {
    TAddressList contacts;
    auto* contact = contacts.Add(std::make_unique<TAddressRecord>());
    contact->fio = W("Петров");
    contact->GetId();
    TMemosList memos;
    TReminderRecord task;
    task.actiontext = "x";
    task.association = contact->RecordKey();
    task.playsound = true;
    FakeShellOpen desktop;
    TAddEditRemindDialog d(desktop, nullptr, At(2024, 5, 6, 10, 0));
    bool browsed = false;
    ReminderToDialog(d, task, contacts, [&](TAddEditRemindDialog&, const TAbstractRecord&) { browsed = true; },
                     memos);
    // Only reading remains: no OK, every edit locked, and the play and browse buttons still
    // active.
    SetTaskViewOnly(d);
    d.show();
    QVERIFY(!d.OkBtn->isVisible());
    QCOMPARE(d.CancelBtn->text(), Q("Закрыть"));
    QVERIFY(d.MessageEdit->isReadOnly());
    QVERIFY(d.TimeMaskEdit->isReadOnly());
    QVERIFY(!d.WeeklyCombo->isEnabled());
    QVERIFY(!d.WavNameEdit->isEnabled());
    QVERIFY(!d.AutoDeleteReminderCheckBox->isEnabled());
    QVERIFY(d.PlaySoundSpeedButton->isEnabled());
    QVERIFY(d.BrowseAssotiationSpeedButton->isEnabled());
    d.BrowseAssotiationSpeedButton->click();
    QVERIFY(browsed);
    d.TimeUpBtn->click();  // disabled with its parent; a direct step changes nothing either
    d.StepTime(+1);
    // The time stays at 00:00 after both the click and the direct step.
    QCOMPARE(d.TimeMaskEdit->text(), QString("00:00"));
}

void TaskEditorTest::runNowStartsTheProgramOrReportsTheError() {
    TempDir dir;
    const fs::path script = dir / "mark.sh";
    // The script writes its first argument into the file named by its second.
    std::ofstream(script) << "#!/bin/sh\necho \"$1\" > \"$2\"\n";
    ::chmod(script.c_str(), 0700);
    const fs::path marker = dir / "marker";

    ShownEditor e;
    TAddEditRemindDialog& d = e.dialog;
    d.ActionTypeCombo->setCurrentIndex(kRunProgram);
    // The quoted "run now" arrives as one argument, and the script writes it to the marker file.
    d.ExeNameEdit->setText(QString::fromStdString(script.string() + " \"run now\" " + marker.string()));
    QVERIFY(d.ExecSpeedButton->isEnabled());
    ScriptedPrompts prompts(d);
    d.ExecSpeedButton->click();
    // QTRY retries until the marker file holds the argument.
    QTRY_COMPARE(QString::fromStdString(ReadFileBytes(marker)), QString("run now\n"));
    QVERIFY(prompts.asked().empty());

    d.ExeNameEdit->setText(QString::fromStdString((dir / "missing").string()));
    d.ExecSpeedButton->click();
    QCOMPARE(prompts.asked().size(), size_t(1));
    QCOMPARE(prompts.asked()[0].kind, PromptKind::Error);
    // The error prompt gives the error code in decimal and again in four digits, and the editor
    // stays open.
    QCOMPARE(prompts.asked()[0].text, Q("При запуске программы произошла ошибка.\r\nКод ошибки: 2 (0002)."));
    QVERIFY(d.isVisible());
}

void TaskEditorTest::previewHasItsOwnPlayer() {
    auto owned = std::make_unique<FakeSoundPlayer>();
    FakeSoundPlayer* preview = owned.get();
    ShownEditor e;
    TAddEditRemindDialog& d = e.dialog;
    d.SetPreviewPlayer(std::move(owned));
    // The play button stays disabled until sound is ticked.
    QVERIFY(!d.PlaySoundSpeedButton->isEnabled());
    d.SoundCheck->setChecked(true);
    d.WavNameEdit->setEditText(" /s/bell.wav ");
    d.PlaySoundSpeedButton->click();
    // The spaces around the name are trimmed before it reaches the preview player.
    QCOMPARE(preview->calls, std::vector<std::string>{"file /s/bell.wav"});
    d.CancelBtn->click();
    // Cancel stops the preview before the dialog closes as rejected.
    QCOMPARE(preview->calls, (std::vector<std::string>{"file /s/bell.wav", "stop"}));
    QCOMPARE(d.result(), int(QDialog::Rejected));
}

QTEST_MAIN(TaskEditorTest)
#include "test_task_editor.moc"
