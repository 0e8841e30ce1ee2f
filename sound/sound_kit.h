// sound/sound_kit.h — the operations used on the sound kit.
#pragma once

#include <cstdint>

namespace sound { uint8_t currentMusicOrder(); }
