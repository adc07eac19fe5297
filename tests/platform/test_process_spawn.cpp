// Programs started without a copy of our memory map: what reaches them,
// what does not, and that they are collected when they end.
#include <QElapsedTimer>
#include <QtTest>
#include <QScopeGuard>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <fstream>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/process_spawn.h"
#include "support/cp1251.h"
#include "support/temp_dir.h"

using namespace kv;
using namespace kvtest;
namespace fs = std::filesystem;

namespace {

QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

void WriteScript(const fs::path& path, const std::string& text, mode_t mode = 0700) {
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), mode);
}

// The threads of this process.
int ThreadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& task : fs::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// The stat line of a process; empty once it is gone (it may go while read).
std::string ProcStat(const std::string& pid) {
    std::ifstream f("/proc/" + pid + "/stat");
    std::string line;
    std::getline(f, line);
    return line;
}

// The processes whose parent we are, by their state letter ('Z' for one
// that ended and was not collected).
std::map<pid_t, char> OurChildren() {
    std::map<pid_t, char> children;
    const pid_t self = ::getpid();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string stat = ProcStat(entry.path().filename().string());
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == self)
            children[static_cast<pid_t>(std::stoi(entry.path().filename().string()))] = state;
    }
    return children;
}

// Whether the process still runs (one that ended counts as gone, collected
// or not: collecting it is its new parent's business).
bool Running(pid_t pid) {
    const std::string stat = ProcStat(std::to_string(pid));
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z' && stat[close + 2] != 'X';
}

// Waits until the script wrote its last line ("end").
QString ReportOf(const fs::path& report) {
    QString text;
    (void)QTest::qWaitFor([&] {
        text = QString::fromStdString(fs::exists(report) ? ReadFileBytes(report) : std::string());
        return text.endsWith("end\n");
    }, 5000);
    return text;
}

}  // namespace

class ProcessSpawnTest : public QObject {
    Q_OBJECT
private slots:
    void argumentsArriveWholeInTheWorkingDirectory();
    void itsOwnSessionNoDescriptorOfOursAndNoZombie();
    void failuresSetTheSystemErrorNumber_data();
    void failuresSetTheSystemErrorNumber();
    void outputAndExitCodeAreRead();
    void aProgramThatOutstaysItsTimeIsKilled_data();
    void aProgramThatOutstaysItsTimeIsKilled();
    void aProgramThatOutstaysItsTimeEndsWithItsWholeGroup();
    void manyProgramsShareOneWaitingThreadAndLeaveNoZombie();
    void helpersStillAskedAreEndedWithTheProgram();
    void manyRunningProgramsLeaveTheDescriptorsToTheProgram();
};

void ProcessSpawnTest::argumentsArriveWholeInTheWorkingDirectory() {
    TempDir dir;
    const fs::path work = dir / "рабочая папка";
    fs::create_directories(work);
    const fs::path report = dir / "report";
    WriteScript(dir / "args.sh", "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; echo end; } > \"$0.out\"\n");
    const QStringList arguments{"two words", "-n", "", "$HOME", "Привет", "a\"b;c", "*"};
    QVERIFY(SpawnDetached(Q(dir / "args.sh"), arguments, Q(work)));
    QCOMPARE(ReportOf(dir / "args.sh.out"),
             Q(work) + "\n[two words]\n[-n]\n[]\n[$HOME]\n[Привет]\n[a\"b;c]\n[*]\nend\n");
}

void ProcessSpawnTest::itsOwnSessionNoDescriptorOfOursAndNoZombie() {
    TempDir dir;
    // A descriptor left open across exec, at a number the shell does not use.
    const int ours = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    QVERIFY(ours >= 0);
    QVERIFY(::dup2(ours, 100) == 100);
    ::close(ours);
    WriteScript(dir / "probe.sh",
                "#!/bin/sh\n{ echo $$; cut -d' ' -f6 /proc/$$/stat;"
                " if [ -e /proc/$$/fd/100 ]; then echo inherited; else echo closed; fi; echo end; } > \"$0.out\"\n");
    QVERIFY(SpawnDetached(Q(dir / "probe.sh"), {}));
    const QStringList lines = ReportOf(dir / "probe.sh.out").split('\n');
    ::close(100);
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[1], lines[0]);  // the session it leads is its own
    QCOMPARE(lines[2], QString("closed"));
    // Once it ends nothing is left of it, not even an exit status to collect.
    const fs::path proc = fs::path("/proc") / lines[0].toStdString();
    QTRY_VERIFY_WITH_TIMEOUT(!fs::exists(proc), 5000);
}

