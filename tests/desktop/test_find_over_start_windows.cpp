// On a real X desktop: a second start with "find" while the running copy
// shows a modal window of its start (the nearest dates) brings the search
// window up over that window, where the user sees what takes the keys.
#include <QProcess>
#include <QtTest>

#include "core/datafile.h"
#include "core/datetime.h"
#include "core/event_date.h"
#include "support/desktop_input.h"
#include "support/event_dates.h"
#include "support/owned_process.h"
#include "support/temp_dir.h"
#include "started_copies.h"

using namespace kv;

using kvtest::Kvarnel;
using kvtest::VisibleWindows;

namespace {

const QString kNearestDates = QString::fromUtf8("Ближайшие даты");
const QString kContactsSearch = QString::fromUtf8("Фильтр \\(Контакты\\)");

QString Tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The manager's stacking order of its windows, bottom first.
QList<qulonglong> Stacking() {
    const QString line = Tool("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    QList<qulonglong> ids;
    for (const QString& id : line.section('#', 1).split(',', Qt::SkipEmptyParts))
        ids << id.trimmed().toULongLong(nullptr, 16);
    return ids;
}

// A contact whose event is today: the dates window opens at the start.
void WriteData(const std::filesystem::path& folder) {
    DataFileContents c;
    auto contact = std::make_unique<TAddressRecord>();
    contact->fio = "Anna";
    int y = 0, m = 0, d = 0;
    DecodeDate(Date(), y, m, d);
    contact->dates.push_back(kvtest::StoredEventDate(1990, m, d, TEventDate::kRemindYearly, 3, "birthday"));
    c.contacts.Add(std::move(contact));
    bool backup = false;
    SaveDataFile(folder, kDefaultDataFileKey, c, backup);
}

}  // namespace

class FindOverStartWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void searchWindowComesOverTheDatesWindow();
};

void FindOverStartWindowsTest::searchWindowComesOverTheDatesWindow() {
    kvtest::TempDir dir;
    WriteData(dir.path());
    const QString folder = QString::fromStdString(dir.path().string());
    kvtest::OwnedProcess first;
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(Kvarnel(), {"-wd", folder});
    QTRY_VERIFY_WITH_TIMEOUT(!VisibleWindows(kNearestDates).isEmpty(), 30000);
    const qulonglong dates = VisibleWindows(kNearestDates).first().toULongLong();

    QProcess second;
    second.start(Kvarnel(), {"-wd", folder, "-find"});
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!VisibleWindows(kContactsSearch).isEmpty(), 20000);
    const qulonglong search = VisibleWindows(kContactsSearch).first().toULongLong();
    kvtest::SaveShot("find_over_start_windows");
    // Above the dates window, which stays open under it, and given the keys.
    QTRY_VERIFY_WITH_TIMEOUT(Stacking().contains(search) && Stacking().contains(dates) &&
                                 Stacking().indexOf(search) > Stacking().indexOf(dates),
                             10000);
    QTRY_COMPARE_WITH_TIMEOUT(Tool("xdotool", {"getactivewindow"}).toULongLong(), search, 10000);

    // Two modal windows on the screen: the exit still ends the copy.
    QProcess exit;
    exit.start(Kvarnel(), {"-wd", folder, "-exit"});
    QVERIFY(exit.waitForFinished(60000));
    QCOMPARE(exit.exitCode(), 0);
    QVERIFY2(first.waitForFinished(20000), "the copy was told to exit and is still running");
    QCOMPARE(first.exitCode(), 0);
}

QTEST_MAIN(FindOverStartWindowsTest)
#include "test_find_over_start_windows.moc"
