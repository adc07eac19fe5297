// On a real X desktop: a running copy told to exit by a second start goes,
// even while its start-up windows (missed tasks, reminders that refuse to
// close) are on the screen.
#include <QProcess>
#include <QtTest>
#include <cmath>

#include "core/datafile.h"
#include "core/datetime.h"
#include "core/reminder.h"
#include "support/event_dates.h"
#include "support/owned_process.h"
#include "support/temp_dir.h"
#include "started_copies.h"

using namespace kv;

using kvtest::Kvarnel;
using kvtest::VisibleWindows;

namespace {

const QString kMissedTasks = QString::fromUtf8("Пропущенные задания");
// Reminders that each ask to be answered: closing the window drops only the
// one on top.
constexpr int kDueNow = 8;
const QString kReminder = QString::fromUtf8("^Напоминание");

// A daily task missed since the last save two days ago, several due this
// minute and the next,
// and a contact whose event is today.
void WriteData(const std::filesystem::path& folder) {
    DataFileContents c;
    c.settings = {"LastSaveDateTime=" +
                  FormatDateTime(std::string(kShortDateFormat) + " " + kLongTimeFormat, Now() - 2)};
    auto task = std::make_unique<TReminderRecord>();
    task->recurring = kDaily;
    task->modification = 0.5;
    task->actiontext = "daily check";
    c.tasks.Add(std::move(task));
    // This minute and the next: a slow start still sees one of them come.
    for (int i = 0; i < 2 * kDueNow; ++i) {
        auto due = std::make_unique<TReminderRecord>();
        due->recurring = kDaily;
        due->modification = std::fmod(Now() - Date() + (i < kDueNow ? 0 : 1.0 / 1440), 1.0);
        due->actiontext = "due " + std::to_string(i);
        c.tasks.Add(std::move(due));
    }
    auto contact = std::make_unique<TAddressRecord>();
    contact->fio = "Anna";
    int y = 0, m = 0, d = 0;
    DecodeDate(Date(), y, m, d);
    contact->dates.push_back(kvtest::StoredEventDate(1990, m, d, 1, 3, "birthday"));
    c.contacts.Add(std::move(contact));
    bool backup = false;
    SaveDataFile(folder, kDefaultDataFileKey, c, backup);
}

}  // namespace

class ExitWithWindowsOpenTest : public QObject {
    Q_OBJECT
private slots:
    void exitRequestEndsACopyShowingItsStartUpWindows();
};

void ExitWithWindowsOpenTest::exitRequestEndsACopyShowingItsStartUpWindows() {
    // Not at the end of a minute, so the tasks due now are still due when
    // the copy runs.
    while (Now() - Date() - std::floor((Now() - Date()) * 1440) / 1440 > 40.0 / 86400) QTest::qWait(500);
    kvtest::TempDir dir;
    WriteData(dir.path());
    const QString folder = QString::fromStdString(dir.path().string());
    kvtest::OwnedProcess first;
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(Kvarnel(), {"-wd", folder});
    QTRY_VERIFY_WITH_TIMEOUT(!VisibleWindows(kMissedTasks).isEmpty(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!VisibleWindows(kReminder).isEmpty(), 90000);

    QProcess second;
    second.start(Kvarnel(), {"-wd", folder, "-exit"});
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(second.exitCode(), 0);
    QVERIFY2(first.waitForFinished(20000), "the copy was told to exit and is still running");
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);
    QVERIFY(!std::filesystem::exists(dir.path() / "Zt.lck"));

    // What was loaded is what the exit wrote back.
    DataFileContents saved;
    LoadDataFile(dir.path(), kDefaultDataFileKey, saved);
    QCOMPARE(saved.tasks.Count(), size_t(1 + 2 * kDueNow));
    QCOMPARE(saved.contacts.Count(), size_t(1));
}

QTEST_MAIN(ExitWithWindowsOpenTest)
#include "test_exit_with_windows_open.moc"