void ProcessSpawnTest::failuresSetTheSystemErrorNumber_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("error");
    QTest::newRow("missing file") << "%1/nothing-here" << ENOENT;
    QTest::newRow("missing on PATH") << "no-such-program-kv" << ENOENT;
    QTest::newRow("empty") << "" << ENOENT;
    QTest::newRow("not executable") << "%1/plain.txt" << EACCES;
    QTest::newRow("executable bits, no interpreter") << "%1/garbage.bin" << ENOEXEC;
}

void ProcessSpawnTest::failuresSetTheSystemErrorNumber() {
    QFETCH(QString, program);
    QFETCH(int, error);
    TempDir dir;
    WriteScript(dir / "plain.txt", "text\n", 0600);
    WriteScript(dir / "garbage.bin", std::string("\x01\x02\x03\x04garbage", 11));
    if (program.contains("%1")) program = program.arg(Q(dir.path()));
    errno = 0;
    QVERIFY(!SpawnDetached(program, {"--x"}));
    QCOMPARE(errno, error);
    QVERIFY(!SpawnAndRead(program, {}, 1000).finished);
}

void ProcessSpawnTest::outputAndExitCodeAreRead() {
    // More than a pipe holds, so the reading cannot wait for the end.
    const SpawnedOutput run = SpawnAndRead("sh", {"-c", "head -c 200000 /dev/zero | tr '\\0' x; read a; echo \"[$a]\"; exit 3"}, 5000);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(run.output.size(), 200000 + 3);
    QVERIFY(run.output.endsWith("x[]\n"));  // nothing came on its input
}

void ProcessSpawnTest::aProgramThatOutstaysItsTimeIsKilled_data() {
    QTest::addColumn<QString>("script");
    QTest::newRow("silent") << "echo started; sleep 30";
    QTest::newRow("closed its output first") << "echo started; exec >&-; sleep 30";
}

void ProcessSpawnTest::aProgramThatOutstaysItsTimeIsKilled() {
    QFETCH(QString, script);
    QElapsedTimer clock;
    clock.start();
    const SpawnedOutput run = SpawnAndRead("sh", {"-c", script}, 300);
    QVERIFY(!run.finished);
    QCOMPARE(run.output, QByteArray("started\n"));
    QVERIFY2(clock.elapsed() < 5000, "waited for the program instead of killing it");
}

// A helper that hangs may have started programs of its own: ending it must
// end them too, or they run on with nobody to stop them.
void ProcessSpawnTest::aProgramThatOutstaysItsTimeEndsWithItsWholeGroup() {
    const SpawnedOutput run = SpawnAndRead("sh", {"-c", "sleep 1000 & echo $!; wait"}, 300);
    QVERIFY(!run.finished);
    bool isNumber = false;
    const pid_t child = run.output.trimmed().toInt(&isNumber);
    QVERIFY2(isNumber, run.output.constData());
    QTRY_VERIFY_WITH_TIMEOUT(!Running(child), 2000);
}

// Each program used to get a thread of its own that waited for it.
void ProcessSpawnTest::manyProgramsShareOneWaitingThreadAndLeaveNoZombie() {
    // The first start brings the waiting thread up, if nothing did before.
    QVERIFY(SpawnDetached("true", {}));
    QTRY_VERIFY_WITH_TIMEOUT(OurChildren().empty(), 5000);
    const int threadsBefore = ThreadCount();
    constexpr int kPrograms = 200;
    // They run until the test ends them, however slowly the machine starts them.
    for (int i = 0; i < kPrograms; ++i) QVERIFY(SpawnDetached("sleep", {"1000"}));
    const std::map<pid_t, char> running = OurChildren();
    QCOMPARE(running.size(), size_t(kPrograms));
    QCOMPARE(ThreadCount(), threadsBefore);
    for (const auto& [pid, state] : running) ::kill(pid, SIGKILL);
    QTRY_VERIFY_WITH_TIMEOUT(OurChildren().empty(), 30000);
}

