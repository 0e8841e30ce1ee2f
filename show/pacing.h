// show/pacing.h — the waits every scene loop is made of: for the tick counter to move, and for the
// music to reach an order. Each wait idles the machine inside its loop, so real time sleeps and
// virtual time jumps to the next event.
#pragma once

#include <cstdint>

namespace show {

// Waits until the low 16 bits of TickCounter differ from `last`; returns them.
uint16_t waitForTickChange(uint16_t last);
// True when the sound is on and the music has reached `order` (a loop "runs while the order is
// below it").
bool musicReached(uint8_t order);
// With the sound on, waits until the music reaches `order`; without sound returns at once. A tune
// that cannot get there (damaged) does not hold the show: the wait also ends once the music has
// played through its end, or has stayed on one order for StalledOrderMs of show time.
void waitForMusicOrder(uint8_t order);
// Longer than any order of a tune the show plays (theirs last about ten seconds at most).
inline constexpr uint32_t StalledOrderMs = 60000;
// Low 16 bits of TickCounter minus sceneStartTick: the ticks since the animation began.
uint16_t ticksSinceSceneStart();

}  // namespace show
