/*
 * Routes the sound callbacks of task effects to one player held by reference, turning a task's
 * Windows-1251 file name into UTF-8 before the player sees it.
 */
#include "platform/task_sounds.h"

#include "core/text1251.h"

namespace kv {

void AttachSoundPlayer(QtTaskEffects& effects, ISoundPlayer& player) {
    effects.play_sound = [&player](const std::string& file) {
        player.PlayFile(QString::fromStdString(Cp1251ToUtf8(file)));
    };
    effects.tone = [&player](int frequency_hz, int duration_ms) { player.PlayTone(frequency_hz, duration_ms); };
    effects.stop_sound = [&player] { player.Stop(); };
    effects.default_beep = [&player] { player.DefaultBeep(); };
}

}  // namespace kv
