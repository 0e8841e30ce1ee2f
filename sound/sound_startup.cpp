#include "sound/sound_startup.h"

#include "show/program.h"

namespace sound {

void soundShutdown() {
    if (!show::program().soundActive) return;
    // The kit's stop and free operations join here with the sound kit.
}

}  // namespace sound
