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
    platform::Machine& m = machine();
    m.sceneLog().noteOrderQuery(order, m.showTimeMs());
    if (!program().soundActive) return;
    uint8_t heard = sound::currentMusicOrder();
    uint32_t heardSinceMs = m.showTimeMs();
    while (program().soundActive && heard < order) {
        // Music that has played through its end only comes back to orders it has played; music that
        // is not getting on will not be there in time. Either way the scene goes on as without sound.
        if (sound::musicEnded() || m.showTimeMs() - heardSinceMs >= StalledOrderMs) return;
        m.idle();
        const uint8_t now = sound::currentMusicOrder();
        if (now != heard) heardSinceMs = m.showTimeMs();
        heard = now;
    }
}

// The subtraction wraps unsigned, so a start tick of 0xFFFFFFFE and a counter of 3 still give 5.
// Spans of 65536 ticks or more lose their high bits.
uint16_t ticksSinceSceneStart() {
    ProgramVars& p = program();
    return static_cast<uint16_t>(p.TickCounter.load() - p.sceneStartTick);
}

}  // namespace show
