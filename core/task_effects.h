#pragma once
// What a firing task does to the world outside the record: the task log,
// sounds, the reminder pop-up and starting programs.  Whoever carries tasks
// out (the timer of the main window) passes its effects to each task it
// fires; tests pass a recorder.
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime.h"

namespace kv {

class TReminderRecord;

class ITaskEffects {
public:
    virtual ~ITaskEffects() = default;
    // One task-log line (Windows-1251 text, no line end).
    virtual void WriteTaskLog(std::string_view line) = 0;
    // Plays a sound file without waiting for it.
    virtual void PlaySoundFile(const std::string& file) = 0;
    // A tone of that frequency and length.
    virtual void Beep(int frequency_hz, int duration_ms) = 0;
    // Stops a sound started by PlaySoundFile.
    virtual void StopSound() = 0;
    // The desktop's default alert sound.
    virtual void DefaultBeep() = 0;
    // Queues the message task in the reminder pop-up and shows it.
    virtual void ShowReminderPopup(const std::string& text, TReminderRecord& task, bool by_timer,
                                   TDateTime when) = 0;
    // Starts program with the arguments as given (never through a shell).
    // False when it cannot be started.
    virtual bool StartProgram(const std::string& program, const std::vector<std::string>& args) = 0;
};

// The effects before the program may reach the desktop (the data file not
// yet accepted): nothing is logged, shown or played, and no program starts.
class NoTaskEffects final : public ITaskEffects {
public:
    void WriteTaskLog(std::string_view) override {}
    void PlaySoundFile(const std::string&) override {}
    void Beep(int, int) override {}
    void StopSound() override {}
    void DefaultBeep() override {}
    void ShowReminderPopup(const std::string&, TReminderRecord&, bool, TDateTime) override {}
    bool StartProgram(const std::string&, const std::vector<std::string>&) override { return false; }
};

}  // namespace kv
