// The search window: what a query finds in each mode, the row texts and
// widths, the count texts, Enter during the pause, the column sort kept
// across openings, the history at close, a bad expression, the mail
// recipients with their choice, OK only on one row, and printing.
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include "core/mail_message.h"
#include "core/records.h"
#include "core/reminder.h"
#include "core/search_matcher.h"
#include "dialogs/filter_dialog.h"
#include "dialogs/select_strings_dialog.h"
#include "platform/shell_open.h"
#include "support/cp1251.h"
#include "support/record_data.h"
#include "support/temp_dir.h"
#include "support/when_modal.h"
#include "ui/ask.h"
#include "ui/qstr.h"

using namespace kv;
using kvtest::U;
using kvtest::W;
using kvtest::WhenModal;

namespace {

// Three contacts, two memos, two tasks; "alpha" and "beta" spread so that
// both terms together find one record of each kind.
struct Data : kvtest::RecordData {
    // Pointers to the first two contacts, kept so that tests can change their names and addresses
    // after the data is built.
    TAddressRecord* ivanov;
    TAddressRecord* bob;

    Data() {
        ivanov = Contact(W("Иванов, Пётр"), W("Работа"));
        // Two of the three addresses carry a label after a tab, and the recipient strings built
        // later keep only the address part.
        ivanov->emails = {"petr@work.example\t" + W("рабочий"), "petr@home.example", "p@x.example\tx"};
        ivanov->comment = "alpha beta";
        bob = Contact("Bob Smith", "Home");
        bob->comment = "alpha";
        // The third contact has no address and sits in a nested group. The mail tests use it as
        // the contact that yields no recipient.
        Contact(W("Борис"), W("Работа\\Отдел"));
        TMemosRecord* m1 = Memo("Notes");
        m1->name = "alpha beta memo";
        TMemosRecord* m2 = Memo("Notes");
        m2->name = "beta only";
        Task("T")->actiontext = "alpha beta call";
        Task("T")->actiontext = "zeta";
    }
    // The lists are given in the order contacts, memos, tasks, and the all-data results below
    // follow that same order.
    FilterLists Lists() { return {&contacts, &memos, &tasks}; }
};

struct Fixture {
    Data d;
    StringList history;
    FilterSortState sort;  // kept from one window to the next, as the program does
    FakeShellOpen desktop;

    // The context points at the fixture's own history, sort state and desktop, so each dialog
    // reads and changes them in place and the next dialog built from the same fixture sees what
    // the last one left behind.
    FilterDialogContext Context(bool useMapi = false, bool nicks = false) {
        FilterDialogContext c;
        c.lists = d.Lists();
        c.history = &history;
        c.sortState = &sort;
        c.useMapi = useMapi;
        c.showNickNameInMailTo = nicks;
        c.desktop = &desktop;
        return c;
    }
};

// Returns the display texts in current row order, which is how the sort tests read the order.
QStringList Column(const FilterResultModel& m, int column) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) out << m.data(m.index(r, column), Qt::DisplayRole).toString();
    return out;
}

// Shows the dialog and waits for the search that opening starts.
void ShowAndWaitFirstSearch(TFilterDialog& dlg) {
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The search started on opening runs only when the pause timer fires, so the test polls until
    // that timer has stopped.
    QTRY_VERIFY(!dlg.WaitSilentTimer->isActive());
}

// Types a query and presses Enter, which searches at once.
void Query(TFilterDialog& dlg, const QString& text) {
    // Selecting all first makes the typed text replace the previous query instead of being
    // appended to it.
    dlg.SearchText->lineEdit()->selectAll();
    QTest::keyClicks(dlg.SearchText->lineEdit(), text);
    // Typing alone only arms the pause timer. Enter is what starts the search.
    QVERIFY(dlg.WaitSilentTimer->isActive());
    QTest::keyClick(dlg.SearchText->lineEdit(), Qt::Key_Return);
}

