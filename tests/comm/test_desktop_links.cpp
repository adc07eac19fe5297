// The links the program hands to the desktop, as the desktop receives them:
// on X11 Qt passes every link to xdg-open, which here is a recording stub
// first on PATH that hands on to the real one, under a display server of the
// test's own.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <xcb/xcb.h>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "comm/dial_and_mail.h"
#include "core/action_history.h"
#include "exchange/excel_sheet.h"
#include "platform/shell_open.h"
#include "support/temp_dir.h"

using namespace kv;

namespace {

kvtest::TempDir* g_dir = nullptr;

QString LogPath() { return QString::fromStdString((*g_dir / "links.log").string()); }

QStringList Logged(const QString& path = LogPath()) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    lines.removeAll(QString());
    return lines;
}

void WriteFile(const QString& path, const QByteArray& text, bool executable = false) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(text);
    f.close();
    if (executable) f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Whether an X server answers on the display.
bool DisplayAnswers(const QByteArray& display) {
    xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
    const bool ok = c && !xcb_connection_has_error(c);
    if (c) xcb_disconnect(c);
    return ok;
}

// Whether display :n is served by the X server of that pid (the server
// writes its pid into its lock file).
bool ServedBy(int n, pid_t pid) {
    QFile lock(QString("/tmp/.X%1-lock").arg(n));
    if (!lock.open(QIODevice::ReadOnly)) return false;
    return lock.readAll().trimmed().toLongLong() == pid;
}

