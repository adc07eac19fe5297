// On a real X desktop with a window manager: the window comes back as the
// user left it.  Five starts in a row keep the detail pane's height, in a
// normal and in a maximised window; a maximised window hidden in the tray
// comes back maximised by the hot key, and ending while it is hidden keeps
// "Maximized".
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QtTest>
#include <fstream>
#include <sstream>

#include "app/main_data.h"
#include "app/main_window.h"
#include "app/tray_fixture.h"
#include "core/settings_pool.h"
#include "support/active_window.h"
#include "support/temp_dir.h"

using namespace kv;
namespace fs = std::filesystem;

namespace {

std::string ReadIni(const fs::path& folder) {
    std::ifstream in(folder / "kvarnel.ini", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int IniValue(const fs::path& folder, const QString& key) {
    const QRegularExpression line("(?:^|\\n)" + key + "=(-?\\d+)");
    const auto m = line.match(QString::fromStdString(ReadIni(folder)));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The window manager has answered: maximised over the screen, or not.
bool Settled(QWidget* w, bool maximised) {
    const QRect screen = w->screen()->availableGeometry();
    const bool full = w->frameGeometry().width() >= screen.width() - 2;
    return bool(w->windowState() & Qt::WindowMaximized) == maximised && full == maximised;
}

// The window manager is done with the window: unmapped and no longer in its
// normal state (a request it has not handled yet could reach the window
// again once it is shown).
bool PutAway(QWidget* w) {
    auto tool = [](const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(10000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString id = QString::number(w->winId());
    return !w->isVisible() && tool("xwininfo", {"-id", id}).contains("IsUnMapped") &&
           !tool("xprop", {"-id", id, "WM_STATE"}).contains("Normal");
}

// Minimised by the window manager's own request (into the tray); a manager
// starved of time may drop a request, so it is repeated.
bool MinimisedByTheWindowManager(QWidget* w) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (QProcess::execute("xdotool", {"windowminimize", QString::number(w->winId())}) != 0) return false;
        QElapsedTimer waited;
        waited.start();
        while (w->isVisible() && waited.elapsed() < 5000) QTest::qWait(50);
        if (!w->isVisible()) return true;
    }
    return false;
}

QString Described(QWidget* w) {
    const QRect f = w->frameGeometry();
    return QString("state %1, frame %2,%3 %4x%5, visible %6")
        .arg(int(w->windowState()))
        .arg(f.x())
        .arg(f.y())
        .arg(f.width())
        .arg(f.height())
        .arg(w->isVisible());
}

}  // namespace

class WindowStateTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { IniPool().Clear(); }

    void fiveStartsKeepTheDetailPaneHeight() {
        for (const bool maximised : {false, true}) {
            kvtest::TempDir dir;
            std::ofstream(dir.path() / "kvarnel.ini", std::ios::binary)
                << "[MainWindow]\r\nWidth=900\r\nHeight=600\r\nDetailPanelHeigth=151\r\nMaximized="
                << (maximised ? 1 : 0) << "\r\n";
            QList<int> heights;
            for (int start = 0; start < 5; ++start) {
                auto w = kvtest::StartedAndActive(dir.path());
                QVERIFY(w);
                QTRY_VERIFY_WITH_TIMEOUT(Settled(w.get(), maximised), 10000);
                QTest::qWait(200);  // what the window manager still sends
                w->FormDestroy();
                w.reset();
                IniPool().Clear();
                heights << IniValue(dir.path(), "DetailPanelHeigth");
            }
            QCOMPARE(heights, QList<int>(5, 151));
        }
    }

    void aMaximisedWindowHiddenInTheTrayComesBackMaximised() {
        kvtest::FakeDesktop desk;  // a tray host to hide in; the key pressed by the test
        kvtest::TempDir dir;
        std::ofstream(dir.path() / "kvarnel.ini", std::ios::binary)
            << "[MainWindow]\r\nMinimizeToTray=1\r\nMaximized=1\r\nHotKey=49217\r\n";
        auto w = kvtest::StartedAndActive(dir.path(), desk.Environment());
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(Settled(w.get(), true), 10000);
        for (int round = 0; round < 2; ++round) {
            QVERIFY(MinimisedByTheWindowManager(w.get()));
            QTRY_VERIFY_WITH_TIMEOUT(PutAway(w.get()), 10000);
            QTest::qWait(300);  // the desktop withdraws the window and forgets its state
            desk.hotKey->onPressed();
            QTRY_VERIFY_WITH_TIMEOUT(w->isVisible() && !w->isMinimized(), 10000);
            QTRY_VERIFY2_WITH_TIMEOUT(Settled(w.get(), true), qPrintable(Described(w.get())), 10000);
        }
        // Ended while hidden, the program keeps the state it will show.
        QVERIFY(MinimisedByTheWindowManager(w.get()));
        QTRY_VERIFY_WITH_TIMEOUT(PutAway(w.get()), 10000);
        QTest::qWait(300);
        w->FormDestroy();
        QCOMPARE(IniValue(dir.path(), "Maximized"), 1);
    }
};

QTEST_MAIN(WindowStateTest)
#include "test_window_state.moc"
