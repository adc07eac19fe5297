#pragma once
// The sounds of firing tasks go to one player: a task's sound file, the
// tone of a task without one, stopping them, and the desktop's alert.
#include "platform/sound_player.h"
#include "platform/task_effects_qt.h"

namespace kv {

// The player must outlive the effects' use of it.
void AttachSoundPlayer(QtTaskEffects& effects, ISoundPlayer& player);

}  // namespace kv
