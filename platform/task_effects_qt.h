#pragma once
// The desktop side of a firing task: the task log and starting programs are
// done here; sounds, beeps and the reminder pop-up are handed to whoever
// owns them (the main window installs those callbacks).
#include <functional>
#include <string>
#include <vector>

#include "core/task_effects.h"

namespace kv {

class IShellOpen;

class QtTaskEffects : public ITaskEffects {
public:
    // Programs and documents of tasks go through `shell`.
    explicit QtTaskEffects(IShellOpen& shell) : shell_(shell) {}

    std::function<void(const std::string& file)> play_sound;
    std::function<void(int frequency_hz, int duration_ms)> tone;
    std::function<void()> stop_sound;
    std::function<void()> default_beep;
    std::function<void(const std::string& text, TReminderRecord& task, bool by_timer, TDateTime when)>
        show_popup;

    void WriteTaskLog(std::string_view line) override;
    void PlaySoundFile(const std::string& file) override;
    void Beep(int frequency_hz, int duration_ms) override;
    void StopSound() override;
    void DefaultBeep() override;
    void ShowReminderPopup(const std::string& text, TReminderRecord& task, bool by_timer,
                           TDateTime when) override;
    // A document (an existing file that is not executable, or a folder) given
    // without arguments goes to the desktop's handler; anything else starts
    // as a program with exactly these arguments, never through a shell.
    bool StartProgram(const std::string& program, const std::vector<std::string>& args) override;

private:
    IShellOpen& shell_;
};

}  // namespace kv