// Starts Xvfb on the first display number no server has locked.
pid_t StartFreeDisplay(QByteArray& display) {
    for (int n = 300; n < 400; ++n) {
        if (QFile::exists(QString("/tmp/.X%1-lock").arg(n))) continue;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // gone with the test, however it ends
            const std::string name = ":" + std::to_string(n);
            // -noreset: the server would restart when our probe disconnects,
            // refusing the program's connection meanwhile.
            ::execlp("Xvfb", "Xvfb", name.c_str(), "-noreset", "-nolisten", "tcp", "-screen", "0", "640x480x24",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const QByteArray name = ":" + QByteArray::number(n);
        for (int step = 0; step < 100; ++step) {
            if (::waitpid(pid, nullptr, WNOHANG) != 0) break;
            if (ServedBy(n, pid) && DisplayAnswers(name)) {
                display = name;
                return pid;
            }
            ::poll(nullptr, 0, 50);
        }
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
    return -1;
}

// Starts Xvfb on a display of its own and waits until it answers; its pid,
// or -1.  A server that starts on a display already served takes that
// display's socket away from the running one, so test programs pick their
// displays one at a time and only numbers no server has locked.
pid_t StartDisplay(QByteArray& display) {
    const int lock = ::open("/tmp/kvtest-xvfb.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lock >= 0) ::flock(lock, LOCK_EX);
    const pid_t pid = StartFreeDisplay(display);
    if (lock >= 0) ::close(lock);
    return pid;
}

}  // namespace

class TestDesktopLinks : public QObject {
    Q_OBJECT
private:
    ActionHistories histories_;

private slots:

    void linksReachTheDesktopExactly() {
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        QtShellOpen shell;
        DialDispatcher dialer(shell, histories_);
        DialOptions callto;
        callto.UseSystemDialer = kDialCallto;
        dialer.Dial(callto, "9", "123?x#y", "", nullptr, "", "");
        QTRY_COMPARE(Logged().size(), 1);

        DialOptions tel;
        tel.UseSystemDialer = kDialAssisted;
        dialer.Dial(tel, "", "+7 495 123 ext 4", "", nullptr, "", "");
        QTRY_COMPARE(Logged().size(), 2);

        QVERIFY(OpenWebLink(shell, histories_, nullptr, "https://example.org/a?b=1&c=%D0%B4"));
        QTRY_COMPARE(Logged().size(), 3);
        QCOMPARE(Logged(), (QStringList{"callto:9123%3Fx%23y", "tel:+7495123",
                                        "https://example.org/a?b=1&c=%D0%B4"}));
    }

    // The opener starts whether or not a program takes the file, so a
    // workbook nobody opens would pass unnoticed: a file goes to the opener
    // only when the desktop names a program for its type.
    void aFileOpensOnlyWhenTheDesktopHasAProgramForIt() {
        const QString root = QString::fromStdString(g_dir->path().string());
        const QString book = root + "/book.xlsx";
        WriteXlsxFile(BuildListSheet("list", {"a"}, {{"1"}}), book.toStdString());
        const int before = Logged().size();
        QtShellOpen shell;
        int refused = 0;
        QVERIFY(shell.OpenFile(book, [&] { ++refused; }));
        QVERIFY(shell.OpenUrl(QUrl("ftp://example.org/"), [&] { ++refused; }));
        QTRY_COMPARE(refused, 2);
        QTest::qWait(300);
        QCOMPARE(Logged().size(), before);

        WriteFile(root + "/config/mimeapps.list",
                  "[Default Applications]\nx-scheme-handler/tel=dialer.desktop\n"
                  "x-scheme-handler/https=browser.desktop\n"
                  "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet=sheets.desktop\n");
        WriteFile(root + "/data/applications/sheets.desktop",
                  "[Desktop Entry]\nType=Application\nName=Sheets\nExec=/bin/true %f\n");
        QVERIFY(shell.OpenFile(book, [&] { ++refused; }));
        QTRY_COMPARE(Logged().size(), before + 1);
        QCOMPARE(refused, 2);
        QCOMPARE(QUrl(Logged().back()).toLocalFile(), book);
    }

    // A desktop with a program for plain text only (a text editor, no
    // browser): an HTML page is text to Qt, but the opener looks for a
    // program for HTML itself and finds none, so the page is turned down;
    // a text file opens in the program.
    void onlyAProgramForTheFilesOwnTypeCounts() {
        const QString root = QString::fromStdString(g_dir->path().string());
        const QString notesLog = root + "/notes.log";
        WriteFile(root + "/bin/notes", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + notesLog.toUtf8() + "'\n", true);
        WriteFile(root + "/data/applications/notes.desktop",
                  "[Desktop Entry]\nType=Application\nName=Notes\nMimeType=text/plain;\nExec=" + root.toUtf8() +
                      "/bin/notes %f\n");
        WriteFile(root + "/config/mimeapps.list", "[Default Applications]\ntext/plain=notes.desktop\n");
        const QString page = root + "/help.html", text = root + "/tasks.txt";
        WriteFile(page, "<!DOCTYPE html>\n<html><head><title>Help</title></head><body><p>Help</p></body></html>\n");
        WriteFile(text, "2026-12-05 09:07:00.000 \tSMSG (TMR):\tCall\n");
        QVERIFY(QMimeDatabase().mimeTypeForFile(page).inherits("text/plain"));

        const int before = Logged().size();
        QtShellOpen shell;
        int refused = 0;
        QVERIFY(shell.OpenFile(page, [&] { ++refused; }));
        QTRY_COMPARE_WITH_TIMEOUT(refused, 1, 20000);
        QCOMPARE(Logged().size(), before);  // turned down instead of opened

        QVERIFY(shell.OpenFile(text, [&] { ++refused; }));
        QTRY_COMPARE_WITH_TIMEOUT(Logged(notesLog), QStringList{text}, 20000);
        QCOMPARE(refused, 1);
    }
};

int main(int argc, char** argv) {
    kvtest::TempDir dir;
    g_dir = &dir;
    const QString root = QString::fromStdString(dir.path().string());
    // What it is asked is noted, then the desktop's own opener acts on it.
    const QString opener = QStandardPaths::findExecutable("xdg-open");
    WriteFile(root + "/bin/xdg-open",
              "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + LogPath().toUtf8() + "'\n" +
                  (opener.isEmpty() ? QByteArray() : "exec '" + opener.toUtf8() + "' \"$@\"\n"),
              true);
    // xdg-mime names a tel: handler and a browser, so assisted dialing and
    // web links go ahead.
    WriteFile(root + "/config/mimeapps.list",
              "[Default Applications]\nx-scheme-handler/tel=dialer.desktop\nx-scheme-handler/https=browser.desktop\n");
    WriteFile(root + "/data/applications/dialer.desktop",
              "[Desktop Entry]\nType=Application\nName=Dialer\nExec=/bin/true %u\n");
    WriteFile(root + "/data/applications/browser.desktop",
              "[Desktop Entry]\nType=Application\nName=Browser\nExec=/bin/true %u\n");
    // The system's shared MIME database, as Qt reads it on a desktop; the
    // system's programs stay out of sight.
    QDir().mkpath(root + "/data");
    QFile::link("/usr/share/mime", root + "/data/mime");
    ::setenv("PATH", (root + "/bin:" + qgetenv("PATH")).toLocal8Bit().constData(), 1);
    ::setenv("HOME", root.toLocal8Bit().constData(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/config").toLocal8Bit().constData(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/data").toLocal8Bit().constData(), 1);
    ::setenv("XDG_DATA_DIRS", (root + "/none").toLocal8Bit().constData(), 1);
    ::setenv("XDG_RUNTIME_DIR", root.toLocal8Bit().constData(), 1);
    ::unsetenv("XDG_CURRENT_DESKTOP");
    ::unsetenv("DESKTOP_SESSION");
    ::unsetenv("BROWSER");
    ::chmod(root.toLocal8Bit().constData(), 0700);

    QByteArray display;
    const pid_t server = StartDisplay(display);
    if (server < 0) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    ::setenv("DISPLAY", display.constData(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    int rc;
    {
        QApplication app(argc, argv);
        TestDesktopLinks test;
        rc = QTest::qExec(&test, argc, argv);
    }
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    return rc;
}

#include "test_desktop_links.moc"
