/*
 * Paces scenes by polling: the waits reread the tick counter or the music order and idle the
 * machine between reads, while the two other functions answer at once.
 */
#include "show/pacing.h"

#include "show/program.h"
#include "sound/sound_kit.h"

namespace show {

uint16_t waitForTickChange(uint16_t last) {
    for (;;) {
        const uint16_t now = static_cast<uint16_t>(program().TickCounter.load());
        if (now != last) return now;
        machine().idle();
    }
}

bool musicReached(uint8_t order) {
    machine().sceneLog().noteOrderQuery(order, machine().showTimeMs());
    return program().soundActive && sound::currentMusicOrder() >= order;
}

void waitForMusicOrder(uint8_t order) {
    machine().sceneLog().noteOrderQuery(order, machine().showTimeMs());
    while (program().soundActive && sound::currentMusicOrder() < order) machine().idle();
}

// The subtraction wraps unsigned, so a start tick of 0xFFFFFFFE and a counter of 3 still give 5.
// Spans of 65536 ticks or more lose their high bits.
uint16_t ticksSinceSceneStart() {
    ProgramVars& p = program();
    return static_cast<uint16_t>(p.TickCounter.load() - p.sceneStartTick);
}

}  // namespace show
