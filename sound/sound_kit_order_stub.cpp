// Stand-in for the music order query until the sound kit provides it: the music never moves.
#include "sound/sound_kit.h"

namespace sound {

uint8_t currentMusicOrder() { return 0; }

}  // namespace sound
