/*
 * Qt Test cases for the history window, which lists past calls, mail addresses, followed links or
 * clipboard texts. Some cases build a THistoryForm directly and fill it. Others open it through
 * the Show*History functions while it runs modally. Modal cases queue their steps on a zero-delay
 * timer before the blocking call, so the step runs inside the window's own event loop and must end
 * it. Each case gets a fresh temporary settings folder in init, and cleanup clears the settings
 * pool. Prompts are recorded and answered through ScriptedPrompts, and the save dialog is answered
 * by SaveThroughTheDialog.
 */
#include "comm/history_form.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <functional>

#include "core/settings_pool.h"
#include "kv_strings.h"
#include "platform/shell_open.h"
#include "support/clock_at.h"
#include "support/cp1251.h"
#include "support/shared_folder.h"
#include "support/temp_dir.h"
#include "support/when_modal.h"
#include "ui/ask.h"
#include "ui/qstr.h"

using namespace kv;
using kvtest::W;
namespace fs = std::filesystem;

namespace {

// Runs `step` on the modal history window once it is shown.
void OnModalForm(std::function<void(THistoryForm*)> step) {
    // A zero-delay single shot fires only once an event loop runs, which here is the loop of the
    // modal window opened right after. A QVERIFY inside the lambda returns only from the lambda,
    // not from the test function.
    QTimer::singleShot(0, [step] {
        auto* form = qobject_cast<THistoryForm*>(QApplication::activeModalWidget());
        QVERIFY(form);
        step(form);
    });
}

// What the save dialog showed the user.
struct SaveDialogSeen {
    QString title;
    QStringList filters;
    // Starts as AcceptOpen, so a dialog that never showed fails the AcceptSave check.
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
};

// "Save to file" answered in the real file dialog with `file`; Qt's own
// question before replacing a file is answered Yes.
SaveDialogSeen SaveThroughTheDialog(THistoryForm& form, const fs::path& file) {
    SaveDialogSeen seen;
    // The answer is armed before SaveToFileItemClick, since the dialog that call opens is modal.
    kvtest::WhenModal<QFileDialog>([&seen, file](QFileDialog* d) {
        seen = {d->windowTitle(), d->nameFilters(), d->acceptMode()};
        d->setDirectory(QString::fromStdString(file.parent_path().string()));
        d->selectFile(QString::fromStdString(file.filename().string()));
        // The replace question comes only for an existing file, so it is answered only then. Its
        // answerer must be armed before accept, which raises the question.
        if (fs::exists(file))
            kvtest::WhenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
        static_cast<QDialog*>(d)->accept();  // Save
    });
    form.SaveToFileItemClick();
    return seen;
}

// Collects one column of the top-level items in display order, so tests can compare the order
// after a sort.
QStringList Column(QTreeWidget* list, int column) {
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i) texts << list->topLevelItem(i)->text(column);
    return texts;
}

}  // namespace

class TestHistoryForm : public QObject {
    Q_OBJECT
private:
    // Recreated in each init; its folder becomes the settings folder.
    std::unique_ptr<kvtest::TempDir> dir_;
    // Emptied in each init so entries added by one case never reach the next.
    ActionHistories histories_;
    FakeShellOpen desktop_;

private slots:
    void init() {
        dir_ = std::make_unique<kvtest::TempDir>();
        SetIniFolder(dir_->path());
        histories_ = {};
    }
    void cleanup() {
        // Drops settings read from this case's folder so the next case starts from its own empty
        // folder.
        IniPool().Clear();
    }

