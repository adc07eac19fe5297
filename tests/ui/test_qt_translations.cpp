// Qt's own texts are Russian from the moment the application exists: the
// same start-up hook as the program's main().
#include <QAbstractButton>
#include <QMessageBox>
#include <QtTest>

#include "ui/qt_translations.h"

namespace {
void LoadQtTexts() { kv::InstallQtTranslations(); }
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(LoadQtTexts)

namespace {
QString Caption(const QAbstractButton* button) { return button ? button->text().remove('&') : QString(); }
}  // namespace

class TestQtTranslations : public QObject {
    Q_OBJECT

private slots:
    void questionButtonsAreRussian() {
        QMessageBox box(QMessageBox::Question, "", QString::fromUtf8("Нажмите «Да» или «Нет»."),
                        QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(Caption(box.button(QMessageBox::Yes)), QString::fromUtf8("Да"));
        QCOMPARE(Caption(box.button(QMessageBox::No)), QString::fromUtf8("Нет"));
        QMessageBox ok(QMessageBox::Question, "", "", QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(Caption(ok.button(QMessageBox::Cancel)), QString::fromUtf8("Отмена"));
    }

    // Qt's own dates (calendars, date fields, file lists) are Russian too,
    // whatever locale the system gives.
    void datesAreRussian() {
        QCOMPARE(QLocale().language(), QLocale::Russian);
        QCOMPARE(QLocale().toString(QDate(2024, 3, 5), "d MMMM yyyy"), QString::fromUtf8("5 марта 2024"));
    }

    void aSecondInstallIsHarmless() {
        QVERIFY(kv::InstallQtTranslations());
        QMessageBox box(QMessageBox::Question, "", "", QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(Caption(box.button(QMessageBox::Yes)), QString::fromUtf8("Да"));
    }
};

QTEST_MAIN(TestQtTranslations)
#include "test_qt_translations.moc"