void SelectRows(TFilterDialog& dlg, std::initializer_list<int> rows) {
    auto* sel = dlg.SearchResultListView->selectionModel();
    sel->clearSelection();
    // Rows are model rows, so after a sort they are counted in the displayed order.
    for (int r : rows)
        sel->select(dlg.Model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

}  // namespace

class TestFilterDialog : public QObject {
    Q_OBJECT

private slots:
    void searchFindsEachModesRecordsInListOrder() {
        Data d;
        struct Case {
            int mode;
            std::string query;
            std::vector<const TAbstractRecord*> found;
        };
        const Case cases[] = {
            {fmContacts, "", {d.contacts[0], d.contacts[1], d.contacts[2]}},
            {fmMemos, "", {d.memos[0], d.memos[1]}},
            {fmTasks, "", {d.tasks[0], d.tasks[1]}},
            {fmAllData,
             "",
             {d.contacts[0], d.contacts[1], d.contacts[2], d.memos[0], d.memos[1], d.tasks[0], d.tasks[1]}},
            {fmContacts, "alpha", {d.contacts[0], d.contacts[1]}},
            {fmContacts, "alpha&beta", {d.contacts[0]}},
            {fmAllData, "alpha & beta", {d.contacts[0], d.memos[0], d.tasks[0]}},
            {fmMemos, "BETA", {d.memos[0], d.memos[1]}},
            {fmTasks, "nothing", {}},
        };
        for (const Case& c : cases) {
            std::vector<const TAbstractRecord*> got;
            // The search is called directly, with no dialog, and the matcher passed is
            // SubstringMatch.
            for (const FoundRecord& r : SearchFilterRecords(c.mode, d.Lists(), c.query, true, &SubstringMatch))
                got.push_back(r.record);
            // A failure message names the mode and the query.
            QVERIFY2(got == c.found, (std::to_string(c.mode) + " '" + c.query + "'").c_str());
        }
    }

    void rowTextsAndColumnWidths() {
        Data d;
        const FoundRecord contact{d.ivanov, FoundKind::Contact};
        const FoundRecord memo{d.memos[0], FoundKind::Memo};
        const FoundRecord task{d.tasks[0], FoundKind::Task};
        QCOMPARE(U(FilterCellText(fmContacts, contact, 0)), QString("Иванов, Пётр").toStdString());
        QCOMPARE(U(FilterCellText(fmContacts, contact, 1)), QString("Работа").toStdString());
        // Contacts have two columns, so asking for column 2 gives an empty string instead of
        // failing.
        QCOMPARE(FilterCellText(fmContacts, contact, 2), std::string());  // past the row's end
        QCOMPARE(FilterCellText(fmMemos, memo, 0), std::string("alpha beta memo"));
        QCOMPARE(FilterCellText(fmTasks, task, 0), d.tasks[0]->RecurrenceShortText());
        QCOMPARE(FilterCellText(fmTasks, task, 1), d.tasks[0]->ActionDescription());
        QCOMPARE(FilterCellText(fmTasks, task, 2), std::string("T"));
        // In all-data mode a task shows its action in column 0, and column 2 names the record's
        // kind.
        QCOMPARE(FilterCellText(fmAllData, task, 0), d.tasks[0]->ActionDescription());
        QCOMPARE(U(FilterCellText(fmAllData, contact, 2)), std::string("Контакт"));
        QCOMPARE(U(FilterCellText(fmAllData, memo, 2)), std::string("Заметка"));
        QCOMPARE(U(FilterCellText(fmAllData, task, 2)), std::string("Задание"));

        // Widths are rounded down, so the columns add up to less than the total. For example, 66 +
        // 33 = 99 of 100 for contacts, and 33 + 48 + 16 = 97 for all data, which is about a third,
        // a half and a sixth.
        QCOMPARE(FilterColumnWidths(fmContacts, 100), (std::vector<int>{66, 33}));
        QCOMPARE(FilterColumnWidths(fmMemos, 600), (std::vector<int>{400, 200}));
        QCOMPARE(FilterColumnWidths(fmTasks, 100), (std::vector<int>{33, 33, 33}));
        QCOMPARE(FilterColumnWidths(fmAllData, 100), (std::vector<int>{33, 48, 16}));
    }

    void historyKeepsSixtyFivePositions() {
        StringList seventy;
        for (int i = 0; i < 70; ++i) seventy.push_back("q" + std::to_string(i));
        // The 70 old entries plus the new query are cut to 65: the new query, then q0 through q63.
        const StringList kept = UpdateFilterHistory(seventy, "new");
        QCOMPARE(kept.size(), size_t(65));
        QCOMPARE(kept.front(), std::string("new"));
        QCOMPARE(kept.back(), std::string("q63"));

        // Blanks and repeats in another case go; a blank query is not kept.
        const StringList items = {"abc", " ", "ABC", "", W("иван"), W("ИВАН"), "x"};
        // "ABC" goes as a repeat of "abc", which the new "Abc" replaces at the front. The
        // upper-case Cyrillic entry goes as a repeat of the lower-case one, and both blanks are
        // dropped.
        QCOMPARE(UpdateFilterHistory(items, "Abc"), (StringList{"Abc", W("иван"), "x"}));
        // A blank query is not added, but the list is still cleaned of blanks and repeats.
        QCOMPARE(UpdateFilterHistory(items, "  "), (StringList{"abc", W("иван"), "x"}));
        // The query is kept as typed.
        QCOMPARE(UpdateFilterHistory({}, " a ").front(), std::string(" a "));
    }

    void emptyQueryListsEveryRecordOfTheMode() {
        const struct {
            int mode;
            int rows;
            const char* caption;
        } cases[] = {{fmContacts, 3, "Фильтр (Контакты)"},
                     {fmMemos, 2, "Фильтр (Заметки)"},
                     {fmTasks, 2, "Фильтр (Задания)"},
                     {fmAllData, 7, "Глобальный фильтр (все данные)"}};
        for (const auto& c : cases) {
            Fixture f;
            TFilterDialog dlg(f.Context());
            dlg.Mode = c.mode;
            ShowAndWaitFirstSearch(dlg);
            QCOMPARE(dlg.Model()->rowCount(), c.rows);
            QCOMPARE(dlg.windowTitle(), QString(c.caption));
            QCOMPARE(dlg.CountLabel->text(), QString("Всего записей: %1").arg(c.rows));
            // The comparison assumes the contact and memo modes compare at or below fmMemos and
            // the task and all-data modes above it.
            QCOMPARE(dlg.Model()->columnCount(), c.mode <= fmMemos ? 2 : 3);
            // The first row is selected, so OK can go to it.
            QVERIFY(dlg.SelectedRecord() == dlg.Model()->Record(0));
            QVERIFY(dlg.OkBtn->isEnabled());
        }
    }

    void enterDuringThePauseSearchesAtOnce() {
        Fixture f;
        TFilterDialog dlg(f.Context());
        dlg.Mode = fmAllData;
        ShowAndWaitFirstSearch(dlg);
        // Focus moves only within the active window.
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        Query(dlg, "alpha&beta");
        QVERIFY(!dlg.WaitSilentTimer->isActive());
        QCOMPARE(dlg.Model()->rowCount(), 3);
        QCOMPARE(dlg.CountLabel->text(), QString("Найдено записей: 3"));
        // After Enter, focus moves to the results list.
        QCOMPARE(QApplication::focusWidget(), dlg.SearchResultListView);
        // Typing alone waits for the pause.
        QTest::keyClicks(dlg.SearchText->lineEdit(), "zzz");
        QCOMPARE(dlg.Model()->rowCount(), 3);
        QTRY_COMPARE(dlg.Model()->rowCount(), 0);
    }

    void sortingReversesAndSurvivesAnotherOpening() {
        Fixture f;
        {
            TFilterDialog dlg(f.Context());
            dlg.Mode = fmContacts;
            ShowAndWaitFirstSearch(dlg);
            // List order until a header is clicked.
            QCOMPARE(Column(*dlg.Model(), 0), QStringList({"Иванов, Пётр", "Bob Smith", "Борис"}));
            // Emitting the signal stands in for a header click. The first click on a column sorts
            // it ascending, and a second click on the same column reverses it.
            dlg.SearchResultListView->header()->sectionClicked(0);
            QCOMPARE(Column(*dlg.Model(), 0), QStringList({"Bob Smith", "Борис", "Иванов, Пётр"}));
            dlg.SearchResultListView->header()->sectionClicked(0);
            QCOMPARE(Column(*dlg.Model(), 0), QStringList({"Иванов, Пётр", "Борис", "Bob Smith"}));
            // Another column starts ascending.
            dlg.SearchResultListView->header()->sectionClicked(1);
            QCOMPARE(Column(*dlg.Model(), 1), QStringList({"Home", "Работа", "Работа\\Отдел"}));
        }
        {
            // The next opening searches in the kept order.
            TFilterDialog dlg(f.Context());
            dlg.Mode = fmContacts;
            ShowAndWaitFirstSearch(dlg);
            // The sort column and direction kept in the fixture are applied to the search that the
            // new dialog runs on opening.
            QCOMPARE(Column(*dlg.Model(), 1), QStringList({"Home", "Работа", "Работа\\Отдел"}));
        }
        {
            TFilterDialog dlg(f.Context());
            dlg.Mode = fmTasks;
            ShowAndWaitFirstSearch(dlg);
            dlg.SearchResultListView->header()->sectionClicked(2);
            // The clicked column is written to the shared sort state right away.
            QCOMPARE(f.sort.column, 2);
        }
        // Contacts have no third column: the results stay in list order.
        TFilterDialog dlg(f.Context());
        dlg.Mode = fmContacts;
        ShowAndWaitFirstSearch(dlg);
        QCOMPARE(Column(*dlg.Model(), 0), QStringList({"Иванов, Пётр", "Bob Smith", "Борис"}));
        // The kept column does not exist for contacts, so no sort is applied and no indicator is
        // shown.
        QVERIFY(!dlg.SearchResultListView->header()->isSortIndicatorShown());
    }

    void closingKeepsTheQueryFirstInTheHistory() {
        Fixture f;
        for (int i = 0; i < 70; ++i) f.history.push_back("q" + std::to_string(i));
        {
            TFilterDialog dlg(f.Context());
            // All 70 entries are shown on opening. The history is trimmed only when the dialog
            // closes.
            QCOMPARE(dlg.SearchText->count(), 70);
            QCOMPARE(dlg.SearchText->currentText(), QString());
            dlg.SearchText->setEditText("Bob");
        }
        // Destroying the dialog at the end of the scope stores the edited query first and trims
        // the list to 65.
        QCOMPARE(f.history.size(), size_t(65));
        QCOMPARE(f.history.front(), std::string("Bob"));
        QCOMPARE(f.history[1], std::string("q0"));
    }

    void badExpressionFindsNothingAndTheNextQueryWorks() {
        Fixture f;
        FilterDialogContext context = f.Context();
        context.regExpSearch = true;
        TFilterDialog dlg(context);
        ScriptedPrompts prompts(dlg);
        dlg.Mode = fmContacts;
        ShowAndWaitFirstSearch(dlg);
        // The unbalanced parenthesis is not a valid expression: it raises one error prompt and
        // leaves no rows.
        Query(dlg, "(al");
        QCOMPARE(dlg.Model()->rowCount(), 0);
        QCOMPARE(prompts.asked().size(), size_t(1));
        QCOMPARE(prompts.asked()[0].kind, PromptKind::Error);
        // The anchored pattern matches regardless of case, and no new prompt appears.
        Query(dlg, "^BOB");
        QCOMPARE(dlg.Model()->rowCount(), 1);
        QCOMPARE(prompts.asked().size(), size_t(1));
    }

    void mailRecipientsOfThreeAddressesAreChosenInTheList() {
        Fixture f;
        // The two flags passed are useMapi and showNickNameInMailTo.
        TFilterDialog dlg(f.Context(true, true));
        dlg.Mode = fmContacts;
        ShowAndWaitFirstSearch(dlg);
        QCOMPARE(dlg.SearchResultListView->selectionMode(), QAbstractItemView::ExtendedSelection);
        SelectRows(dlg, {0});
        // No way to send mail yet: the command is there, disabled.
        QVERIFY(dlg.CreateMailListItem->isVisible());
        QVERIFY(!dlg.CreateMailListItem->isEnabled());

        QStringList shown;
        int checked = 0;
        // The zero-delay callback runs inside the modal choice that CollectMailRecipients opens.
        // It records every entry and how many are checked, then unchecks the second entry before
        // confirming.
        QTimer::singleShot(0, [&] {
            auto* choice = qobject_cast<TSelectMultipleStringsDialog*>(QApplication::activeModalWidget());
            QVERIFY(choice);
            QCOMPARE(choice->windowTitle(), QString("Создать сообщение для..."));
            for (int i = 0; i < choice->ValuesList->count(); ++i) {
                shown << choice->ValuesList->item(i)->text();
                if (choice->ValuesList->item(i)->checkState() == Qt::Checked) ++checked;
            }
            choice->ValuesList->item(1)->setCheckState(Qt::Unchecked);
            choice->OKBtn->click();
        });
        StringList recipients;
        QVERIFY(dlg.CollectMailRecipients(recipients));
        // Each address becomes the name in quotes followed by the address in angle brackets, with
        // any tab label dropped. All three entries start out checked, and unchecking one leaves
        // two recipients.
        QCOMPARE(shown, QStringList({"\"Иванов, Пётр\" <petr@work.example>", "\"Иванов, Пётр\" <petr@home.example>",
                                     "\"Иванов, Пётр\" <p@x.example>"}));
        QCOMPARE(checked, 3);
        QCOMPARE(recipients.size(), size_t(2));

        // One address needs no choice; a contact without any gives none.
        f.d.bob->emails = {"bob@example.org"};
        SelectRows(dlg, {1});
        QVERIFY(dlg.CollectMailRecipients(recipients));
        // With a single address no choice is opened, and this name without a comma comes out
        // without quotes.
        QCOMPARE(recipients, StringList{"Bob Smith <bob@example.org>"});
        SelectRows(dlg, {2});
        // The third row's contact has no address, so nothing is collected and the call returns
        // false.
        QVERIFY(!dlg.CollectMailRecipients(recipients));
    }

    // Names with quotes and apostrophes are written as the main window's
    // mail command writes them, so the mail client is given every one.
    void mailRecipientsWithQuotedNamesAreAcceptable() {
        Fixture f;
        f.d.ivanov->fio = "\"Horns & Hoofs\" Ltd";
        f.d.ivanov->emails = {"horns@example.org"};
        f.d.bob->fio = "O'Brien, Luca";
        f.d.bob->emails = {"luca@example.org\twork"};
        TFilterDialog dlg(f.Context(true, true));
        dlg.Mode = fmContacts;
        ShowAndWaitFirstSearch(dlg);
        SelectRows(dlg, {0, 1});
        WhenModal<TSelectMultipleStringsDialog>([](TSelectMultipleStringsDialog* choice) { choice->OKBtn->click(); });
        StringList recipients;
        QVERIFY(dlg.CollectMailRecipients(recipients));
        // Double quotes in the first name are removed and the apostrophe in the second becomes a
        // typographic one; only the name with a comma comes out quoted.
        QCOMPARE(recipients, (StringList{"Horns & Hoofs Ltd <horns@example.org>",
                                         W("\"O’Brien, Luca\" <luca@example.org>")}));
        for (const std::string& r : recipients) QVERIFY2(AcceptableMailRecipient(r), r.c_str());
    }

    void okGoesOnlyWithOneRowSelected() {
        Fixture f;
        TFilterDialog dlg(f.Context(true));
        dlg.Mode = fmContacts;
        ShowAndWaitFirstSearch(dlg);
        SelectRows(dlg, {0, 1});
        // With two rows selected, OK is disabled, Enter in the list does nothing, and the go-to
        // command is disabled too.
        QVERIFY(!dlg.OkBtn->isEnabled());
        QTest::keyClick(dlg.SearchResultListView, Qt::Key_Return);
        QVERIFY(dlg.isVisible());
        QVERIFY(!dlg.GotoSelectedItem->isEnabled());
        SelectRows(dlg, {1});
        QTest::keyClick(dlg.SearchResultListView, Qt::Key_Return);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // Row 1 is the second contact because this fresh fixture has no kept sort, so rows are
        // still in list order.
        QVERIFY(dlg.SelectedRecord() == f.d.bob);
    }

    void viewCallsTheBrowserWithTheSelectedRecord() {
        Fixture f;
        TFilterDialog dlg(f.Context());
        dlg.Mode = fmMemos;
        ShowAndWaitFirstSearch(dlg);
        QVERIFY(!dlg.ViewSelectedItem->isEnabled());  // nothing to browse with yet
        TAbstractRecord* browsed = nullptr;
        dlg.OnBrowseRecFunc = [&](TFilterDialog&, TAbstractRecord& r) { browsed = &r; };
        // Setting the callback does not refresh the command by itself; UpdateControls is what
        // enables it.
        dlg.UpdateControls();
        QVERIFY(dlg.ViewSelectedItem->isEnabled());
        dlg.ViewSelectedItem->trigger();
        // The first memo is passed because opening selects the first row.
        QVERIFY(browsed == f.d.memos[0]);
    }

    void sendsTheResultsToTheSpreadsheet() {
        kvtest::TempDir cache;
        qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(cache.path().string()));
        Fixture f;
        // The dialog is given the fixture's fake desktop, so its open calls are recorded there.
        FakeShellOpen& shell = f.desktop;
        TFilterDialog dlg(f.Context());
        ScriptedPrompts prompts(dlg);
        dlg.Mode = fmAllData;
        ShowAndWaitFirstSearch(dlg);
        Query(dlg, "alpha&beta");
        dlg.SendSearchResultItem->trigger();
        QCOMPARE(int(shell.calls.size()), 1);
        QProcess python;
        python.start("/usr/bin/python3",
                     {"-c",
                      "import sys, openpyxl\n"
                      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                      "print([r[1:] for r in ws.iter_rows(values_only=True)])",
                      shell.calls[0].target});
        QVERIFY(python.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()),
                 QString("[('Группа', 'Тип'), ('Работа', 'Контакт'), ('Notes', 'Заметка'), ('T', 'Задание')]\n"));
        QVERIFY(prompts.asked().empty());

        // With the open reported as failed, an information prompt names the saved workbook's path
        // and ends with it.
        shell.result = false;
        dlg.SendSearchResultItem->trigger();
        QCOMPARE(prompts.asked().size(), size_t(1));
        // No program took the workbook: a notice says where it is.
        QCOMPARE(prompts.asked()[0].kind, PromptKind::Info);
        QVERIFY2(prompts.asked()[0].text.contains("Книга сохранена в файле:") &&
                     prompts.asked()[0].text.endsWith(shell.calls.back().target),
                 qPrintable(prompts.asked()[0].text));
        qunsetenv("XDG_CACHE_HOME");
    }

    void hintsShowAsPlainText() {
        Fixture f;
        f.d.bob->fio = "<b>Bob</b>";
        FilterResultModel model;
        model.SetMode(fmContacts);
        model.SetRows({{f.d.bob, FoundKind::Contact}});
        const QString tip = model.data(model.index(0, 1), Qt::ToolTipRole).toString();
        // The tooltip escapes the markup in the name, so it shows as literal text instead of being
        // rendered.
        QVERIFY(tip.contains("&lt;b&gt;Bob"));
        QVERIFY(!tip.contains("<b>Bob"));
    }

    void printsTheResultsWithTheQueryInTheTitle() {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()) QSKIP("pdftotext is not installed");
        kvtest::TempDir dir;
        const QString pdf = QString::fromStdString((dir / "results.pdf").string());
        Fixture f;
        FilterDialogContext context = f.Context();
        // The callback takes the place of the printer choice: it sends output to a PDF file and
        // returns true so printing goes ahead.
        context.choosePrinter = [&](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        TFilterDialog dlg(context);
        dlg.Mode = fmContacts;
        ShowAndWaitFirstSearch(dlg);
        Query(dlg, "alpha");
        QVERIFY(dlg.PrintSearchResultItem->isEnabled());
        dlg.PrintSearchResultItem->trigger();
        QProcess text;
        text.start("pdftotext", {pdf, "-"});
        QVERIFY(text.waitForFinished());
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(printed.contains("Результаты поиска: \"alpha\""), qPrintable(printed));
        QVERIFY(printed.contains("Всего записей: 2"));
        QVERIFY(printed.contains("Bob Smith"));
        // The third contact does not match the query, so it must not appear in the printout.
        QVERIFY(!printed.contains("Борис"));
    }
};

QTEST_MAIN(TestFilterDialog)
#include "test_filter_dialog.moc"
