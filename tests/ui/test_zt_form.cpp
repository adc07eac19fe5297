/*
 * Checks the window bases used through CreateForm: how the "Font" entry under "Global Settings" is
 * read, applied and written back, when ApplyLanguage runs, and how open windows are counted.
 * Before each test, init clears the ini pool and points the ini folder at a new temporary
 * directory, so every test starts with no settings file. StoredFont and Store read and write that
 * file directly, next to the form's own reads and writes.
 */
#include "ui/zt_form.h"

#include <QLabel>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

#include "core/settings_pool.h"
#include "kv_strings.h"
#include "support/cp1251.h"
#include "support/temp_dir.h"
#include "ui/qstr.h"

using namespace kv;

namespace {

// A window as the program's windows are written: controls made in the
// constructor, texts only in ApplyLanguage.
template <class Base>
class CountingForm : public Base {
public:
    // The label gets its text only in ApplyLanguage, so the label's text and the applied count
    // show whether ApplyLanguage has run and how often.
    explicit CountingForm(QWidget* parent = nullptr) : Base(parent) {
        label = new QLabel(this);
    }
    void ApplyLanguage() override {
        ++applied;
        label->setText(ToQ(LoadStr(Str::AppTitle)));
    }
    QLabel* label;
    int applied = 0;
};

// Q_OBJECT gives the class its own meta-object, which the className check in
// windowsAreCountedAndKeepTheirQtIdentity relies on.
class TestDialog : public CountingForm<TZTDialog> {
    Q_OBJECT
public:
    using CountingForm::CountingForm;
};

class TestMainWindow : public CountingForm<TZTMainWindow> {
    Q_OBJECT
public:
    using CountingForm::CountingForm;
};

}  // namespace

class TestZtForm : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<kvtest::TempDir> dir_;

    std::string StoredFont() {
        FlushIniFiles();
        TMemIniFile ini(GetIniFileName());
        return ini.ReadString("Global Settings", "Font", "<none>");
    }
    // Written straight to disk before the form is made, so the form finds this value when it reads
    // its settings.
    void Store(const char* font) {
        TMemIniFile ini(GetIniFileName());
        ini.WriteString("Global Settings", "Font", kvtest::W(font));
        ini.UpdateFile();
    }

private slots:
    // The pool is cleared before the folder changes, so no ini data from an earlier test carries
    // over.
    void init() {
        IniPool().Clear();
        dir_ = std::make_unique<kvtest::TempDir>();
        SetIniFolder(dir_->path());
    }
    // The pool is cleared before the temporary directory is removed.
    void cleanup() {
        IniPool().Clear();
        dir_.reset();
    }

    void emptySettingsGetTheDefaultFontWrittenBack() {
        QVERIFY(!std::filesystem::exists(GetIniFileName()));
        std::unique_ptr<TestDialog> form(CreateForm<TestDialog>());
        const QFont hint = QToolTip::font();
        // The written-back entry is expected to be the tooltip font with charset 204 as its last
        // field; the endsWith check confirms that field.
        FontSpec expected = FontSpecFromQFont(hint, 204);
        QCOMPARE(StoredFont(), FontToString(expected));
        QVERIFY(QString::fromStdString(StoredFont()).endsWith(",204"));
        QCOMPARE(form->font().family(), hint.family());
        QCOMPARE(form->font().pointSize(), hint.pointSize());
        QCOMPARE(form->palette().color(QPalette::WindowText),
                 form->palette().color(QPalette::ButtonText));
    }

    void storedFontIsUsedAndKept() {
        Store("DejaVu Serif,14,BI,204");
        std::unique_ptr<TestMainWindow> form(CreateForm<TestMainWindow>());
        const QFont f = form->font();
        QCOMPARE(f.family(), QString("DejaVu Serif"));
        QCOMPARE(f.pointSize(), 14);
        QVERIFY(f.bold());
        QVERIFY(f.italic());
        QVERIFY(!f.underline());
        QCOMPARE(StoredFont(), std::string("DejaVu Serif,14,BI,204"));
    }

    // In each row the form must still open, take the listed family and bold flag, keep a positive
    // point size, run ApplyLanguage once and leave the stored text unchanged.
    void malformedFontStillOpensTheWindow_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("family");  // empty: the default's
        QTest::addColumn<bool>("bold");
        QTest::newRow("size not a number") << "DejaVu Serif,big,B,204" << "DejaVu Serif" << false;
        QTest::newRow("no parts") << "DejaVu Serif" << "DejaVu Serif" << false;
        // A size of 0 still yields a positive point size, and the B style is kept.
        QTest::newRow("zero size") << "DejaVu Serif,0,B,204" << "DejaVu Serif" << true;
        QTest::newRow("charset not a number") << "DejaVu Serif,11,B,x" << "DejaVu Serif" << true;
        QTest::newRow("Cyrillic name") << "Шрифт,11,,204" << "Шрифт" << false;
    }
    void malformedFontStillOpensTheWindow() {
        QFETCH(QString, stored);
        QFETCH(QString, family);
        QFETCH(bool, bold);
        Store(stored.toUtf8().constData());
        std::unique_ptr<TestDialog> form(CreateForm<TestDialog>());
        form->show();
        QVERIFY(form->isVisible());
        QCOMPARE(form->font().family(), family);
        QCOMPARE(form->font().bold(), bold);
        QVERIFY(form->font().pointSize() > 0);
        QCOMPARE(form->applied, 1);
        // The value read is written back as it was.
        QCOMPARE(kvtest::U(StoredFont()), stored.toStdString());
    }

    // CreateForm runs ApplyLanguage once, and a later show plus Loaded does not run it again;
    // without CreateForm it runs on the first show only.
    void applyLanguageRunsOnceWhenTheWindowIsComplete() {
        std::unique_ptr<TestDialog> made(CreateForm<TestDialog>());
        QCOMPARE(made->applied, 1);
        QCOMPARE(made->label->text(), QString("ZT"));
        made->show();
        made->Loaded();
        QCOMPARE(made->applied, 1);

        // A window made without CreateForm is finished when first shown.
        std::unique_ptr<TestDialog> plain(new TestDialog);
        QCOMPARE(plain->applied, 0);
        QVERIFY(plain->label->text().isEmpty());
        plain->show();
        QCOMPARE(plain->applied, 1);
        QCOMPARE(plain->label->text(), QString("ZT"));
        plain->hide();
        plain->show();
        QCOMPARE(plain->applied, 1);
    }

    // Creating a form raises OpenFormsCount and deleting it lowers the count; qobject_cast
    // confirms the Qt base class through the templates.
    void windowsAreCountedAndKeepTheirQtIdentity() {
        const int before = OpenFormsCount();
        auto* dialog = CreateForm<TestDialog>();
        auto* main = CreateForm<TestMainWindow>();
        QCOMPARE(OpenFormsCount(), before + 2);
        QVERIFY(qobject_cast<QDialog*>(static_cast<QObject*>(dialog)));
        QVERIFY(qobject_cast<QMainWindow*>(static_cast<QObject*>(main)));
        QCOMPARE(dialog->metaObject()->className(), "TestDialog");
        delete dialog;
        QCOMPARE(OpenFormsCount(), before + 1);
        delete main;
        QCOMPARE(OpenFormsCount(), before);
    }
};

QTEST_MAIN(TestZtForm)
#include "test_zt_form.moc"
