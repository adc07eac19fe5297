// The program's one file dialog: where it opens, what its list says, and
// how the string table's filters reach it.
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTreeView>
#include <QtTest>

#include "support/temp_dir.h"
#include "ui/file_dialog.h"

using namespace kv;

namespace {

QString Path(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

void Touch(const QString& file) {
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// The text the dialog's file list shows for a name in a column.
QString ListText(FileDialog& dialog, const QString& name, int column) {
    auto* view = dialog.findChild<QTreeView*>("treeView");
    if (!view) return "no list";
    QAbstractItemModel* model = view->model();
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row)
        if (model->index(row, 0, root).data().toString() == name) return model->index(row, column, root).data().toString();
    return {};
}

}  // namespace

class TestFileDialog : public QObject {
    Q_OBJECT
    kvtest::TempDir home_;
    QString documents_, work_, elsewhere_;

private slots:
    void initTestCase() {
        // A home of the test's own, and a working folder that is not in it.
        qputenv("HOME", home_.path().string().c_str());
        qputenv("XDG_CONFIG_HOME", (home_.path() / ".config").string().c_str());
        documents_ = Path(home_ / "Documents");
        work_ = Path(home_ / "work");
        elsewhere_ = Path(home_ / "elsewhere");
        for (const QString& folder : {documents_, work_, elsewhere_}) QVERIFY(QDir().mkpath(folder));
        QVERIFY(QDir::setCurrent(work_));
    }

    // Before any choice of this run: the documents folder, not the working
    // folder; the home folder when there are no documents.
    void opensInTheDocumentsFolderFirst() {
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documents_);
        FileDialog dialog(nullptr, {});
        QCOMPARE(QDir(dialog.directory()), QDir(documents_));
        QVERIFY(QDir(documents_).removeRecursively());
        QCOMPARE(DocumentsFolder(), QDir::homePath());
        QVERIFY(QDir().mkpath(documents_));
    }

    void opensAtTheCallersPlace() {
        const QString file = elsewhere_ + "/список.txt";
        Touch(file);
        FileDialogRequest request;
        request.start = file;
        FileDialog atFile(nullptr, request);
        QCOMPARE(QDir(atFile.directory()), QDir(elsewhere_));
        QCOMPARE(atFile.selectedFiles().value(0), file);

        // A save name in a folder that exists, the file not yet written.
        request.mode = FileDialogRequest::Mode::SaveFile;
        request.start = elsewhere_ + "/новый.ztb";
        FileDialog atNew(nullptr, request);
        QCOMPARE(QDir(atNew.directory()), QDir(elsewhere_));
        QCOMPARE(atNew.selectedFiles().value(0), request.start);

        // A place that is gone: the folder last used instead of a dead one.
        request.start = QString::fromStdString(home_.path().string()) + "/нет/такого.txt";
        FileDialog gone(nullptr, request);
        QCOMPARE(QDir(gone.directory()), QDir(elsewhere_));
    }

    // A choice made moves the next dialog without a place of its own there.
    void opensWhereTheLastChoiceWasMade() {
        const QString file = elsewhere_ + "/выбранный.txt";
        Touch(file);
        FileDialog chooser(nullptr, {});
        chooser.setDirectory(elsewhere_);
        chooser.selectFile(file);
        chooser.accept();
        QCOMPARE(chooser.Chosen(), file);
        FileDialog next(nullptr, {});
        QCOMPARE(QDir(next.directory()), QDir(elsewhere_));
    }

    void fileOrFolderTakesTheFolder() {
        FileDialogRequest request;
        request.mode = FileDialogRequest::Mode::FileOrFolder;
        request.start = elsewhere_;
        FileDialog dialog(nullptr, request);
        dialog.selectFile(elsewhere_);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(QDir(dialog.Chosen()), QDir(elsewhere_));
    }

    // Types and dates in the list are Russian, not Qt's English tables.
    void listSpeaksRussian() {
        const QString folder = Path(home_ / "list");
        QVERIFY(QDir().mkpath(folder + "/Папка"));
        Touch(folder + "/отчёт.txt");
        Touch(folder + "/README");
        FileDialogRequest request;
        request.start = folder;
        FileDialog dialog(nullptr, request);
        dialog.show();
        QTRY_COMPARE(ListText(dialog, "отчёт.txt", 2), QString("Файл txt"));
        QCOMPARE(ListText(dialog, "Папка", 2), QString("Папка"));
        QCOMPARE(ListText(dialog, "README", 2), QString("Файл"));
        QCOMPARE(ListText(dialog, "README", 1), QLocale(QLocale::Russian).formattedDataSize(1));
        QVERIFY(!ListText(dialog, "README", 1).contains(QRegularExpression("[A-Za-z]")));
        const QString modified = ListText(dialog, "отчёт.txt", 3);
        QCOMPARE(modified, QLocale(QLocale::Russian, QLocale::Russia)
                               .toString(QFileInfo(folder + "/отчёт.txt").lastModified(), QLocale::ShortFormat));
        QVERIFY2(!modified.contains(QRegularExpression("[A-Za-z]")), qPrintable(modified));
    }

    void filtersFromTheStringTable_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("filters");
        QTest::newRow("pairs, all files") << "Текстовые файлы|*.txt|Все файлы (*.*)|*.*"
                                          << QStringList{"Текстовые файлы (*.txt)", "Все файлы (*)"};
        QTest::newRow("blank before the mask") << "LDIF файлы| *.ldif" << QStringList{"LDIF файлы (*.ldif)"};
        QTest::newRow("two masks") << "Текст разделитель запятая|*.csv;*.txt"
                                   << QStringList{"Текст разделитель запятая (*.csv *.txt)"};
        QTest::newRow("name shows its mask") << "Файлы резервных копий (*.ztb)|*.ztb"
                                             << QStringList{"Файлы резервных копий (*.ztb)"};
        QTest::newRow("Qt's form") << "Файлы XML (*.xml);;Все файлы (*)"
                                   << QStringList{"Файлы XML (*.xml)", "Все файлы (*)"};
    }
    void filtersFromTheStringTable() {
        QFETCH(QString, stored);
        QFETCH(QStringList, filters);
        QCOMPARE(FileDialogFilters(stored), filters);
    }
};

QTEST_MAIN(TestFileDialog)
#include "test_file_dialog.moc"
