// The real program on a desktop with a window manager: where its window
// stands from start to start, its captions, the question of a start over the
// window's place, and a second start over a maximised window.
#include <unistd.h>

#include <QProcess>
#include <functional>
#include <QtTest>

#include "desktop/virtual_desktop.h"
#include "main_fixture.h"
#include "support/owned_process.h"
#include "support/temp_dir.h"

using namespace kvtest;
namespace fs = std::filesystem;

namespace {

using Proc = kvtest::OwnedProcess;

// One user on the desktop: HOME, XDG folders and the data folder.
class Session {
public:
    // Creates the five session folders under a fresh temporary root. The runtime folder's mode is
    // replaced outright with owner-only access (0700), so whatever the umask left for group or
    // others is cleared.
    explicit Session(const VirtualDesktop& desktop) : desktop_(desktop) {
        for (const char* sub : {"home", "rt", "state", "data", "wd"}) fs::create_directories(root_ / sub);
        fs::permissions(root_ / "rt", fs::perms::owner_all, fs::perm_options::replace);
    }
    fs::path Wd() const { return root_ / "wd"; }
    fs::path Root() const { return root_; }

    // Returns as soon as the process is started, without waiting for it; the caller owns the
    // process. The environment starts from the system one, and every HOME and XDG folder is
    // pointed inside this session's root. `adjust` runs last, so it can remove or override any of
    // these before `desktop_.Env` is applied.
    std::unique_ptr<Proc> Start(QStringList args, const std::function<void(QProcessEnvironment&)>& adjust = {}) const {
        auto p = std::make_unique<Proc>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", Q(root_ / "home"));
        env.insert("XDG_RUNTIME_DIR", Q(root_ / "rt"));
        env.insert("XDG_STATE_HOME", Q(root_ / "state"));
        env.insert("XDG_DATA_HOME", Q(root_ / "data"));
        env.insert("XDG_CONFIG_HOME", Q(root_ / "home" / ".config"));
        if (adjust) adjust(env);
        p->setProcessEnvironment(desktop_.Env(env));
        p->setProcessChannelMode(QProcess::ForwardedOutputChannel);
        // `args` is taken by value, so appending here leaves the caller's list alone. `-wd` always
        // comes after the caller's own arguments, so every start in a session works in the same
        // folder.
        args << "-wd" << Q(Wd());
        p->start(QString(KV_BINARY_DIR) + "/kvarnel", args);
        return p;
    }
    // A second start run to its end.
    bool Run(const QStringList& args) const {
        auto p = Start(args);
        // This is false on a timeout after 60 s, a crash or any nonzero exit code.
        return p->waitForFinished(60000) && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
    }
    // The running copy saves and ends.
    bool Exit(Proc& first) const { return Run({"-exit"}) && first.waitForFinished(30000); }

    // The conversion goes through `std::string` and reads it as UTF-8.
    static QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

private:
    // This is a reference, so a Session must not outlive the desktop it was built with.
    const VirtualDesktop& desktop_;
    TempDir dir_;
    // This is initialised from `dir_`, which works only because `dir_` is declared first and so is
    // constructed before it.
    fs::path root_ = dir_.path();
};

// The program's one visible window once the manager has placed it.
QString MainWindowOf(const VirtualDesktop& desktop) {
    const QStringList ids = desktop.Windows("kvarnel");
    // Zero windows (not mapped yet) or several both give an empty id, and every caller checks for
    // that.
    if (ids.size() != 1) return {};
    // Mapping is done when the frame stops moving.
    QRect last;
    // The loop polls up to 50 times at 100 ms, about 5 s. `last` starts as a null rect of width 0,
    // so the first read can never end the loop; it ends when two reads in a row match. If the
    // frame never settles, the id is still returned.
    for (int i = 0; i < 50; ++i) {
        const QRect now = desktop.Frame(ids.front());
        if (now == last && now.width() > 0) break;
        last = now;
        QTest::qWait(100);
    }
    return ids.front();
}

}  // namespace

class DesktopTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { KV_NEED_DESKTOP(desktop_); }

    void windowKeepsItsPlaceFromStartToStart();
    void captionsAreTheTextsAlone();
    void startQuestionStandsOverTheWindowsPlace();
    void secondStartKeepsMaximisedWindowMaximised();
    void unusableRuntimeFolderIsReportedAsSuch();

private:
    VirtualDesktop desktop_;
};

void DesktopTest::windowKeepsItsPlaceFromStartToStart() {
    Session session(desktop_);
    // The first placement must lie wholly inside a 1366×768 area at the origin. On failure the
    // frame is printed as x,y WxH.
    const QRect screen(0, 0, 1366, 768);
    auto first = session.Start({});
    QString window = MainWindowOf(desktop_);
    QVERIFY(!window.isEmpty());
    const QRect firstFrame = desktop_.Frame(window);
    QVERIFY2(screen.contains(firstFrame), qPrintable(QString("%1,%2 %3x%4").arg(firstFrame.x()).arg(firstFrame.y())
                                                          .arg(firstFrame.width()).arg(firstFrame.height())));
    // Moved by the user, then three starts in a row.
    desktop_.Tool("xdotool", {"windowmove", window, "130", "90"});
    // The frame is read again only after its top-left has changed and a further 200 ms has passed.
    // `moved` is therefore the settled frame that every later start must reproduce exactly.
    QTRY_VERIFY(desktop_.Frame(window).topLeft() != firstFrame.topLeft());
    QTest::qWait(200);
    const QRect moved = desktop_.Frame(window);
    QVERIFY(session.Exit(*first));
    // Each start is compared with `moved`, not with the start before it, so even a one-pixel drift
    // per start fails within three runs.
    for (int run = 0; run < 3; ++run) {
        auto next = session.Start({});
        window = MainWindowOf(desktop_);
        QVERIFY(!window.isEmpty());
        QCOMPARE(desktop_.Frame(window), moved);
        QVERIFY(session.Exit(*next));
    }
}

