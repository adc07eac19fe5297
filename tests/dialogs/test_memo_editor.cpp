/*
 * These tests cover the memo editing dialog TStickWindowEditDlg, the EditMemoDialog call that runs
 * it, and its text widget TMemoTextEdit. Some tests queue a WhenModal callback before the call
 * that opens a dialog, and the callback then acts on that dialog while it is modal. Other tests
 * build the widgets directly and call their methods. Text goes in and comes out through SetText
 * and Text as std::string with CRLF line breaks. Cursor offsets and selectedText count each break
 * as one character. initTestCase sends every stored setting (file name history, date pattern, word
 * wrap, font) to one temporary folder for the whole run.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "core/memo_text.h"
#include "core/settings_pool.h"
#include "dialogs/input_value_dialog.h"
#include "dialogs/memo_editor.h"
#include "dialogs/memo_text_edit.h"
#include "support/cp1251.h"
#include "support/temp_dir.h"
#include "support/when_modal.h"
#include "ui/ask.h"
#include "ui/qstr.h"

using namespace kv;
using kvtest::W;

namespace {

using kvtest::WhenModal;

// Puts the anchor at from and the caret at to. Passing from equal to to leaves only a caret, and
// several tests use that to set where an insert or search starts.
void Select(QPlainTextEdit& edit, int from, int to) {
    QTextCursor c = edit.textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    edit.setTextCursor(c);
}

// QTextCursor::selectedText reports each line break as U+2029, so expected selections spell breaks
// that way and not as CRLF.
QString Selected(const QPlainTextEdit& edit) { return edit.textCursor().selectedText(); }

}  // namespace

// dir_ lives as long as the test object, so the settings folder stays valid for every slot.
class TestMemoEditor : public QObject {
    Q_OBJECT
    kvtest::TempDir dir_;

private slots:
    // QtTest runs this once before the other slots, so each test reads and writes settings in the
    // temporary folder.
    void initTestCase() { SetIniFolder(dir_.path()); }

    // The name of a new memo comes from its first line with the outer blanks trimmed. The text
    // keeps those blanks and stores the typed Return as CRLF.
    void newMemoIsNamedByItsFirstLine() {
        // The fields are compared below as name, group and text. The group "Дом" is the one the
        // dialog must preselect in its combo.
        MemoDraft draft{std::string(kNoMemoName), W("Дом"), "", true};
        const StringList groups = {W("Работа"), W("Дом")};
        WhenModal<TStickWindowEditDlg>([](auto* dlg) {
            QCOMPARE(dlg->MemoRecordGroupCombo->currentText(), QStringLiteral("Дом"));
            QVERIFY(!dlg->UpdateDateCB->isVisibleTo(dlg));  // new memo
            QVERIFY(dlg->OKBtn->isEnabled());                // the name is there
            dlg->ValueMemo->setFocus();
            // The leading and trailing blanks test the trimming of the name, which must not touch
            // the stored text.
            dlg->ValueMemo->insertPlainText(QStringLiteral("  Список покупок  "));
            QTest::keyClick(dlg->ValueMemo, Qt::Key_Return);
            QTest::keyClicks(dlg->ValueMemo, "milk");
            // Index 0 of groups is "Работа", and the draft's group must follow this choice.
            dlg->MemoRecordGroupCombo->setCurrentIndex(0);
            // Ctrl+Return pressed in the memo accepts the dialog, so EditMemoDialog returns true
            // and writes the draft back.
            QTest::keyClick(dlg->ValueMemo, Qt::Key_Return, Qt::ControlModifier);
        });
        // A true result means the dialog was accepted and the name, text and group were copied
        // into draft.
        QVERIFY(EditMemoDialog("c", draft, nullptr, false, true, true, groups, Qt::yellow));
        QCOMPARE(draft.name, W("Список покупок"));
        QCOMPARE(draft.text, W("  Список покупок  \r\nmilk"));
        QCOMPARE(draft.group, W("Работа"));
    }

    // Every field is edited and the group cleared, then Escape rejects the dialog. The draft must
    // still compare equal to the copy taken before it opened.
    void cancelLeavesTheDraft() {
        MemoDraft draft{"n", "g", "old\r\ntext", false};
        const MemoDraft before = draft;
        WhenModal<TStickWindowEditDlg>([](auto* dlg) {
            QVERIFY(dlg->UpdateDateCB->isVisibleTo(dlg));
            QCOMPARE(dlg->ValueMemo->Text(), std::string("old\r\ntext"));
            dlg->ValueMemo->SetText("changed");
            // Index -1 leaves no group chosen, which must not reach the draft either.
            dlg->MemoRecordGroupCombo->setCurrentIndex(-1);
            QTest::keyClick(dlg->MemoNameEdit, Qt::Key_Escape);
        });
        // A false result is the rejected case, and draft must be untouched.
        QVERIFY(!EditMemoDialog("c", draft, nullptr, false, false, true, {"g"}, Qt::white));
        QCOMPARE(draft, before);
    }

    // A name and a text made only of blanks and breaks count as empty, so OK stays disabled.
    // Shift+Return cannot get around that.
    void blankNameAndTextKeepOkDisabled() {
        TStickWindowEditDlg dlg;
        dlg.show();
        dlg.MemoNameEdit->setText("  ");
        dlg.ValueMemo->SetText(" \r\n ");
        QVERIFY(!dlg.OKBtn->isEnabled());
        // With OK disabled the key does nothing and the dialog stays open.
        QTest::keyClick(dlg.MemoNameEdit, Qt::Key_Return, Qt::ShiftModifier);
        QVERIFY(dlg.isVisible());
        dlg.ValueMemo->SetText("x\r\ny");
        QVERIFY(dlg.OKBtn->isEnabled());
        // "x\r\ny" is four bytes (x, CR, LF, y), so the size tip counts the stored CRLF form, not
        // the one-character break in the widget.
        QCOMPARE(dlg.ValueMemo->toolTip(), QStringLiteral("Размер текста: 4 байт"));
        QTest::keyClick(dlg.MemoNameEdit, Qt::Key_Return, Qt::ShiftModifier);
        // The same key accepts once OK is enabled.
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    // In view-only mode the OK button is hidden, the name is read-only and the text refuses every
    // change. Copying and searching still work.
    void viewOnlyRefusesChangesButCopiesAndFinds() {
        TStickWindowEditDlg dlg;
        dlg.ValueMemo->SetText("abc ABC");
        dlg.SetViewOnly(true);
        dlg.show();
        QVERIFY(dlg.OKBtn->isHidden());
        QCOMPARE(dlg.CancelBtn->text(), QStringLiteral("Закрыть"));
        QVERIFY(dlg.MemoNameEdit->isReadOnly());
        TMemoTextEdit* memo = dlg.ValueMemo;
        memo->setFocus();
        // Typing, pasting and InsertPlain are three separate paths into the text, and the
        // comparison below requires that all of them are refused.
        QTest::keyClicks(memo, "zz");
        QApplication::clipboard()->setText("pasted");
        memo->paste();
        memo->InsertPlain("more");
        QCOMPARE(memo->Text(), std::string("abc ABC"));

        // Selecting "abc" gives the selection-dependent actions something to act on. Only the
        // read-only ones may be enabled by it.
        Select(*memo, 0, 3);
        // The action states are recomputed here after the selection was made in code.
        memo->UpdateActions();
        for (QAction* a : {memo->CopyItem, memo->FindMenuItem, memo->FindNextMenuItem, memo->SelectAllItem})
            QVERIFY2(a->isEnabled(), qPrintable(a->text()));
        for (QAction* a : {memo->CutItem, memo->PasteItem, memo->PasteUnicodeItem, memo->DeleteItem,
                           memo->IndentItem, memo->UnindentItem, memo->AddLineBreaksItem,
                           memo->DeleteLinebreaksItem, memo->InsertFromFileItem, memo->InsertFileNameItem,
                           memo->InsertDateItem})
            QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
        memo->CopyItem->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("abc"));
        // SearchText returns a reference, so assigning to it sets the pattern without opening the
        // find prompt.
        memo->SearchText() = "abc";
        // The search starts after the current selection at 0..3 and matches "ABC" at 4, which
        // shows that Latin letters match without regard to case.
        memo->FindNextText();
        QCOMPARE(memo->textCursor().selectionStart(), 4);
    }

    void unindentAndIndentSelectedLines() {
        TMemoTextEdit memo(TMemoTextEdit::MemoConfig());
        memo.SetText("  a1\r\nb2\r\ntail");
        // Offsets 0..8 cover "  a1" (4), a break (1), "b2" (2) and a break (1), so the selection
        // ends at the start of "tail", which is left alone.
        Select(memo, 0, 8);  // "  a1\nb2\n"
        // One blank comes off each selected line. "b2" has none, so it stays as it is.
        memo.UnindentLines(1);
        QCOMPARE(memo.Text(), std::string(" a1\r\nb2\r\ntail"));
        // After the edit the selection still spans the same two lines, now one character shorter.
        QCOMPARE(Selected(memo), QStringLiteral(" a1\u2029b2\u2029"));
        memo.IndentLines(1);
        QCOMPARE(memo.Text(), std::string("  a1\r\n b2\r\ntail"));
        // Without a line break in the selection one is added.
        Select(memo, 9, 13);
        // After the indent, "  a1", a break, " b2" and a break take 4+1+3+1=9 characters, so 9..13
        // selects "tail" alone.
        memo.IndentLines(2);
        QCOMPARE(memo.Text(), std::string("  a1\r\n b2\r\n  tail\r\n"));
    }

    void addAndDeleteLineBreaks() {
        TMemoTextEdit memo(TMemoTextEdit::MemoConfig());
        std::string paragraph;
        // Each word ends with a blank, so the paragraph has a trailing blank and no line break.
        for (int i = 0; i < 30; ++i) paragraph += "word" + std::to_string(i) + " ";
        memo.SetText(paragraph);
        memo.selectAll();
        memo.AddLineBreaks(kWrapWidth);
        const std::string wrapped = memo.Text();
        // The widget's wrapping must give the same text as the plain function AddLineBreaksText at
        // the same width.
        QCOMPARE(wrapped, AddLineBreaksText(paragraph, kWrapWidth));
        // The first break must fall within the first 66 characters, which shows the text was
        // actually wrapped.
        QVERIFY(wrapped.find("\r\n") < 66);
        memo.selectAll();
        memo.DeleteLineBreaks();
        // Joining the lines trims the trailing blank of the paragraph, and the result ends with a
        // blank and CRLF.
        QCOMPARE(memo.Text(), Trim(paragraph) + " \r\n");
    }

    void findAndFindNext() {
        TMemoTextEdit memo(TMemoTextEdit::MemoConfig());
        // In the widget's offsets "abc" is at 5, the break at 8, "ABC" at 9, a blank at 12 and
        // "иван" at 13.
        memo.SetText(W("Иван abc\r\nABC иван"));
        // The find prompt is a TAddEditAdditionFieldsDialog titled "Поиск", and its value becomes
        // SearchText.
        WhenModal<TAddEditAdditionFieldsDialog>([](auto* dlg) {
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Поиск"));
            dlg->ValueEdit->setText("abc");
            dlg->OKBtn->click();
        });
        // The caret is put after "ABC". The hit at 5 then shows that FindText ignores the caret
        // and searches from the start.
        Select(memo, 12, 12);
        memo.FindText();  // from the start
        QCOMPARE(memo.textCursor().selectionStart(), 5);
        QCOMPARE(memo.SearchText(), std::string("abc"));
        memo.FindNextText();
        QCOMPARE(memo.textCursor().selectionStart(), 9);
        QCOMPARE(Selected(memo), QStringLiteral("ABC"));
        memo.FindNextText();  // nothing further: the selection stays
        QCOMPARE(memo.textCursor().selectionStart(), 9);
        QCOMPARE(memo.textCursor().selectionEnd(), 12);

        // "ИВАН" matches neither "Иван" nor "иван" here, and the later "иван" skips "Иван" at 0 to
        // hit 13. So the expectations treat Cyrillic case as significant, unlike the "abc"/"ABC"
        // match.
        memo.SearchText() = W("ИВАН");
        Select(memo, 0, 0);
        memo.FindNextText();
        // With nothing selected before the failed search, nothing is selected after it.
        QVERIFY(!memo.textCursor().hasSelection());
        memo.SearchText() = W("иван");
        memo.FindNextText();
        QCOMPARE(memo.textCursor().selectionStart(), 13);
    }

    // The limit counts bytes in stored form. Here "ab" is 2 bytes, the break is 2 (CRLF) and "c"
    // is 1, which makes the 5 left over, so "def" is cut off.
    void textLimitCountsStoredBytes() {
        TMemoTextEdit memo(TMemoTextEdit::RemarksConfig());
        const std::string base(kMaxMemoText - 5, 'x');
        memo.SetText(base);
        memo.moveCursor(QTextCursor::End);
        memo.InsertPlain(QStringLiteral("ab\ncdef"));  // the break counts two
        QCOMPARE(memo.ByteCount(), int(kMaxMemoText));
        QCOMPARE(memo.Text(), base + "ab\r\nc");
        memo.setFocus();
        // At the limit a typed character is refused.
        QTest::keyClicks(&memo, "q");
        QCOMPARE(memo.ByteCount(), int(kMaxMemoText));
        // Replacing a selection frees its bytes first.
        Select(memo, 0, 3);
        QTest::keyClicks(&memo, "yy");
        // The 3 selected bytes are freed before the 2 typed ones are added, so the count is
        // limit-3+2, which is limit-1.
        QCOMPARE(memo.ByteCount(), int(kMaxMemoText) - 1);
    }

    // A CP1251 file with CRLF and a UTF-8 file with LF both come in as CRLF text with one CRLF
    // appended, inserted at the selection.
    void insertFromFileReadsUtf8OrCp1251() {
        kvtest::TempDir files;
        kvtest::WriteCp1251File(files / "ansi.txt", "Привет\r\nмир");
        {
            QFile f(QString::fromStdString((files / "utf8.txt").string()));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("Ёлка\nдом").toUtf8());
        }
        TMemoTextEdit memo(TMemoTextEdit::MemoConfig());
        memo.SetText("[]");
        Select(memo, 1, 1);
        QVERIFY(memo.InsertFromFile(QString::fromStdString((files / "ansi.txt").string())));
        QCOMPARE(memo.Text(), W("[Привет\r\nмир\r\n]"));
        memo.SetText("[]");
        // The selection 0..1 covers "[", so the file's text replaces it and only "]" remains after
        // it.
        Select(memo, 0, 1);
        QVERIFY(memo.InsertFromFile(QString::fromStdString((files / "utf8.txt").string())));
        QCOMPARE(memo.Text(), W("Ёлка\r\nдом\r\n]"));

        // The prompts the widget raises are recorded in asked() instead of being shown. A missing
        // file gives exactly one error, a false result and unchanged text.
        ScriptedPrompts prompts(memo);
        QVERIFY(!memo.InsertFromFile(QString::fromStdString((files / "missing.txt").string())));
        QCOMPARE(prompts.asked().size(), size_t(1));
        QCOMPARE(prompts.asked()[0].kind, PromptKind::Error);
        QCOMPARE(prompts.asked()[0].text, QStringLiteral("Невозможно прочитать файл."));
        QCOMPARE(memo.Text(), W("Ёлка\r\nдом\r\n]"));
    }

    // A name with a blank is quoted and a plain one is not. The last name goes into the history
    // key of the remarks configuration, Contact.FileName, while the memo configuration below uses
    // Memo.FileName.
    void insertFileNameQuotesBlanksAndRemembers() {
        TMemoTextEdit memo(TMemoTextEdit::RemarksConfig());
        memo.InsertFileName("/tmp/my file.txt");
        memo.InsertPlain(" ");
        memo.InsertFileName("/tmp/plain.txt");
        QCOMPARE(memo.Text(), std::string("\"/tmp/my file.txt\" /tmp/plain.txt"));
        QCOMPARE(IniReadString(GetIniFileName(), "History", "Contact.FileName", ""), std::string("/tmp/plain.txt"));
    }

    // The file dialog from InsertFileNameItem can return a folder. Its path is quoted because of
    // the blank and is stored as the starting point of the next dialog.
    void insertFileNameChoosesFilesOrFolders() {
        kvtest::TempDir files;
        const QString folder = QString::fromStdString((files / "my folder").string());
        QVERIFY(QDir().mkpath(folder));
        TMemoTextEdit memo(TMemoTextEdit::MemoConfig());
        memo.show();
        memo.setFocus();
        WhenModal<QFileDialog>([folder](QFileDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Вставить имя файла или папки..."));
            d->setDirectory(QFileInfo(folder).absolutePath());
            d->selectFile(folder);
            static_cast<QDialog*>(d)->accept();  // Open
        });
        memo.InsertFileNameItem->trigger();
        QCOMPARE(memo.Text(), "\"" + FromQ(folder) + "\"");
        QCOMPARE(IniReadString(GetIniFileName(), "History", "Memo.FileName", ""), FromQ(folder));

        // The next choice starts in the folder chosen last.
        WhenModal<QFileDialog>([folder](QFileDialog* d) {
            QCOMPARE(d->directory().absolutePath(), folder);
            // Rejecting the second dialog must leave the text exactly as the first choice left it.
            d->reject();
        });
        memo.InsertFileNameItem->trigger();
        QCOMPARE(memo.Text(), "\"" + FromQ(folder) + "\"");
    }

    void insertDateUsesTheStoredPattern() {
        // In C++ the doubled backslash leaves a single \t in the stored pattern, and the result
        // below turns it into a tab. The mm gives the month, 03, not the minutes, 20.
        IniWriteString(GetIniFileName(), "Formats", "MemoDateFmt", "yyyy\\tmm");
        SetClockOverride(EncodeDate(2024, 3, 5) + EncodeTime(10, 20, 0, 0));
        TMemoTextEdit memo(TMemoTextEdit::MemoConfig());
        memo.SetText("ab");
        Select(memo, 0, 2);
        // The selection 0..2 leaves the caret at 2, so the date is appended and "ab" survives.
        memo.InsertDate();  // at the caret, not over the selection
        // The clock is reset before the comparison, so a failing QCOMPARE, which returns at once,
        // cannot leave the clock pinned for later tests.
        SetClockOverride(kNoDate);
        QCOMPARE(memo.Text(), std::string("ab2024\t03"));
    }

    // The first dialog changes the wrap and font inside a block. The second dialog, built after
    // the first is destroyed, must start with both settings.
    void growWindowAndStoredWrapAndFont() {
        {
            TStickWindowEditDlg dlg;
            QVERIFY(!dlg.ValueMemo->WordWrap());
            dlg.GrowToScreen({1024, 768});
            // On a 1024x768 screen the dialog grows to 128/100 of its design size in both
            // directions.
            QCOMPARE(dlg.size(), QSize(TStickWindowEditDlg::kDesignSize.width() * 128 / 100,
                                       TStickWindowEditDlg::kDesignSize.height() * 128 / 100));
            dlg.ValueMemo->WordWrapItem->trigger();
            QVERIFY(dlg.ValueMemo->WordWrap());
            QFont f = dlg.ValueMemo->font();
            f.setPointSize(15);
            dlg.ValueMemo->setFont(f);
        }
        // By the time the first dialog is gone, the wrap setting is under StickWindow/WW.
        QVERIFY(IniReadBool(GetIniFileName(), "StickWindow", "WW", false));
        TStickWindowEditDlg again;
        QVERIFY(again.ValueMemo->WordWrap());
        QCOMPARE(again.ValueMemo->font().pointSize(), 15);
        // Word wrap is turned back off before the dialog goes.
        again.ValueMemo->SetWordWrap(false);
    }
};

// QTEST_MAIN creates the application and runs the private slots. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestMemoEditor)
#include "test_memo_editor.moc"
