// What a firing task plays, from the task record to the sound player.
#include <QtTest>

#include "core/reminder.h"
#include "platform/shell_open.h"
#include "platform/task_sounds.h"
#include "support/cp1251.h"

using namespace kv;
using kvtest::W;

class TaskSoundsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test: it clears the fake's record and attaches the fake player to the
    // shared effects again.
    void init() {
        player_.calls.clear();
        AttachSoundPlayer(effects_, player_);
    }

    // A sound file name of blanks only counts as none, so the tone plays: 2000 Hz for 777 ms.
    void aTaskWithoutAFilePlaysTheTone() {
        TReminderRecord task;
        task.playsound = true;
        task.soundfile = "   ";
        task.action = -1;  // neither a message nor a program: only the sound
        QVERIFY(task.FireReminder(effects_, kTriggerTimer, Now()));
        QCOMPARE(player_.calls, std::vector<std::string>{"tone 2000 777"});
    }

    void aTaskWithAFilePlaysIt() {
        TReminderRecord task;
        task.playsound = true;
        // Blanks around the file name are trimmed before the name reaches the player.
        task.soundfile = W(" /звуки/звонок.wav ");
        task.action = -1;
        QVERIFY(task.FireReminder(effects_, kTriggerTimer, Now()));
        QCOMPARE(player_.calls, std::vector<std::string>{"file /звуки/звонок.wav"});
    }

    void aProgramThatFailsStopsTheSoundAndAlerts() {
        TReminderRecord task;
        task.playsound = true;
        task.action = kRunProgram;
        task.actiontext = "/nonexistent/program";
        // The sound starts before the program is tried. The failure then stops it and beeps,
        // giving the order tone, stop, beep.
        QVERIFY(!task.FireReminder(effects_, kTriggerTimer, Now()));
        QCOMPARE(player_.calls, (std::vector<std::string>{"tone 2000 777", "stop", "beep"}));
    }

private:
    QtShellOpen desktop_;
    // desktop_ is declared first, so it is constructed before effects_, which is built from it.
    QtTaskEffects effects_{desktop_};
    FakeSoundPlayer player_;
};

QTEST_MAIN(TaskSoundsTest)
#include "test_task_sounds.moc"
