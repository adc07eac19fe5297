// On a real X desktop: a copy that may not save (another holds its data
// folder) and was changed, told to exit by a second start, says it could not
// save, and that start returns only once the copy has ended.
#include <QProcess>
#include <QtTest>

#include "core/datafile.h"
#include "core/lock_file.h"
#include "support/desktop_input.h"
#include "support/owned_process.h"
#include "support/temp_dir.h"
#include "started_copies.h"

using namespace kv;
using kvtest::XDoTool;

using kvtest::Kvarnel;
using kvtest::VisibleWindows;

namespace {

// Keys to a window of the copy, again while the window is still there: a
// loaded machine may drop a synthetic key before the window has the focus.
bool AnswerWith(const QString& title, const QString& keys) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QStringList windows = VisibleWindows(title);
        if (windows.isEmpty()) return true;
        XDoTool({"windowactivate", "--sync", windows.first()});
        XDoTool({"key", "--clearmodifiers", keys});
        for (int i = 0; i < 60 && !VisibleWindows(title).isEmpty(); ++i) QTest::qWait(100);
    }
    return VisibleWindows(title).isEmpty();
}

// Gone, or a zombie that has closed every file and waits for its parent.
bool ProcessEnded(qint64 pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && close + 2 < line.size() && (line[close + 2] == 'Z' || line[close + 2] == 'X');
}

}  // namespace

class ExitUnsavedRunTest : public QObject {
    Q_OBJECT
private slots:
    void exitWaitsForTheEndOfACopyThatCouldNotSave();
};

void ExitUnsavedRunTest::exitWaitsForTheEndOfACopyThatCouldNotSave() {
    kvtest::TempDir dir;
    {
        DataFileContents c;
        auto contact = std::make_unique<TAddressRecord>();
        contact->fio = "Anna";
        c.contacts.Add(std::move(contact));
        bool backup = false;
        SaveDataFile(dir.path(), kDefaultDataFileKey, c, backup);
    }
    const std::string original = [&] {
        QFile f(QString::fromStdString((dir.path() / kDataFileName).string()));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }();
    // Another copy's hold on the folder.
    DataDirectoryLock held;
    QVERIFY(held.LockDataDirectory(dir.path(), "another copy"));

    const QString folder = QString::fromStdString(dir.path().string());
    kvtest::OwnedProcess copy;
    copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    copy.start(Kvarnel(), {"-wd", folder});
    const QString warning = QString::fromUtf8("Предупреждение");
    QTRY_VERIFY_WITH_TIMEOUT(!VisibleWindows(warning).isEmpty(), 30000);
    QVERIFY2(AnswerWith(warning, "Return"), "the warning was not answered");

    // A change this run cannot keep: the contact deleted.
    const QString main = QString::fromUtf8("^Кварнель");
    QTRY_VERIFY_WITH_TIMEOUT(!VisibleWindows(main).isEmpty(), 30000);
    XDoTool({"windowactivate", "--sync", VisibleWindows(main).first()});
    XDoTool({"key", "--clearmodifiers", "Tab", "Home", "ctrl+Delete"});
    const QString confirm = QString::fromUtf8("Подтверждение");
    QTRY_VERIFY_WITH_TIMEOUT(!VisibleWindows(confirm).isEmpty(), 20000);
    QVERIFY2(AnswerWith(confirm, "Return"), "the question was not answered");
    kvtest::SaveShot("exit_unsaved_run");

    const qint64 pid = copy.processId();
    QProcess exit;
    exit.start(Kvarnel(), {"-wd", folder, "-exit"});
    QVERIFY(exit.waitForFinished(60000));
    QVERIFY2(ProcessEnded(pid), "the copy was still there when -exit returned");
    QCOMPARE(exit.exitCode(), 1);
    QVERIFY(QString::fromUtf8(exit.readAllStandardError()).contains(QString::fromUtf8("не смогла сохранить")));
    QVERIFY(copy.waitForFinished(20000));
    QCOMPARE(copy.exitCode(), 0);
    // Nothing of the run reached the folder it did not hold.
    QFile f(QString::fromStdString((dir.path() / kDataFileName).string()));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().toStdString(), original);
}

QTEST_MAIN(ExitUnsavedRunTest)
#include "test_exit_unsaved_run.moc"
