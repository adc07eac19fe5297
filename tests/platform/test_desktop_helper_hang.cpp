// A desktop helper that never answers: the window goes on answering while a
// link or document waits on it, and once its time is up the helper ends
// with everything it started.
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>
#include <fstream>
#include <sys/stat.h>

#include "platform/shell_open.h"
#include "support/cp1251.h"
#include "support/temp_dir.h"

using namespace kv;
namespace fs = std::filesystem;

namespace {

// The stat line of a process; empty once it is gone (it may go while read).
std::string ProcStat(const std::string& pid) {
    std::ifstream f("/proc/" + pid + "/stat");
    std::string line;
    std::getline(f, line);
    return line;
}

// Whether the process still runs; one that ended counts as gone, collected
// or not (collecting it is its new parent's business).
bool Running(pid_t pid) {
    const std::string stat = ProcStat(std::to_string(pid));
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z' && stat[close + 2] != 'X';
}

}  // namespace

class DesktopHelperHangTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The stand-in starts a program of its own and then waits forever.
        const fs::path script = dir_ / "xdg-mime";
        std::ofstream(script) << "#!/bin/sh\nsleep 1000 &\necho $! > \"$KV_HELPER_CHILD.tmp\"\n"
                                 "mv \"$KV_HELPER_CHILD.tmp\" \"$KV_HELPER_CHILD\"\nwait\n";
        ::chmod(script.c_str(), 0700);
        qputenv("PATH", QByteArray::fromStdString(dir_.path().string()) + ":" + qgetenv("PATH"));
        qunsetenv("BROWSER");
        kvtest::WriteCp1251File(dir_ / "notes.txt", "text");
    }

    void theWindowAnswersWhileTheHelperHangs_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("mail link") << "mailto:a@b.ru";
        QTest::newRow("document") << "notes.txt";
    }

    void theWindowAnswersWhileTheHelperHangs() {
        QFETCH(QString, what);
        const fs::path childFile = dir_ / ("child-" + std::to_string(++round_));
        qputenv("KV_HELPER_CHILD", QByteArray::fromStdString(childFile.string()));

        // A tick every 20 ms: the longest gap between two is how long the
        // window stood still.
        QElapsedTimer clock;
        clock.start();
        qint64 lastTick = 0, longestGap = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, clock.elapsed() - lastTick);
            lastTick = clock.elapsed();
        });
        ticker.start(20);

        QtShellOpen shell;
        bool refused = false;
        bool accepted = false;
        qint64 callTook = -1;
        // Opened from the event loop, as a click opens it.
        QTimer::singleShot(0, [&] {
            QElapsedTimer call;
            call.start();
            const auto refuse = [&] { refused = true; };
            accepted = what.startsWith("mailto:")
                           ? shell.OpenUrl(QUrl(what), refuse)
                           : shell.OpenFile(QString::fromStdString((dir_ / what.toStdString()).string()), refuse);
            callTook = call.elapsed();
        });
        QTRY_VERIFY(callTook >= 0);
        QVERIFY(accepted);
        // The helper is given 5 s: a window that waited for it would stand
        // still that long, far beyond what a busy machine's scheduler costs.
        QVERIFY2(callTook < 2000, qPrintable(QString("the open call took %1 ms").arg(callTook)));

        // The helper's own child shows it is up and hanging.
        QTRY_VERIFY(fs::exists(childFile));
        const pid_t child = std::stoi(kvtest::ReadFileBytes(childFile));
        QVERIFY(Running(child));
        QVERIFY(!refused);

        // It is given its time, then refused with all it started.
        QTRY_VERIFY_WITH_TIMEOUT(refused, 10000);
        QVERIFY2(longestGap < 2000, qPrintable(QString("the window stood still for %1 ms").arg(longestGap)));
        QTRY_VERIFY_WITH_TIMEOUT(!Running(child), 2000);
    }

private:
    kvtest::TempDir dir_;
    int round_ = 0;
};

QTEST_MAIN(DesktopHelperHangTest)
#include "test_desktop_helper_hang.moc"
