// sound/sound_startup.h — sound start-up and shut-down.
#pragma once

namespace sound {

// Stops the music and the output and releases module and driver; nothing when sound is not active.
void soundShutdown();

}  // namespace sound
