// The delimited-text import window, driven offscreen: the preview, the
// header menu, the additional-field name, the start line and OK.
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include "dialogs/import_text_form.h"
#include "support/cp1251.h"
#include "support/temp_dir.h"
#include "ui/ask.h"
#include "ui/qstr.h"

using namespace kv;
using kvtest::W;

namespace {

// Runs body on the first visible import window found once the event loop runs. If there is none,
// the test fails.
void WhenFormShows(const std::function<void(TImportTextFrm*)>& body) {
    QTimer::singleShot(0, [body] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TImportTextFrm*>(w); form && form->isVisible()) return body(form);
        QFAIL("no import window on screen");
    });
}

QString Header(TImportTextFrm* form, int column) {
    return form->Model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

// Clicks the middle of the section: x is the section's viewport position plus half its width, and
// y is half the header height.
void ClickHeader(TImportTextFrm* form, int column) {
    QHeaderView* header = form->PreviewGrid->horizontalHeader();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    // The click goes to the header's viewport, which is the widget that receives the mouse events.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

// What the progress window was told, in order ("-" for hidden).
struct RecordedProgress : IPreviewProgress {
    // Each Show adds its caption and each Hide adds "-", so the order of calls is kept.
    void Show(const std::string& caption) override { seen << ToQ(caption); }
    void Hide() override { seen << "-"; }
    QStringList seen;
};

}  // namespace

class ImportTextFormTest : public QObject {
    Q_OBJECT
private slots:
    void importsWhatTheColumnsSay() {
        kvtest::TempDir dir;
        const auto file = dir / "people.txt";
        // The file has a header line, a blank line, and a last line with an empty third field.
        kvtest::WriteCp1251File(file, "Имя;Телефон;ICQ\r\nИван;123-45 дом;555\r\n\r\nПётр;777;\r\n");
        TAddressList contacts;
        bool checked = false;
        WhenFormShows([&](TImportTextFrm* form) {
            // Stands in for the name question and answers "ICQ" without opening a dialog.
            form->SetFieldNameAsker([](QWidget*, std::string& name) {
                name = "ICQ";
                return true;
            });
            QTRY_VERIFY(form->PreviewGrid->isVisible());
            // After this choice the test file splits into three fields per line.
            form->DelimiterCombo->setCurrentIndex(1);
            // Four columns: the row-number column plus three value columns.
            QCOMPARE(form->Model()->columnCount(), 4);
            // The file has four lines, but only three are counted, because the blank line is left
            // out.
            QCOMPARE(form->InfoLabel->text(), QString::fromUtf8("Строк: 3, полей: 3 "));
            QCOMPARE(Header(form, 0), QString::fromUtf8("№ "));
            QCOMPARE(Header(form, 1), QString::fromUtf8("Имя"));
            QCOMPARE(Header(form, 2), QString::fromUtf8("<пропустить>"));
            QCOMPARE(form->Model()->data(form->Model()->index(2, 0), Qt::DisplayRole).toString(), QString("4"));

            // Clicking a header opens the menu with that column's current kind checked.
            ClickHeader(form, 2);
            QTRY_VERIFY(form->GridPopupMenu->isVisible());
            QVERIFY(form->IgnoreFieldItem->isChecked());
            // Picking Phone renames the header, and the next menu checks Phone instead of Ignore.
            form->PhoneFieldItem->trigger();
            form->GridPopupMenu->hide();
            QCOMPARE(Header(form, 2), QString::fromUtf8("Телефон"));

            ClickHeader(form, 2);
            QTRY_VERIFY(form->GridPopupMenu->isVisible());
            QVERIFY(form->PhoneFieldItem->isChecked());
            QVERIFY(!form->IgnoreFieldItem->isChecked());
            form->GridPopupMenu->hide();

            // Choosing an additional field asks for its name, and the header then shows it.
            form->ChooseColumnKind(3, TImportColumnKind::AdditionField);
            QCOMPARE(Header(form, 3), QString::fromUtf8("Доп. поле: ICQ"));
            form->StartRowEdit->setValue(2);
            // With a blank as the separator, "123-45 дом" is stored as the number and the text
            // after the blank, joined by a tab.
            form->DescSepEdit->setText(" ");
            checked = true;
            QTest::mouseClick(form->OKBtn, Qt::LeftButton);
        });
        // The return value is the count of imported contacts, two here.
        QCOMPARE(ImportTextFile(nullptr, file, W("Импорт"), contacts), 2);
        QVERIFY(checked);
        QCOMPARE(ToQ(contacts[0]->fio), QString::fromUtf8("Иван"));
        QCOMPARE(ToQ(contacts[0]->phones.at(0)), QString::fromUtf8("123-45\tдом"));
        // The additional field is stored as its name, a tab, then the value.
        QCOMPARE(contacts[0]->additions, StringList{"ICQ\t555"});
        QCOMPARE(ToQ(contacts[1]->fio), QString::fromUtf8("Пётр"));
        // Пётр's phone lands in default_dial, and his empty ICQ field adds nothing.
        QCOMPARE(contacts[1]->default_dial, std::string("777"));
        QVERIFY(contacts[1]->additions.empty());
    }

    // Answering no to the name question keeps the column's earlier kind.
    void cancelledNameKeepsTheColumn() {
        TImportTextFrm form;
        form.SetFileBytes("a\tb\n");
        form.SetFieldNameAsker([](QWidget*, std::string&) { return false; });
        form.show();
        QTRY_VERIFY(form.PreviewGrid->isVisible());
        form.ChooseColumnKind(2, TImportColumnKind::Date);
        form.ChooseColumnKind(2, TImportColumnKind::AdditionField);
        // Columns() has no entry for the number column, so index 1 here is model column 2.
        QCOMPARE(form.Model()->Columns()[1].kind, TImportColumnKind::Date);
    }

    // A file of blank lines gives one warning, a return of 0, and no contacts.
    void fileWithoutDataWarnsAndImportsNothing() {
        kvtest::TempDir dir;
        const auto file = dir / "empty.txt";
        kvtest::WriteCp1251File(file, "  \r\n\r\n");
        QWidget window;
        ScriptedPrompts prompts(window);
        TAddressList contacts;
        QCOMPARE(ImportTextFile(&window, file, "g", contacts), 0);
        QCOMPARE(contacts.Count(), std::size_t{0});
        QCOMPARE(prompts.asked().size(), std::size_t{1});
        QCOMPARE(prompts.asked()[0].text, QString::fromUtf8("Нет данных для импортирования."));
    }

    // Every hundredth line and every tenth column is shown while the preview
    // is built; the window is gone when the grid appears.
    void previewShowsItsProgress() {
        // 250 lines of 25 values each, separated by semicolons.
        std::string bytes;
        for (int i = 0; i < 250; ++i) {
            for (int j = 0; j < 24; ++j) bytes += "v;";
            bytes += "v\r\n";
        }
        RecordedProgress progress;
        TImportTextFrm form;
        form.SetPreviewProgress(&progress);
        form.SetFileBytes(bytes);
        form.DelimiterCombo->setCurrentIndex(1);
        form.show();
        QTRY_VERIFY(form.PreviewGrid->isVisible());
        // ValueColumns leaves out the number column.
        QCOMPARE(form.Model()->ValueColumns(), 25);
        // Lines are reported at 0, 100 and 200 of 250. Columns are reported against 26, which is
        // the 25 values plus the number column. One Hide closes the progress at the end.
        QCOMPARE(progress.seen, (QStringList{"Просмотр файла... ",
                                             "Просмотр файла - строки...\r\n(0 из 250)",
                                             "Просмотр файла - строки...\r\n(100 из 250)",
                                             "Просмотр файла - строки...\r\n(200 из 250)",
                                             "Просмотр файла - колонки...\r\n(0 из 26)",
                                             "Просмотр файла - колонки...\r\n(10 из 26)",
                                             "Просмотр файла - колонки...\r\n(20 из 26)", "-"}));

        // Nothing to show: the progress is gone before the warning.
        RecordedProgress empty;
        TImportTextFrm blank;
        ScriptedPrompts prompts(blank);
        blank.SetPreviewProgress(&empty);
        blank.SetFileBytes("  \r\n");
        blank.show();
        // The form shows its warning from the event loop, so the check waits for it.
        QTRY_COMPARE(prompts.asked().size(), std::size_t{1});
        QCOMPARE(empty.seen.last(), QString("-"));
        // Hide comes once, and it comes last.
        QCOMPARE(empty.seen.count("-"), 1);
    }

    void missingFileRaises() {
        TAddressList contacts;
        bool raised = false;
        try {
            // For a missing file an Exception is thrown instead of a count being returned.
            ImportTextFile(nullptr, "/nonexistent/file.txt", "g", contacts);
        } catch (const Exception&) {
            raised = true;
        }
        QVERIFY(raised);
    }
};

QTEST_MAIN(ImportTextFormTest)
#include "test_import_text_form.moc"
