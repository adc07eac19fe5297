// Starting programs from a command line: argument lists, documents handed
// to the desktop, and the system's reason when nothing starts.
#include <QtTest>
#include <fstream>
#include <sys/stat.h>

#include "platform/program_start.h"
#include "platform/shell_open.h"
#include "support/cp1251.h"
#include "support/temp_dir.h"

using namespace kv;
using namespace kvtest;
namespace fs = std::filesystem;

namespace {

// Writes the bytes unchanged (binary mode), then sets the permission bits. The stream is a
// temporary, so the file is written and closed before chmod runs.
void WriteFile(const fs::path& path, const std::string& text, mode_t mode) {
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), mode);
}

}  // namespace

class ProgramStartTest : public QObject {
    Q_OBJECT
private slots:
    void startsTheProgramWithItsArgumentsAndNoShell();
    void failuresCarryTheSystemErrorNumber_data();
    void failuresCarryTheSystemErrorNumber();
    void aDocumentGoesToTheDesktopHandler();
    void errorTextShowsTheNumberTwice();
};

// The script's name has a space in it, so the command quotes it. The expected marker holds one
// line per argument: "two words" stays whole, and $HOME and ;echo arrive as plain text.
void ProgramStartTest::startsTheProgramWithItsArgumentsAndNoShell() {
    TempDir dir;
    const fs::path script = dir / "my script.sh";
    // Each argument on its own line: a shell would have split or expanded them.
    WriteFile(script, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$MARK\"\n", 0700);
    const fs::path marker = dir / "marker";
    // The started program inherits this environment; that is how the script learns where to write.
    qputenv("MARK", QByteArray::fromStdString(marker.string()));
    const std::string command = "\"" + script.string() + "\" \"two words\" $HOME ;echo";
    QtShellOpen desktop;
    const ProgramStart started = StartCommandLine(desktop, command);
    QVERIFY(started.ok);
    // The program runs on its own, so the test waits until the marker has content before comparing
    // it.
    QTRY_VERIFY(fs::exists(marker) && fs::file_size(marker) > 0);
    QTRY_COMPARE(QString::fromStdString(ReadFileBytes(marker)), QString("two words\n$HOME\n;echo\n"));
}

void ProgramStartTest::failuresCarryTheSystemErrorNumber_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("error");
    // "%1" stands for the temporary folder, and the last column is the errno that StartCommandLine
    // must report.
    QTest::newRow("missing file") << "" << "%1/nothing-here --x" << ENOENT;
    QTest::newRow("missing on PATH") << "" << "no-such-program-kv --x" << ENOENT;
    QTest::newRow("not executable, with arguments") << "plain" << "%1/plain.txt --x" << EACCES;
    QTest::newRow("a folder with arguments") << "" << "%1 --x" << EISDIR;
    QTest::newRow("executable bits, no interpreter") << "garbage" << "%1/garbage.bin --x" << ENOEXEC;
    // A command of blanks alone is reported like a missing program.
    QTest::newRow("blanks only") << "" << "   " << ENOENT;
}

void ProgramStartTest::failuresCarryTheSystemErrorNumber() {
    QFETCH(QString, setup);
    QFETCH(QString, command);
    QFETCH(int, error);
    TempDir dir;
    WriteFile(dir / "plain.txt", "text\n", 0600);
    // An executable file of 11 bytes that is neither a native binary nor a script with an
    // interpreter line, so starting it fails with ENOEXEC.
    WriteFile(dir / "garbage.bin", std::string("\x01\x02\x03\x04garbage", 11), 0700);
    // Only rows that mention the folder get its path filled in.
    if (command.contains("%1")) command = command.arg(QString::fromStdString(dir.path().string()));
    QtShellOpen desktop;
    const ProgramStart started = StartCommandLine(desktop, command.toStdString());
    QVERIFY(!started.ok);
    QCOMPARE(started.error, error);
}

// A file with no execute bit and no arguments is handed to the shell-open handler as a File call.
// When the handler refuses, the error is ENOEXEC, and both attempts are recorded.
void ProgramStartTest::aDocumentGoesToTheDesktopHandler() {
    TempDir dir;
    WriteFile(dir / "notes.txt", "text\n", 0600);
    FakeShellOpen fake;
    const ProgramStart opened = StartCommandLine(fake, (dir / "notes.txt").string());
    // The fake refuses from now on, so only the second call fails.
    fake.result = false;
    const ProgramStart refused = StartCommandLine(fake, (dir / "notes.txt").string());
    QVERIFY(opened.ok);
    QVERIFY(!refused.ok);
    QCOMPARE(refused.error, ENOEXEC);
    QCOMPARE(fake.calls.size(), size_t(2));
    QCOMPARE(fake.calls[0].kind, FakeShellOpen::Call::File);
    QCOMPARE(fake.calls[0].target, QString::fromStdString((dir / "notes.txt").string()));
}

void ProgramStartTest::errorTextShowsTheNumberTwice() {
    // 13 appears in decimal and as four-digit upper-case hexadecimal (000D), and the two lines are
    // joined by CR LF.
    QCOMPARE(QString::fromStdString(U(ProgramStartErrorText(13))),
             QString("При запуске программы произошла ошибка.\r\nКод ошибки: 13 (000D)."));
}

QTEST_MAIN(ProgramStartTest)
#include "test_program_start.moc"
