// The spreadsheet wizard and the list export to the spreadsheet program.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>
#include <sys/stat.h>

#include "dialogs/excel_list_export.h"
#include "dialogs/export_owner.h"
#include "dialogs/input_value_dialog.h"
#include "dialogs/export_wizard.h"
#include "dialogs/export_wizard_choice.h"
#include "platform/shell_open.h"
#include "support/cp1251.h"
#include "support/temp_dir.h"
#include "ui/ask.h"
#include "ui/qstr.h"

using namespace kv;
using kvtest::W;

namespace {

// Goes through setCheckState, which makes the list emit its item-changed signal, so whatever the
// form has connected to that signal runs just as it would on a click.
void Check(QListWidget* list, int row, bool on) { list->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked); }

// Reads only the ItemIsEnabled flag, so a disabled row can still hold a check; the tests look at
// the enabled flag and the check state separately.
bool Enabled(QListWidget* list, int row) { return list->item(row)->flags() & Qt::ItemIsEnabled; }

// Runs a python3 script over a file and returns what it printed.
QString RunPython(const QString& script, const QString& file) {
    // Standard error is added after standard output so that a Python traceback, such as a failed
    // openpyxl import, shows up in the failed comparison instead of an empty string.
    QProcess python;
    python.start("/usr/bin/python3", {"-c", script, file});
    // The result of the wait is not checked; after 30 seconds whatever the script has printed so
    // far is returned.
    python.waitForFinished(30000);
    return QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError());
}

}  // namespace

class ExportWizardTest : public QObject {
    Q_OBJECT
private slots:
    void pagesAndButtonTexts();
    void optionsFollowTheirFields();
    void additionalFieldNames();
    void formRunsThePages();
    void escapeGoesBackAPage();
    void addItemAsksForANewName();
    void listExportOpensAWorkbook();
};

// Works on the choice model alone, with no widgets, starting from an empty list of additional
// field names.
void ExportWizardTest::pagesAndButtonTexts() {
    TExportWizardChoice choice({});
    const struct {
        const char* stage;
        Str page, back, next;
    } pages[] = {
        {"шаг 1 из 3", Str::ExcelWizardPage1, Str::ExcelWizardCancel, Str::ExcelWizardNext},
        {"шаг 2 из 3", Str::ExcelWizardPage2, Str::ExcelWizardBack, Str::ExcelWizardNext},
        {"шаг 3 из 3", Str::ExcelWizardPage3, Str::ExcelWizardBack, Str::ExcelWizardFinish},
    };
    for (const auto& p : pages) {
        QCOMPARE(ToQ(choice.StageText()), QString(p.stage));
        QCOMPARE(choice.PageName(), p.page);
        QCOMPARE(choice.BackText(), p.back);
        QCOMPARE(choice.NextText(), p.next);
        // Three calls to Next are made; the one on the last page reports Finished without moving,
        // which is why the page still reads 2 afterwards.
        choice.Next();
    }
    QCOMPARE(choice.Page(), 2);
    QCOMPARE(choice.Next(), TExportWizardChoice::Step::Finished);
    QCOMPARE(choice.Back(), TExportWizardChoice::Step::Moved);
    QCOMPARE(choice.Back(), TExportWizardChoice::Step::Moved);
    // Two Backs bring the model from page 2 to page 0, and a third Back on page 0 reports
    // Cancelled instead of moving.
    QCOMPARE(choice.Back(), TExportWizardChoice::Step::Cancelled);

    // Fields are numbered from 1 through kExcelFieldCount inclusive. With all of them off, Next
    // answers NoField and stays on page 0, and a single field is enough to pass.
    for (int f = 1; f <= kExcelFieldCount; ++f) choice.SetField(f, false);
    QCOMPARE(choice.Next(), TExportWizardChoice::Step::NoField);
    QCOMPARE(choice.Page(), 0);
    choice.SetField(kExcelRemark, true);
    QCOMPARE(choice.Next(), TExportWizardChoice::Step::Moved);
}

void ExportWizardTest::optionsFollowTheirFields() {
    TExportWizardChoice choice({});
    // The header-row option is usable before any field is chosen. Each option from 1 upward
    // depends only on the one field that ExcelOptionField maps it to.
    QVERIFY(choice.OptionEnabled(kExcelHeaderRow));
    for (int option = 1; option < kExcelOptionCount; ++option) {
        const int field = ExcelOptionField(option);
        QVERIFY(!choice.Field(field));  // list fields are off by default
        QVERIFY(!choice.OptionEnabled(option));
        choice.SetField(field, true);
        QVERIFY(choice.OptionEnabled(option));
        for (int other = 1; other < kExcelOptionCount; ++other)
            if (other != option) QVERIFY(!choice.OptionEnabled(other));
        // Turning the field off again means the next pass starts with every list field off, so
        // only the option under test can be enabled.
        choice.SetField(field, false);
    }
}