    void textsAndCommandsByMode_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("ok");
        QTest::addColumn<QString>("value");
        // Each row gives a mode number, cast to HistoryMode in the test, with the window title, OK
        // text and value header it expects.
        QTest::newRow("calls") << 0 << "История исходящих звонков" << "Набрать" << "Телефон";
        QTest::newRow("mail") << 1 << "История создания почтовых сообщений" << "Создать" << "Адрес";
        QTest::newRow("web") << 2 << "История переходов по ссылкам в Web" << "Перейти" << "Ссылка";
        QTest::newRow("clipboard") << 3 << "История изменения буфера обмена" << "Копировать" << "Текст";
    }
    void textsAndCommandsByMode() {
        QFETCH(int, mode);
        QFETCH(QString, caption);
        QFETCH(QString, ok);
        QFETCH(QString, value);
        THistoryForm form(desktop_, static_cast<HistoryMode>(mode));
        // The clipboard mode is filled from dated texts, the others from tab-separated lines of
        // date, value and name.
        if (mode == 3) form.FillClipboard({{EncodeDate(2024, 1, 2), "text"}});
        else form.FillHistory({"02.01.2024 10:00:00\tv\tn"});
        QCOMPARE(form.windowTitle(), caption);
        QCOMPARE(form.OKBtn->text(), ok);
        QCOMPARE(form.CancelBtn->text(), QString("Закрыть"));
        QCOMPARE(form.HistoryListView->headerItem()->text(1), value);
        QCOMPARE(form.HistoryListView->headerItem()->text(0), QString("Дата"));
        // Web and clipboard lists have two columns, calls and mail three.
        QCOMPARE(form.HistoryListView->columnCount(), mode >= 2 ? 2 : 3);
        QVERIFY(form.OKBtn->isEnabled());
        QVERIFY(form.OkItem->isEnabled());
        // Printing and the spreadsheet go with the histories; saving only
        // with the clipboard.
        QCOMPARE(form.SaveToFileItem->isVisible(), mode == 3);
        QCOMPARE(form.PrintListItem->isVisible(), mode != 3);
        QCOMPARE(form.SendToExcelItem->isVisible(), mode != 3);
        QCOMPARE(form.PrintListItem->isEnabled(), mode != 3);
        QCOMPARE(form.SendToExcelItem->isEnabled(), mode != 3);
        QCOMPARE(form.HistoryListView->topLevelItem(0)->text(1), mode == 3 ? QString("text") : QString("v"));
    }

    // The window opened over a history paints its list in the colours it is
    // given and shows the pictures on the pop-up items they belong to.
    void shownWindowTakesTheLook() {
        HistoryLook look;
        look.listColor = QColor(255, 255, 200);
        look.listTextColor = QColor(0, 0, 128);
        QPixmap red(16, 16), blue(16, 16);
        red.fill(Qt::red);
        blue.fill(Qt::blue);
        look.okIcon = QIcon(red);
        look.printIcon = QIcon(blue);
        histories_.AddWeb("http://example.org/");
        bool checked = false;
        // Checked while the window is shown, since the palette and painted viewport belong to the
        // live window.
        OnModalForm([&](THistoryForm* form) {
            QTreeWidget* list = form->HistoryListView;
            QCOMPARE(list->palette().color(QPalette::Text), QColor(0, 0, 128));
            const QImage painted = list->viewport()->grab().toImage();
            // With one row, a pixel near the bottom of the viewport lies below the row and shows
            // the list background.
            QCOMPARE(painted.pixelColor(painted.width() / 2, painted.height() - 3), QColor(255, 255, 200));
            QCOMPARE(form->OkItem->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
            QCOMPARE(form->PrintListItem->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));
            // The look gave no spreadsheet icon, so that item has none.
            QVERIFY(form->SendToExcelItem->icon().isNull());
            checked = true;
        });
        // Whatever the checks found, the window goes.
        QTimer::singleShot(0, [] {
            if (auto* form = qobject_cast<THistoryForm*>(QApplication::activeModalWidget())) form->reject();
        });
        std::string link;
        // A rejected window makes ShowWebHistory return false.
        QVERIFY(!ShowWebHistory(desktop_, nullptr, look, histories_, link));
        // Proves the checks ran; if no modal form was found, the lambda failed before setting it.
        QVERIFY(checked);
    }

    void entryWithTabStaysInThreeColumns() {
        // The name holds a tab, the same character that separates the fields of a stored entry.
        histories_.AddCall("555", "a\tb");
        THistoryForm form(desktop_, HistoryMode::Calls);
        form.FillHistory(histories_.calls);
        QTreeWidgetItem* item = form.HistoryListView->topLevelItem(0);
        QCOMPARE(item->text(1), QString("555"));
        // The tab inside the name is shown as a space, so the name stays in one column.
        QCOMPARE(item->text(2), QString("a b"));
        QVERIFY(item->text(0).startsWith(' '));
        // The tooltip ends with the value and the name on separate lines.
        QVERIFY(item->toolTip(1).endsWith("555\r\na b"));
    }

    void twoClipboardItemsDisableOkAndSaveBothTexts() {
        const std::string first = W("<b>первый</b>\r\nтекст");
        const std::string second = "0123456789012345678901234567890123456789";
        THistoryForm form(desktop_, HistoryMode::Clipboard);
        form.FillClipboard({{EncodeDate(2024, 1, 2), first}, {EncodeDate(2024, 1, 1), second}});
        // Texts longer than 32 characters are cut to 32 and end with three dots: the 40 digits
        // show as their first 32.
        QCOMPARE(form.HistoryListView->topLevelItem(1)->text(1), QString("01234567890123456789012345678901..."));
        // The tooltip escapes the markup instead of rendering it.
        QCOMPARE(form.HistoryListView->topLevelItem(0)->toolTip(1).contains("&lt;b&gt;"), true);
        QTest::keyClick(form.HistoryListView, Qt::Key_A, Qt::ControlModifier);
        QTest::keyRelease(form.HistoryListView, Qt::Key_Control);  // leaves no Ctrl held for later clicks
        // Ctrl+A selected both rows; positions are the rows' places in the list.
        QCOMPARE(form.SelectedPositions(), (std::vector<int>{0, 1}));
        // OK acts on one entry, so it turns off with two selected while saving stays on.
        QVERIFY(!form.OKBtn->isEnabled());
        QVERIFY(!form.OkItem->isEnabled());
        QVERIFY(form.SaveToFileItem->isEnabled());

        const fs::path file = dir_->path() / "clip.txt";
        const SaveDialogSeen seen = SaveThroughTheDialog(form, file);
        QCOMPARE(seen.title, QString("Сохранить в файл..."));
        QCOMPARE(seen.filters, (QStringList{"Текстовые файлы (*.txt)", "Все файлы (*)"}));
        QCOMPARE(seen.mode, QFileDialog::AcceptSave);
        QFile saved(QString::fromStdString(file.string()));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Both texts are written whole, in list order, each ended by CRLF; the first keeps its own
        // inner CRLF.
        QCOMPARE(saved.readAll(), QByteArray("<b>первый</b>\r\nтекст\r\n") + QByteArray::fromStdString(second) + "\r\n");
        // The new file is not readable by group or others.
        QCOMPARE(saved.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());

        // A column click drops a multiple selection.
        form.SortByColumn(1);
        QVERIFY(form.SelectedPositions().empty());
        QVERIFY(!form.SaveToFileItem->isEnabled());
    }

    // Saved into a folder shared with a group: another member's link at the
    // chosen name is not followed onto the user's private file, the user is
    // told why nothing was saved, and a file of the user's that is replaced
    // keeps its mode.
    void clipboardSaveInASharedFolder() {
        if (!kvtest::CanChangeUser()) QSKIP("becoming another user needs root");
        // Sets up a group-shared folder for this user, where another member plants links.
        const kvtest::SharedFolder scene(kvtest::ThisUser());
        const fs::path link = scene.shared / "clip.txt";
        // An empty text means the link was planted.
        QCOMPARE(scene.PlantLink(link), std::string());
        THistoryForm form(desktop_, HistoryMode::Clipboard);
        form.FillClipboard({{EncodeDate(2024, 1, 2), "text"}});
        ScriptedPrompts prompts(form);
        SaveThroughTheDialog(form, link);
        QVERIFY(scene.Kept());
        // The chosen name is still the link; it was not replaced by a regular file.
        QVERIFY(fs::is_symlink(link));
        // Exactly one prompt, an error that names the symbolic link.
        QCOMPARE(int(prompts.asked().size()), 1);
        QCOMPARE(prompts.asked().at(0).kind, PromptKind::Error);
        QVERIFY2(prompts.asked().at(0).text.contains("символическую ссылку"), qPrintable(prompts.asked().at(0).text));

        const fs::path mine = scene.shared / "mine.txt";
        std::ofstream(mine) << "old";
        // 0644 differs from the private mode a newly saved file gets, so the check below shows the
        // mode was kept.
        fs::permissions(mine, fs::perms(0644));
        SaveThroughTheDialog(form, mine);
        // No new prompt: the user's own file in the shared folder is replaced without complaint.
        QCOMPARE(int(prompts.asked().size()), 1);
        QCOMPARE(kvtest::ReadFileBytes(mine), std::string("text\r\n"));
        QCOMPARE(fs::status(mine).permissions(), fs::perms(0644));
    }

    void printsCaptionAndCountIntoAPdf() {
        histories_.AddCall("5551234", "Ivanov");
        histories_.AddCall("5559876", "Petrov");
        THistoryForm form(desktop_, HistoryMode::Calls);
        form.FillHistory(histories_.calls);
        const QString file = QString::fromStdString((dir_->path() / "calls.pdf").string());
        // Replaces the print dialog; returning true goes on to print into the PDF file.
        form.choosePrinter = [&](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            return true;
        };
        form.PrintListItem->trigger();
        QProcess pdftotext;
        // -layout keeps the page text in place; "-" sends it to standard output.
        pdftotext.start("pdftotext", {"-layout", file, "-"});
        QVERIFY(pdftotext.waitForFinished(30000));
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        QVERIFY2(text.contains("История исходящих звонков"), qPrintable(text));
        // Two entries were printed, and the footer counts them.
        QVERIFY(text.contains("Всего записей: 2"));
        QVERIFY(text.contains("5559876"));
        QVERIFY(text.contains("Petrov"));
    }

    void sendsTheListToASpreadsheetOrReportsTheFailure() {
        histories_.AddCall("5551234", "Ivanov");
        // A shell of its own, so its recorded calls and result belong to this case only.
        FakeShellOpen shell;
        THistoryForm form(shell, HistoryMode::Calls);
        form.FillHistory(histories_.calls);
        // Points the cache folder into the temp folder so the failure notice below can be checked
        // for that path.
        qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(dir_->path().string()));
        ScriptedPrompts prompts(form);
        form.SendToExcelItem->trigger();
        // One open request, whose target is the written workbook.
        QCOMPARE(int(shell.calls.size()), 1);
        QVERIFY(prompts.asked().empty());
        QProcess read;
        // Prints every cell of the active sheet with openpyxl, joined by bars.
        read.start("/usr/bin/python3",
                   {"-c", "import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1]).active;"
                          "print('|'.join(str(c.value) for r in ws.iter_rows() for c in r))",
                    shell.calls[0].target});
        QVERIFY(read.waitForFinished(30000));
        const QString cells = QString::fromUtf8(read.readAllStandardOutput());
        QVERIFY2(cells.contains("5551234") && cells.contains("Ivanov"), qPrintable(cells));

        // The shell now reports that nothing opened the workbook.
        shell.result = false;
        form.SendToExcelItem->trigger();
        QCOMPARE(int(prompts.asked().size()), 1);
        // No program took the workbook: a notice tells the user where it is.
        QCOMPARE(prompts.asked()[0].kind, PromptKind::Info);
        QVERIFY2(prompts.asked()[0].text.contains(QString::fromStdString(dir_->path().string())) &&
                     prompts.asked()[0].text.contains(".xlsx"),
                 qPrintable(prompts.asked()[0].text));
        // Later cases use the default cache folder again.
        qunsetenv("XDG_CACHE_HOME");
    }

    void dateColumnSortsByHistoryPosition() {
        // The dates as texts would sort 10.01 before 09.02; the entries'
        // places keep newest first.
        THistoryForm form(desktop_, HistoryMode::Calls);
        // The entries sit at positions 0, 1 and 2 as b, a and c.
        form.FillHistory({"10.01.2024 1:00:00\tb\t", "09.02.2024 1:00:00\ta\t", "10.01.2023 1:00:00\tc\t"});
        // Sorting by value gives a, b, c.
        form.SortByColumn(1);
        QCOMPARE(Column(form.HistoryListView, 1), (QStringList{"a", "b", "c"}));
        form.SortByColumn(0);
        // By date the positions come back: b, a, c.
        QCOMPARE(Column(form.HistoryListView, 1), (QStringList{"b", "a", "c"}));
    }

    void clearingAsksAndNoKeepsListAndWindow() {
        histories_.AddCall("111", "x");
        histories_.AddCall("222", "y");
        // Parent for the prompts, so ScriptedPrompts answers those the history window raises.
        QWidget window;
        ScriptedPrompts prompts(window);
        // The first confirmation is answered No.
        prompts.QueueAnswer(false);
        OnModalForm([&](THistoryForm* form) {
            form->ClearHistoryItem->trigger();
            // After No, the window stays open.
            QVERIFY(form->isVisible());
            form->reject();
        });
        std::string number, name;
        // The rejected window returns false, and both calls are kept.
        QVERIFY(!ShowCallHistory(desktop_, &window, {}, histories_, number, name));
        QCOMPARE(histories_.calls.size(), size_t(2));
        QCOMPARE(prompts.asked().at(0).text, QString("Вы действительно хотите очистить историю исходящих звонков?"));

        prompts.QueueAnswer(true);
        // Answered Yes: clearing empties the history and ends the window without a reject from the
        // test, yet ShowCallHistory still returns false.
        OnModalForm([](THistoryForm* form) { form->ClearHistoryItem->trigger(); });
        QVERIFY(!ShowCallHistory(desktop_, &window, {}, histories_, number, name));
        QVERIFY(histories_.calls.empty());
    }

    void okReturnsTheSelectedEntry() {
        // Added oldest first; row 1 holds the older address, so the list shows newest first.
        histories_.AddMail("old@x.ru", "Old");
        histories_.AddMail("new@x.ru", "New");
        OnModalForm([](THistoryForm* form) {
            form->HistoryListView->setCurrentItem(form->HistoryListView->topLevelItem(1));
            form->OkItem->trigger();
        });
        std::string address, name;
        // OK returns true and fills both outputs from the chosen entry.
        QVERIFY(ShowMailHistory(desktop_, nullptr, {}, histories_, address, name));
        QCOMPARE(address, std::string("old@x.ru"));
        QCOMPARE(name, std::string("Old"));
    }

    void clipboardOkPutsTheFullTextBack() {
        OnModalForm([](THistoryForm* form) {
            // ClearAndSelect makes row 1 the only selection, so OK is enabled.
            form->HistoryListView->setCurrentItem(form->HistoryListView->topLevelItem(1), 0,
                                                  QItemSelectionModel::ClearAndSelect);
            form->OKBtn->click();
        });
        // Row 1 is the second entry; its full text, tab included, goes back to the clipboard.
        const int result = ShowClipboardHistory(desktop_, nullptr, {}, {{1, "first text"}, {2, W("второй\tтекст")}});
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(QApplication::clipboard()->text(), QString("второй\tтекст"));
        OnModalForm([](THistoryForm* form) { form->reject(); });
        // Closing without OK gives Rejected.
        QCOMPARE(ShowClipboardHistory(desktop_, nullptr, {}, {{1, "abcd"}}), int(QDialog::Rejected));
    }
};

// QTEST_MAIN builds the QApplication that the widgets, timers and clipboard need.
QTEST_MAIN(TestHistoryForm)
#include "test_history_form.moc"
