// On a real X desktop with a window manager: the window comes back as the
// user left it.  Five starts in a row keep the detail pane's height, in a
// normal and in a maximised window; a maximised window hidden by the hot key
// comes back maximised, and ending while it is hidden keeps "Maximized".
#include <QRegularExpression>
#include <QScreen>
#include <QtTest>
#include <fstream>
#include <sstream>

#include "app/main_data.h"
#include "app/main_window.h"
#include "app/tray_fixture.h"
#include "core/settings_pool.h"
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

std::unique_ptr<TMainZtForm> Started(const fs::path& folder) {
    auto w = std::make_unique<TMainZtForm>(folder, CreateMainData());
    if (!w->FormCreate()) return nullptr;
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get())) return nullptr;
    return w;
}

// The window manager has answered: maximised over the screen, or not.
bool Settled(QWidget* w, bool maximised) {
    const QRect screen = w->screen()->availableGeometry();
    const bool full = w->frameGeometry().width() >= screen.width() - 2;
    return bool(w->windowState() & Qt::WindowMaximized) == maximised && full == maximised;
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
                auto w = Started(dir.path());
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

    void aMaximisedWindowHiddenByTheHotKeyComesBackMaximised() {
        kvtest::FakeDesktop desk;  // a tray host to hide in; the key pressed by the test
        kvtest::TempDir dir;
        std::ofstream(dir.path() / "kvarnel.ini", std::ios::binary)
            << "[MainWindow]\r\nMinimizeToTray=1\r\nMaximized=1\r\nHotKey=49217\r\n";
        auto w = Started(dir.path());
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(Settled(w.get(), true), 10000);
        for (int round = 0; round < 2; ++round) {
            desk.hotKey->onPressed();
            QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
            QTest::qWait(300);  // the desktop withdraws the window and forgets its state
            desk.hotKey->onPressed();
            QTRY_VERIFY_WITH_TIMEOUT(w->isVisible() && !w->isMinimized(), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(Settled(w.get(), true), 10000);
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w.get()));
        }
        // Ended while hidden, the program keeps the state it will show.
        desk.hotKey->onPressed();
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 10000);
        QTest::qWait(300);
        w->FormDestroy();
        QCOMPARE(IniValue(dir.path(), "Maximized"), 1);
    }
};

QTEST_MAIN(WindowStateTest)
#include "test_window_state.moc"
