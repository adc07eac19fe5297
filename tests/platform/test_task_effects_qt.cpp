// The desktop side of firing a task: a real program start with its arguments
// passed literally, documents handed to the desktop, and the task log.
#include <QtTest>

#include "core/reminder.h"
#include "core/task_log.h"
#include "platform/shell_open.h"
#include "platform/task_effects_qt.h"
#include "support/cp1251.h"
#include "support/temp_dir.h"

using namespace kv;

class TestTaskEffectsQt : public QObject {
    Q_OBJECT

private slots:
    void startsTheProgramWithLiteralArguments() {
        kvtest::TempDir dir;
        QtShellOpen desktop;
        QtTaskEffects fx(desktop);
        TReminderRecord task;
        task.action = kRunProgram;
        // Shell syntax in the arguments must arrive as plain file names.
        const std::string folder = dir.path().string();
        // The quoted "$(echo x)" and the unquoted b;c must each become one file name; a shell
        // would run echo and split at the semicolon.
        task.actiontext = "/usr/bin/touch \"" + folder + "/$(echo x)\" " + folder + "/b;c";
        QVERIFY(task.FireReminder(fx, kTriggerUser, Now()));
        QTRY_VERIFY(std::filesystem::exists(dir / "$(echo x)"));
        QTRY_VERIFY(std::filesystem::exists(dir / "b;c"));
        // No file x means no command substitution happened.
        QVERIFY(!std::filesystem::exists(dir / "x"));
    }

    // A start that fails makes FireReminder return false, and the effects stop any sound before
    // the default beep, in that order.
    void aProgramThatCannotStartBeepsAndFails() {
        QtShellOpen desktop;
        QtTaskEffects fx(desktop);
        QStringList heard;
        fx.stop_sound = [&] { heard << "stop"; };
        fx.default_beep = [&] { heard << "beep"; };
        TReminderRecord task;
        task.action = kRunProgram;
        task.actiontext = "/nonexistent/program --flag";
        QVERIFY(!task.FireReminder(fx, kTriggerTimer, Now()));
        QCOMPARE(heard, (QStringList{"stop", "beep"}));
    }

    // With no arguments the document goes to the desktop as a File call. With an argument it goes
    // as a Program call that carries the arguments.
    void documentsGoToTheDesktopHandler() {
        kvtest::TempDir dir;
        const auto doc = dir / "note.txt";
        kvtest::WriteCp1251File(doc, "text");
        FakeShellOpen shell;
        QtTaskEffects fx(shell);
        QVERIFY(fx.StartProgram(doc.string(), {}));
        QVERIFY(fx.StartProgram(doc.string(), {"arg"}));
        QCOMPARE(shell.calls.size(), size_t(2));
        QCOMPARE(shell.calls[0].kind, FakeShellOpen::Call::File);
        QCOMPARE(shell.calls[1].kind, FakeShellOpen::Call::Program);
        QCOMPARE(shell.calls[1].arguments, QStringList{"arg"});
    }

    // The log goes to the temporary folder, and logging is switched off again right after firing.
    // The expected line shows the CR LF inside the task text turned into a single space and the
    // line ended by CR LF.
    void writesTheTaskLogLine() {
        kvtest::TempDir dir;
        SetTaskLogFolder(dir.path());
        SetLogTasksExecution(true);
        QtShellOpen desktop;
        QtTaskEffects fx(desktop);
        TReminderRecord task;
        task.actiontext = kvtest::W("Позвонить\r\nмаме");
        QVERIFY(task.FireReminder(fx, kTriggerUser, Now()));
        SetLogTasksExecution(false);
        const std::string log = kvtest::ReadFileBytes(TaskLogFileName());
        QVERIFY2(log.find("SMSG (MAN):\tПозвонить маме\r\n") != std::string::npos, log.c_str());
    }
};

QTEST_MAIN(TestTaskEffectsQt)
#include "test_task_effects_qt.moc"
