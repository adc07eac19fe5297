/*
 * Carries out a firing task's effects: the log line goes to the core task log, sounds, beeps and
 * the pop-up to callbacks the owner installs (skipped while unset), and programs through the shell
 * opener.
 */
#include "platform/task_effects_qt.h"

#include <QFileInfo>
#include <QStringList>

#include "core/task_log.h"
#include "platform/shell_open.h"
#include "platform/qstr.h"

namespace kv {

void QtTaskEffects::WriteTaskLog(std::string_view line) { kv::WriteTaskLog(line); }

void QtTaskEffects::PlaySoundFile(const std::string& file) {
    if (play_sound) play_sound(file);
}

void QtTaskEffects::Beep(int frequency_hz, int duration_ms) {
    if (tone) tone(frequency_hz, duration_ms);
}

void QtTaskEffects::StopSound() {
    if (stop_sound) stop_sound();
}

void QtTaskEffects::DefaultBeep() {
    if (default_beep) default_beep();
}

void QtTaskEffects::ShowReminderPopup(const std::string& text, TReminderRecord& task, bool by_timer,
                                      TDateTime when) {
    if (show_popup) show_popup(text, task, by_timer, when);
}

bool QtTaskEffects::StartProgram(const std::string& program, const std::vector<std::string>& args) {
    const QString path = ToQ(program);
    QStringList arguments;
    for (const auto& a : args) arguments << ToQ(a);
    const QFileInfo info(path);
    // Without arguments, an existing folder or non-executable file counts as a document, opened by
    // its absolute path; if the desktop later refuses it, the sound stops and the alert plays.
    if (arguments.isEmpty() && info.exists() && (info.isDir() || !info.isExecutable()))
        return shell_.OpenFile(info.absoluteFilePath(), [this] {
            StopSound();
            DefaultBeep();
        });
    return shell_.StartProgram(path, arguments);
}

}  // namespace kv