void DesktopTest::captionsAreTheTextsAlone() {
    Session session(desktop_);
    // The memos root is the start folder: its caption is more than the name.
    WriteBytes(session.Wd() / "kvarnel.ini", "[MainWindow]\r\nFolderOpt=1\r\n");
    auto first = session.Start({});
    const QString window = MainWindowOf(desktop_);
    QVERIFY(!window.isEmpty());
    QCOMPARE(desktop_.Title(window), QString::fromUtf8("Кварнель (Заметки)"));
    QVERIFY(session.Exit(*first));
}

void DesktopTest::startQuestionStandsOverTheWindowsPlace() {
    Session session(desktop_);
    WriteBytes(session.Wd() / "Zt.zt", "no data file");
    // Besides the saved place, the folder holds a `Zt.zt` whose bytes are not a data file.
    WriteBytes(session.Wd() / "kvarnel.ini", "[MainWindow]\r\nLeft=500\r\nTop=200\r\nWidth=700\r\nHeight=500\r\n");
    auto first = session.Start({});
    // The question is the only window while the start waits for it.
    const QString box = MainWindowOf(desktop_);
    QVERIFY(!box.isEmpty());
    const QString title = desktop_.Title(box);
    // The window found must have neither an em dash nor a trailing "ZT" in its title. The title is
    // printed on failure.
    QVERIFY2(!title.contains(QString::fromUtf8("—")) && !title.endsWith("ZT"), qPrintable(title));
    const QPoint centre = desktop_.Frame(box).center();
    // `QRect::center` of (500,200,700,500) is ((500+1199)/2, (200+699)/2) = (849,449). The
    // question's centre may differ from it by under 120 in x plus y.
    const QPoint placeCentre = QRect(500, 200, 700, 500).center();
    QVERIFY2((centre - placeCentre).manhattanLength() < 120,
             qPrintable(QString("%1,%2").arg(centre.x()).arg(centre.y())));
}

void DesktopTest::secondStartKeepsMaximisedWindowMaximised() {
    Session session(desktop_);
    // After the `-max` start, the test waits for the vertical maximised state, then minimises the
    // window and waits until it is hidden.
    auto first = session.Start({"-max"});
    const QString window = MainWindowOf(desktop_);
    QVERIFY(!window.isEmpty());
    QTRY_VERIFY(desktop_.States(window).contains("MAXIMIZED_VERT"));
    desktop_.Tool("xdotool", {"windowminimize", window});
    QTRY_VERIFY(desktop_.States(window).contains("HIDDEN"));
    // The second start must itself end with code 0. The first window must then come back shown,
    // with both maximised states still set.
    QVERIFY(session.Run({}));
    QTRY_VERIFY(!desktop_.States(window).contains("HIDDEN"));
    const QStringList after = desktop_.States(window);
    QVERIFY2(after.contains("MAXIMIZED_VERT") && after.contains("MAXIMIZED_HORZ"),
             qPrintable("after the second start: " + after.join(' ')));
    QVERIFY(session.Exit(*first));
}

void DesktopTest::unusableRuntimeFolderIsReportedAsSuch() {
    Session session(desktop_);
    // No login session, and the private folder others may enter.
    const fs::path tmp = session.Root() / "tmp";
    // The runtime folder is named `kvarnel-<uid>` under the session's own tmp. Its mode is
    // replaced with 0755: owner all, group and others read and enter.
    const fs::path runtime = tmp / ("kvarnel-" + std::to_string(::getuid()));
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace);
    // `XDG_RUNTIME_DIR` is removed and `TMPDIR` points at the session tmp, so the folder prepared
    // above is the one in question.
    auto first = session.Start({}, [&](QProcessEnvironment& env) {
        env.remove("XDG_RUNTIME_DIR");
        env.insert("TMPDIR", Session::Q(tmp));
    });
    const QString box = MainWindowOf(desktop_);
    QVERIFY(!box.isEmpty());
    // Return is sent to the box, and the process then has 20 s to end with exit code 1.
    desktop_.Tool("xdotool", {"key", "--window", box, "Return"});
    QVERIFY(first->waitForFinished(20000));
    QCOMPARE(first->exitCode(), 1);
    const QString said = QString::fromUtf8(first->readAllStandardError());
    QVERIFY2(said.contains(QString::fromUtf8("служебная папка непригодна")) &&
                 said.contains(Session::Q(runtime)),
             qPrintable(said));
    // The complaint must not be taken for the message given when a copy is already running.
    QVERIFY(!said.contains(QString::fromUtf8("уже запущен")));
}

// This gives a core application only: the test makes no windows of its own and sees the program's
// windows through the desktop object.
QTEST_GUILESS_MAIN(DesktopTest)
#include "test_desktop.moc"
