// On a real X desktop: the tray icon in a tray host's panel, minimising into
// it and a double click back, the change written when the window manager
// minimises the window, the activation hot key pressed through the X
// server, a hot key another client holds, and texts copied by another
// program entering the clipboard history.
#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStyleHints>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QtTest>
#include <fstream>
#include <functional>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include "app/group_tree.h"
#include "app/main_data.h"
#include "app/main_window.h"
#include "app/record_lists.h"
#include "core/datafile.h"
#include "core/records.h"
#include "core/settings_pool.h"
#include "desktop/stacking.h"
#include "dialogs/contact_editor.h"
#include "platform/hot_key.h"
#include "support/active_window.h"
#include "support/desktop_input.h"
#include "support/record_data.h"
#include "support/temp_dir.h"

using namespace kv;
namespace fs = std::filesystem;

namespace {

// The program's output; the event loop runs meanwhile, so the tool may ask
// this process for the clipboard it owns.
QString Tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    QElapsedTimer waited;
    waited.start();
    while (!p.waitForFinished(10) && waited.elapsed() < 30000) QCoreApplication::processEvents();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString ClipboardOfTheDesktop() { return Tool("xclip", {"-selection", "clipboard", "-o"}); }

// A window's map state as the X server has it.
bool Mapped(WId id) { return Tool("xwininfo", {"-id", QString::number(id)}).contains("IsViewable"); }

// The embedded icons of the tray host: every child window of its panel,
// with its place on the screen.
QList<QRect> TrayIcons(const QString& panel) {
    QList<QRect> icons;
    const QString tree = Tool("xwininfo", {"-tree", "-id", panel});
    static const QRegularExpression child(R"(^\s+0x[0-9a-f]+ .*?(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$)");
    for (const QString& line : tree.split('\n')) {
        const auto m = child.match(line);
        if (m.hasMatch())
            icons << QRect(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    }
    return icons;
}

// trayer as the desktop's tray host, in a panel at the bottom right.
struct TrayHost {
    // Empty once the host shows its panel and holds the tray; else what is missing.
    QString Start() {
        trayer.start("trayer", {"--edge", "bottom", "--align", "right", "--widthtype", "request", "--height", "32",
                                "--SetDockType", "true"});
        if (!trayer.waitForStarted()) return "trayer did not start";
        // Its own panel: an earlier host's may still be known by its number.
        const QString pid = QString::number(trayer.processId());
        bool held = false;
        QElapsedTimer waited;
        waited.start();
        do {
            held = QSystemTrayIcon::isSystemTrayAvailable();
            panel = Tool("xdotool", {"search", "--all", "--pid", pid, "--name", "^panel$"}).trimmed();
            if (held && !panel.isEmpty()) return {};
            QTest::qWait(100);
        } while (waited.elapsed() < 30000);
        return QString("panel '%1', tray %2, trayer said '%3'")
            .arg(panel, held ? "held" : "not held", QString::fromLocal8Bit(trayer.readAllStandardError()).trimmed());
    }
    ~TrayHost() {
        trayer.terminate();
        trayer.waitForFinished(30000);
        // This program takes the tray for held until it has heard that the
        // host went: the next host is started only then, so that the tray
        // it finds is its own.
        QElapsedTimer waited;
        waited.start();
        while (QSystemTrayIcon::isSystemTrayAvailable() && waited.elapsed() < 30000) QTest::qWait(50);
    }
    // The icon the host embedded beyond the `before` it had: the largest one.
    QRect NewIcon(int before) {
        QList<QRect> icons;
        QElapsedTimer waited;
        waited.start();
        while ((icons = TrayIcons(panel)).size() <= before && waited.elapsed() < 30000) QTest::qWait(100);
        if (icons.size() <= before) return {};
        return *std::max_element(icons.begin(), icons.end(), [](const QRect& a, const QRect& b) {
            return a.width() * a.height() < b.width() * b.height();
        });
    }
    QProcess trayer;
    QString panel;
};

void WriteIni(const fs::path& folder, const std::string& text) {
    std::ofstream(folder / "kvarnel.ini", std::ios::binary) << "[MainWindow]\r\n" << text;
}

bool Shown(QWidget* w) { return w->isVisible() && !w->isMinimized(); }

// Asks the window manager to minimise the window; true once `done` holds.
bool MinimisedByTheWindowManager(QWidget* w, const std::function<bool()>& done) {
    if (!kvtest::XDoTool({"windowminimize", QString::number(w->winId())})) return false;
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 30000) QTest::qWait(50);
    return done();
}

}  // namespace

class TrayDesktopTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Two clicks are one double click when the X server stamped them
        // this close; room for an input tool that a busy machine holds up
        // between them.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(1000);
    }
    void cleanup() { IniPool().Clear(); }

    // Runs first: no tray host yet.
    void withoutATrayHostTheWindowMinimisesToTheTaskbarAndClosingEnds() {
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        kvtest::TempDir dir;
        WriteIni(dir.path(), "MinimizeToTray=1\r\nCloseFromTrayOnly=1\r\n");
        auto w = kvtest::StartedAndActive(dir.path());
        QVERIFY(w);
        w->showMinimized();
        QTRY_VERIFY_WITH_TIMEOUT(w->isMinimized(), 30000);
        QTest::qWait(200);
        QVERIFY(w->isVisible());
        QSignalSpy exits(w.get(), &TMainZtForm::exitRequested);
        QVERIFY(w->close());
        QCOMPARE(exits.count(), 1);
        w->FormDestroy();
    }

    void aGrabHeldByAnotherClientLeavesTheKeyUnregistered() {
        xcb_connection_t* other = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(other));
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(other);
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, 'a');
        const xcb_keycode_t code = codes[0];
        free(codes);
        xcb_key_symbols_free(symbols);
        QVERIFY(!xcb_request_check(
            other, xcb_grab_key_checked(other, 1, root, 4 | 8, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
        TfisHotKey key(CreateSystemHotKeyBackend());
        key.SetKey(49217);
        QVERIFY(!key.Registered());
        // Let go with an answer, so the server has done it before the retry:
        // a connection that merely closes is dropped whenever the server
        // gets round to it.
        QVERIFY(!xcb_request_check(other, xcb_ungrab_key_checked(other, code, root, 4 | 8)));
        xcb_disconnect(other);
        key.SetEnabled(true);
        QVERIFY(key.Registered());
    }

    void hotKeyTogglesTheWindow() {
        kvtest::TempDir dir;
        WriteIni(dir.path(), "MinimizeToTray=0\r\n");
        auto w = kvtest::StartedAndActive(dir.path());
        QVERIFY(w);
        QVERIFY(kvtest::XDoTool({"key", "ctrl+alt+a"}));
        QTRY_VERIFY_WITH_TIMEOUT(w->isMinimized(), 30000);
        QVERIFY(kvtest::XDoTool({"key", "ctrl+alt+a"}));
        QTRY_VERIFY_WITH_TIMEOUT(Shown(w.get()), 30000);
        w->FormDestroy();
    }

    // Minimised by the window manager, the window writes what was changed.
    void minimisingByTheWindowManagerSavesTheChange() {
        kvtest::TempDir dir;
        WriteIni(dir.path(), "MinimizeToTray=0\r\n");
        auto w = kvtest::StartedAndActive(dir.path());
        QVERIFY(w);
        auto added = std::make_unique<TAddressRecord>();
        added->fio = "Smith";
        w->Data().Contents()->contacts.Add(std::move(added));
        w->SetDataModified(true);
        QVERIFY(!fs::exists(dir.path() / kDataFileName));  // a first start: nothing on disk yet
        QVERIFY(MinimisedByTheWindowManager(w.get(), [&] { return w->isMinimized(); }));
        // Written on a worker; the file takes its name only once complete.
        QTRY_VERIFY_WITH_TIMEOUT(fs::exists(dir.path() / kDataFileName), 30000);
        DataFileContents saved;
        LoadDataFile(dir.path(), kDefaultDataFileKey, saved);
        QCOMPARE(saved.contacts.Count(), size_t(1));
        QCOMPARE(saved.contacts[0]->fio, std::string("Smith"));
        w->FormDestroy();
    }

    void theIconSitsInTheTrayHostAndADoubleClickBringsTheWindowBack() {
        TrayHost host;
        const QString missing = host.Start();
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        const int before = TrayIcons(host.panel).size();

        kvtest::TempDir dir;
        WriteIni(dir.path(), "MinimizeToTray=1\r\n");
        auto w = kvtest::StartedAndActive(dir.path());
        QVERIFY(w);
        const QRect icon = host.NewIcon(before);
        QVERIFY(icon.isValid());
        const WId id = w->winId();
        QVERIFY(Mapped(id));
        const QPoint centre = icon.center();

        // The icon's menu, at its widest while the window is shown, opens
        // whole inside the screen though the icon sits in its corner.
        auto* trayMenu = w->findChild<QMenu*>("TrayMenu");
        QVERIFY(kvtest::ClickAt(centre, 3));
        QTRY_VERIFY_WITH_TIMEOUT(trayMenu->isVisible(), 30000);
        QTest::qWait(200);
        kvtest::SaveShot("tray-menu-shown-window");
        QVERIFY(w->Command(Cmd::AddContactRecFromTrayItem)->isVisible());
        const QRect menu = trayMenu->frameGeometry();
        QVERIFY2(w->screen()->geometry().contains(menu),
                 qPrintable(
                     QString("menu at %1,%2 %3x%4").arg(menu.x()).arg(menu.y()).arg(menu.width()).arg(menu.height())));
        QVERIFY(kvtest::XDoTool({"key", "Escape"}));
        QTRY_VERIFY_WITH_TIMEOUT(!trayMenu->isVisible(), 30000);

        QVERIFY(MinimisedByTheWindowManager(w.get(), [&] { return !w->isVisible(); }));
        QTRY_VERIFY_WITH_TIMEOUT(!Mapped(id), 30000);

        // This host tells double clicks apart: one click alone does nothing,
        // also once the time for a second click is over.
        QVERIFY(kvtest::ClickAt(centre));
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 200);
        QVERIFY(!w->isVisible());
        QVERIFY(kvtest::XDoTool({"click", "--repeat", "2", "--delay", "80", "1"}));
        QTRY_VERIFY_WITH_TIMEOUT(Shown(w.get()), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(Mapped(id), 30000);
        w->FormDestroy();
    }

    // Minimised with the contact editor open, the window hides in the tray
    // with the editor; the icon still answers (its menu opens inside the
    // screen), and a double click brings back the window with the editor on
    // top of it, still holding what was typed.
    void anEditorOpenWhileMinimisingComesBackFromTheTray() {
        TrayHost host;
        const QString missing = host.Start();
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        const int before = TrayIcons(host.panel).size();
        kvtest::TempDir dir;
        WriteIni(dir.path(), "MinimizeToTray=1\r\n");
        auto w = kvtest::StartedAndActive(dir.path());
        QVERIFY(w);
        const QRect icon = host.NewIcon(before);
        QVERIFY(icon.isValid());
        const WId id = w->winId();
        auto* trayMenu = w->findChild<QMenu*>("TrayMenu");
        QVERIFY(trayMenu);

        QString typed;
        bool menuOpened = false, menuInside = false, editorBack = false, editorOnTop = false;
        QTimer::singleShot(0, [&] {
            auto* editor = qobject_cast<TRecordsPropertiesDialog*>(QApplication::activeModalWidget());
            if (!editor) return;
            auto step = [&] {
                editor->FIOEdit->setText("typed before minimising");
                // Shown and given the focus first: the editor's activation,
                // were it still on its way, would bring both windows back.
                QTRY_VERIFY_WITH_TIMEOUT(Mapped(editor->winId()) && editor->isActiveWindow(), 30000);
                QVERIFY(kvtest::XDoTool({"windowminimize", QString::number(id)}));
                QTRY_VERIFY_WITH_TIMEOUT(!Mapped(id), 30000);
                kvtest::SaveShot("modal-minimised");

                // A right click on the icon opens its menu while the editor waits.
                QVERIFY(kvtest::ClickAt(icon.center(), 3));
                QElapsedTimer waited;
                waited.start();
                while (!trayMenu->isVisible() && waited.elapsed() < 30000) QTest::qWait(50);
                menuOpened = trayMenu->isVisible();
                if (menuOpened) {
                    QTest::qWait(200);
                    kvtest::SaveShot("tray-menu-with-modal");
                    menuInside = w->screen()->geometry().contains(trayMenu->frameGeometry());
                    kvtest::XDoTool({"key", "Escape"});
                    QTRY_VERIFY_WITH_TIMEOUT(!trayMenu->isVisible(), 30000);
                }
                QVERIFY(kvtest::XDoTool({"click", "--repeat", "2", "--delay", "80", "1"}));
                QTRY_VERIFY_WITH_TIMEOUT(Mapped(id) && Shown(w.get()), 30000);
                QTRY_VERIFY_WITH_TIMEOUT(Mapped(editor->winId()) && editor->isVisible() && !editor->isMinimized(),
                                         30000);
                editorBack = true;
                QTRY_VERIFY_WITH_TIMEOUT(editor->isActiveWindow(), 30000);
                // Above the window in the manager's stacking order.
                QVERIFY(kvtest::Settled([&] { return kvtest::Above(editor->winId(), id); }));
                editorOnTop = QApplication::activeModalWidget() == editor;
                QTest::qWait(300);
                kvtest::SaveShot("modal-restored");
                typed = editor->FIOEdit->text();
            };
            step();
            editor->reject();
        });
        w->Command(Cmd::AddNewRecAction)->trigger();
        QVERIFY2(menuOpened, "the tray icon did not answer while the editor was open");
        QVERIFY2(menuInside, "the tray menu runs off the screen");
        QVERIFY(editorBack);
        QVERIFY(editorOnTop);
        QCOMPARE(typed, QString("typed before minimising"));
        w->FormDestroy();
    }

    // The contact editor open, the window goes to the tray and comes back
    // by the hot key, again and again; then the editor's own minimise takes
    // it away alone, leaving the window on screen blocked by it, and the hot
    // key brings the editor back on top, holding the keyboard; so does a click
    // on the window it leaves blocked.
    void theHotKeyAndAClickBringBackAMinimisedEditor() {
        TrayHost host;
        const QString missing = host.Start();
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        kvtest::TempDir dir;
        kvtest::SaveContactsInGroups(dir.path(), {{"Anna", ""}});
        WriteIni(dir.path(), "MinimizeToTray=1\r\n");
        auto w = kvtest::StartedAndActive(dir.path());
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 30000);
        w->Tree().SelectNode(w->Tree().ContactsRoot());
        QTRY_COMPARE(w->Lists().ContactsView()->model()->rowCount(), 1);
        w->Lists().SelectRecord(lpContacts, w->Data().Contents()->contacts[0]);
        const WId id = w->winId();

        QString failed = "the editor did not open";
        QTimer::singleShot(0, [&] {
            auto* editor = qobject_cast<TRecordsPropertiesDialog*>(QApplication::activeModalWidget());
            if (!editor) return;
            const WId editorId = editor->winId();
            // The window and the editor on screen, the editor holding the
            // keyboard; else what is missing.
            auto missing = [&]() -> QString {
                if (!Mapped(id) || !Shown(w.get())) return "the window is away";
                if (!Mapped(editorId) || !editor->isVisible() || editor->isMinimized()) return "the editor is away";
                if (!editor->isActiveWindow() || kvtest::XActiveWindow() != editorId)
                    return "the editor has not the keyboard";
                if (!kvtest::Above(editorId, id)) return "the editor is under the window";
                return {};
            };
            auto usable = [&] { return missing().isEmpty(); };
            auto step = [&]() -> QString {
                if (!kvtest::Settled(usable)) return "the editor opened: " + missing();
                for (int round = 1; round <= 3; ++round) {
                    if (!MinimisedByTheWindowManager(w.get(), [&] { return !Mapped(id) && !w->isVisible(); }))
                        return QString("round %1: the window did not go to the tray").arg(round);
                    if (!kvtest::XDoTool({"key", "ctrl+alt+a"}) || !kvtest::Settled(usable))
                        return QString("round %1, after the hot key: %2").arg(round).arg(missing());
                }
                // The window stays, taking no click while the editor is away.
                kvtest::XDoTool({"windowminimize", QString::number(editorId)});
                if (!kvtest::Settled([&] { return !Mapped(editorId) && editor->isMinimized() && Mapped(id); }))
                    return "the editor did not go alone";
                kvtest::SaveShot("editor-minimised");
                if (!kvtest::XDoTool({"key", "ctrl+alt+a"}) || !kvtest::Settled(usable)) {
                    kvtest::SaveShot("editor-minimised-hot-key");
                    return "the editor minimised, after the hot key: " + missing();
                }
                kvtest::SaveShot("editor-back-by-hot-key");
                // A click on the list the editor blocks does the same.
                kvtest::XDoTool({"windowminimize", QString::number(editorId)});
                if (!kvtest::Settled([&] { return !Mapped(editorId) && editor->isMinimized() && Mapped(id); }))
                    return "the editor did not go alone again";
                QWidget* list = w->Lists().ContactsView();
                const QPoint at = list->mapToGlobal(list->rect().center());
                if (!kvtest::XDoTool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click",
                                      "1"}) ||
                    !kvtest::Settled(usable)) {
                    kvtest::SaveShot("editor-minimised-click");
                    return "the editor minimised, after a click on the window: " + missing();
                }
                kvtest::SaveShot("editor-back-by-click");
                return {};
            };
            failed = step();
            editor->reject();
        });
        w->Command(Cmd::EditRecAction)->trigger();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        w->FormDestroy();
    }

    void textsCopiedByAnotherProgramEnterTheHistory() {
        kvtest::TempDir dir;
        WriteIni(dir.path(), "MonitorClipboardChanges=1\r\nShowHistoryInTray=1\r\n");
        auto w = kvtest::StartedAndActive(dir.path());
        QVERIFY(w);
        auto* history = w->findChild<QMenu*>("HistoryClpMenu");
        auto texts = [history] {
            emit history->aboutToShow();
            QStringList out;
            for (QAction* a : history->actions()) out << a->text();
            return out;
        };
        // xclip stays behind to hand the text out; it is not waited for.
        auto copy = [&dir](const QByteArray& text) {
            static int n = 0;
            const QString file = QString::fromStdString((dir.path() / ("copy" + std::to_string(++n))).string());
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return false;
            f.close();
            if (!QProcess::startDetached("xclip", {"-selection", "clipboard", "-i", file})) return false;
            QElapsedTimer waited;
            waited.start();
            while (ClipboardOfTheDesktop() != QString::fromUtf8(text) && waited.elapsed() < 30000) QTest::qWait(50);
            return ClipboardOfTheDesktop() == QString::fromUtf8(text);
        };
        QVERIFY(copy("abc"));
        QVERIFY(copy("from another program"));
        QTRY_COMPARE_WITH_TIMEOUT(texts(), QStringList{"from another program"}, 30000);
        QVERIFY(copy(QString::fromUtf8("второй текст").toUtf8()));
        QTRY_COMPARE_WITH_TIMEOUT(texts(), (QStringList{QString::fromUtf8("второй текст"), "from another program"}),
                                  30000);

        history->actions().at(1)->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(ClipboardOfTheDesktop(), QString("from another program"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(texts().front(), QString("from another program"), 30000);
        w->FormDestroy();
    }
};

QTEST_MAIN(TrayDesktopTest)
#include "test_tray_desktop.moc"