void ExportWizardTest::additionalFieldNames() {
    // Names are compared without regard to case, Cyrillic included, and a name made only of spaces
    // is refused.
    TExportWizardChoice choice({W("Должность"), "ICQ"});
    QVERIFY(!choice.CanAddAddition(W("ДОЛЖНОСТЬ")));
    QVERIFY(!choice.CanAddAddition("icq"));
    QVERIFY(!choice.CanAddAddition("  "));
    QVERIFY(choice.AddAddition("Skype"));
    QVERIFY(!choice.AddAddition("skype"));
    // Index 1 is the second given name. The result keeps list order and also holds the added name,
    // which starts out checked, while the first name stays out.
    choice.SetAdditionChecked(1, true);
    const TExcelChoice result = choice.Result();
    QCOMPARE(result.additionFields, (StringList{"ICQ", "Skype"}));
    QCOMPARE(result.fields, DefaultExcelFields());
}

void ExportWizardTest::formRunsThePages() {
    TExportWizardForm form(nullptr, {"ICQ", "Skype"});
    // Prompts raised by the form are recorded in prompts.asked() along with their kind and text.
    ScriptedPrompts prompts(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QString("Мастер экспортирования"));
    QCOMPARE(form.StageNoLabel->text(), QString("шаг 1 из 3"));
    QCOMPARE(form.BackBtn->text(), QString("Отмена"));
    QCOMPARE(form.NextBtn->text(), QString("&Далее >"));
    QCOMPARE(form.AddAFItem->text(), QString("Добавить"));

    // "Все телефоны" opens its description option; closing keeps the check.
    QVERIFY(!Enabled(form.OptionsCheckListBox, kExcelPhoneNotes));
    // Field constants are one greater than their row in the fields list, while option constants
    // are used directly as rows of the options list.
    Check(form.FieldsCheckListBox, kExcelAllPhones - 1, true);
    QVERIFY(Enabled(form.OptionsCheckListBox, kExcelPhoneNotes));
    Check(form.OptionsCheckListBox, kExcelPhoneNotes, false);
    Check(form.FieldsCheckListBox, kExcelAllPhones - 1, false);
    QVERIFY(!Enabled(form.OptionsCheckListBox, kExcelPhoneNotes));
    QCOMPARE(form.OptionsCheckListBox->item(kExcelPhoneNotes)->checkState(), Qt::Unchecked);
    QVERIFY(Enabled(form.OptionsCheckListBox, kExcelHeaderRow));

    // Next with no field: the error, and the page stays.
    for (int row = 0; row < form.FieldsCheckListBox->count(); ++row) Check(form.FieldsCheckListBox, row, false);
    form.NextBtn->click();
    QCOMPARE(int(prompts.asked().size()), 1);
    QCOMPARE(prompts.asked()[0].kind, PromptKind::Error);
    QCOMPARE(prompts.asked()[0].text, QString("Не выделено ни одного поля для экспорта"));
    QCOMPARE(form.Notebook->currentIndex(), 0);

    // Row 0 is the only field checked, and the result below shows it maps to kExcelName.
    Check(form.FieldsCheckListBox, 0, true);
    form.NextBtn->click();
    QCOMPARE(form.Notebook->currentIndex(), 1);
    QCOMPARE(form.BackBtn->text(), QString("< &Назад"));
    // Row 1 is the second name given to the form, and it is the only additional field that ends up
    // in the result.
    Check(form.AdditionFieldsListBox, 1, true);
    form.NextBtn->click();
    QCOMPARE(form.NextBtn->text(), QString("Готово"));
    Check(form.OptionsCheckListBox, kExcelHeaderRow, false);
    // On the last page the Next button reads Finished, and clicking it accepts the dialog.
    form.NextBtn->click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    const TExcelChoice result = form.Choice().Result();
    QCOMPARE(result.fields, TExcelFields().set(kExcelName));
    QCOMPARE(result.additionFields, StringList{"Skype"});
    QVERIFY(!result.options[kExcelHeaderRow]);
    QVERIFY(!result.options[kExcelPhoneNotes]);

    TExportWizardForm cancelled(nullptr, {});
    cancelled.show();
    // On the first page the Back button is the Cancel button, so clicking it rejects the form.
    cancelled.BackBtn->click();
    QCOMPARE(cancelled.result(), int(QDialog::Rejected));
}

void ExportWizardTest::escapeGoesBackAPage() {
    TExportWizardForm form(nullptr, {"ICQ"});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.NextBtn->click();
    form.NextBtn->click();
    QCOMPARE(form.Notebook->currentIndex(), 2);
    for (int page : {1, 0}) {
        // Escape sent to the current page goes back one page while the form stays visible. On the
        // first page it closes the form with Rejected.
        QTest::keyClick(form.Notebook->currentWidget(), Qt::Key_Escape);
        QVERIFY(form.isVisible());
        QCOMPARE(form.Notebook->currentIndex(), page);
    }
    QTest::keyClick(form.Notebook->currentWidget(), Qt::Key_Escape);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));
}