// A program that ends while a helper it asked has not answered takes the
// helper and what the helper started with it.
void ProcessSpawnTest::helpersStillAskedAreEndedWithTheProgram() {
    TempDir dir;
    const fs::path report = dir.path() / "report";
    // Nothing of the test's own output is kept open by what is left over.
    const QString script = QString("exec >/dev/null 2>&1; sleep 1000 & echo $$ $! >%1.tmp; mv %1.tmp %1; wait").arg(Q(report));
    const SpawnedOutput run = SpawnAndRead(QCoreApplication::applicationFilePath(), {"--ask-helper-and-end", script, Q(report)}, 20000);
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    const QStringList pids = QString::fromStdString(ReadFileBytes(report)).split(' ');
    QCOMPARE(pids.size(), 2);
    const pid_t helper = pids[0].toInt(), grandchild = pids[1].trimmed().toInt();
    QVERIFY(helper > 0 && grandchild > 0);
    const auto leftOver = qScopeGuard([helper] { ::kill(-helper, SIGKILL); });
    QTRY_VERIFY_WITH_TIMEOUT(!Running(helper) && !Running(grandchild), 2000);
}

// A program that started many others, still running, opens files as
// before, still gets answers from its helpers, and collects every program
// once it ends, all with few descriptors to have.
void ProcessSpawnTest::manyRunningProgramsLeaveTheDescriptorsToTheProgram() {
    const SpawnedOutput run =
        SpawnAndRead(QCoreApplication::applicationFilePath(), {"--many-programs-few-descriptors"}, 60000);
    QVERIFY(run.finished);
    QCOMPARE(run.output, QByteArray("started 200, opened 16 of 16, answered [hello], left 0"));
}

// As a program of its own, with at most 64 descriptors: starts 200 programs
// that run on, opens what a quarter of the descriptors allows, asks a
// helper, ends the programs and waits until they are collected.
int ManyProgramsFewDescriptors(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    constexpr int kLimit = 64, kPrograms = 200, kFiles = kLimit / 4;
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = kLimit;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return std::printf("cannot lower the limit"), 1;
    int started = 0;
    for (int i = 0; i < kPrograms; ++i) started += SpawnDetached("sleep", {"60"}) ? 1 : 0;
    std::vector<int> files;
    for (int i = 0; i < kFiles; ++i) {
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd >= 0) files.push_back(fd);
    }
    const SpawnedOutput helper = SpawnAndRead("echo", {"hello"}, 20000);
    for (const int fd : files) ::close(fd);
    for (const auto& [pid, state] : OurChildren()) ::kill(pid, SIGTERM);
    const bool collected = QTest::qWaitFor([] { return OurChildren().empty(); }, 20000);
    std::printf("started %d, opened %d of %d, answered [%s], left %d", started, int(files.size()), kFiles,
                helper.output.trimmed().constData(), collected ? 0 : int(OurChildren().size()));
    return 0;
}

// As a program of its own: asks a helper that never answers, waits until
// the helper has started its own child, and ends.
int AskHelperAndEnd(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const fs::path report = argv[3];
    QObject context;
    SpawnAndReadAside("sh", {"-c", argv[2]}, 600000, &context, [](const SpawnedOutput&) {});
    for (int i = 0; i < 1000 && !fs::exists(report); ++i) ::usleep(10000);
    return fs::exists(report) ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--ask-helper-and-end") return AskHelperAndEnd(argc, argv);
    if (argc == 2 && std::string(argv[1]) == "--many-programs-few-descriptors") return ManyProgramsFewDescriptors(argc, argv);
    QCoreApplication app(argc, argv);
    ProcessSpawnTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_process_spawn.moc"
