#pragma once
// The preview player's sound output on Qt Multimedia. Positions and the
// length are in milliseconds; loading waits until the file is ready (or
// fails) so the player sees it whole, as it expects.

#include "exercise/objects/soundplayer.h"

#include <memory>

namespace vellumo::exercise {

std::unique_ptr<SoundOutput> MakeQtSoundOutput();

} // namespace vellumo::exercise