void ExportWizardTest::addItemAsksForANewName() {
    TExportWizardForm form(nullptr, {W("Должность"), "ICQ"});
    form.show();
    QVERIFY(form.AddAFItem->isEnabled());
    // Answers the name input: what OK allows for each text, then the text.
    std::vector<std::pair<QString, bool>> okFor;
    // The timer is armed before trigger(). The name input is modal, so trigger() waits inside its
    // event loop, and the zero-delay callback runs there and finds the input as the active modal
    // widget.
    const auto answer = [&okFor](const QString& typed, bool confirm) {
        QTimer::singleShot(0, [&okFor, typed, confirm] {
            auto* input = qobject_cast<TAddEditAdditionFieldsDialog*>(QApplication::activeModalWidget());
            QVERIFY(input);
            // The first entry holds the window title. The next three hold, for each trial text,
            // whether OK is enabled.
            okFor.push_back({input->windowTitle(), false});
            for (const char* text : {"должность", "icq", " Skype "}) {
                input->ValueEdit->setText(QString::fromUtf8(text));
                okFor.push_back({QString::fromUtf8(text), input->OKBtn->isEnabled()});
            }
            input->ValueEdit->setText(typed);
            if (confirm) input->OKBtn->click();
            else input->CancelBtn->click();
        });
    };
    answer("Skype", false);
    form.AddAFItem->trigger();
    QCOMPARE(form.AdditionFieldsListBox->count(), 2);
    QCOMPARE(okFor[0].first, QString("Новое поле для экспорта"));
    // The first two trial texts repeat existing names in another case and are refused. The spaced
    // text is allowed because that name is not in the list yet.
    QVERIFY(!okFor[1].second && !okFor[2].second && okFor[3].second);

    answer(" Skype ", true);
    form.AddAFItem->trigger();
    QCOMPARE(form.AdditionFieldsListBox->count(), 3);
    // The confirmed text is stored trimmed, is added at the end after the two given names, and
    // starts out checked.
    QCOMPARE(form.AdditionFieldsListBox->item(2)->text(), QString("Skype"));
    QCOMPARE(form.AdditionFieldsListBox->item(2)->checkState(), Qt::Checked);
    // The new name is refused next time in any case.
    okFor.clear();
    answer("SKYPE", false);
    form.AddAFItem->trigger();
    // Entry 3 is the spaced trial text, which is now refused as a duplicate of the added name.
    QVERIFY(!okFor[3].second);
    // Three Next clicks go through all the pages and finish. The two given names were never
    // checked, so only the added one is exported.
    for (int i = 0; i < 3; ++i) form.NextBtn->click();
    QCOMPARE(form.Choice().Result().additionFields, StringList{"Skype"});
}

void ExportWizardTest::listExportOpensAWorkbook() {
    kvtest::TempDir cache;
    // Pointing the cache directory at a temporary folder makes the workbooks land inside it, and
    // it is unset again at the end so later tests see the default.
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(cache.path().string()));
    FakeShellOpen shell;
    QStandardItemModel model(3, 2);
    model.setHorizontalHeaderLabels({"Имя", "Телефон"});
    const char* cells[3][2] = {{"Анна", "8 916 000"}, {"Борис", "+7 495"}, {"Вера", "=1+1"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) model.setItem(r, c, new QStandardItem(QString::fromUtf8(cells[r][c])));
    QItemSelectionModel selection(&model);
    // Only the second row is selected, so the second export below writes the header and that row
    // alone.
    selection.select(model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    QVERIFY(ExportListViewToExcel(shell, model, "Результаты поиска", false));
    QVERIFY(ExportListViewToExcel(shell, model, "Выбранные", true, &selection));
    QCOMPARE(int(shell.calls.size()), 2);
    QCOMPARE(shell.calls[0].kind, FakeShellOpen::Call::File);
    const QString first = shell.calls[0].target;
    QVERIFY2(first.startsWith(QString::fromStdString((cache.path() / "kvarnel" / "excel").string())), qPrintable(first));
    struct stat st {};
    QCOMPARE(::stat(first.toUtf8().constData(), &st), 0);
    // Only the owner's read and write bits are set on the workbook.
    QCOMPARE(int(st.st_mode & 0777), 0600);

    const QString script = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(ws.title, ws.freeze_panes, ws['A1'].font.b, ws['A2'].font.b, list(ws.iter_rows(values_only=True)))
)";
    // The sheet takes the caption as its title and freezes panes at A2. The header is bold and the
    // data is not. Each data cell comes back with a leading space, so the value starting with an
    // equals sign is read as text.
    QCOMPARE(RunPython(script, first),
             QString("Результаты поиска A2 True False [('Имя', 'Телефон'), ('Анна', ' 8 916 000'), "
                     "('Борис', ' +7 495'), ('Вера', ' =1+1')]\n"));
    QCOMPARE(RunPython(script, shell.calls[1].target),
             QString("Выбранные A2 True False [('Имя', 'Телефон'), ('Борис', ' +7 495')]\n"));

    // With the open reported as failed, the export returns false.
    shell.result = false;
    QVERIFY(!ExportListViewToExcel(shell, model, "x", false));
    qunsetenv("XDG_CACHE_HOME");
}

QTEST_MAIN(ExportWizardTest)
#include "test_export_wizard.moc"
