// platform/sound_card.h — the sound card and its player: a GDM module played through libopenmpt,
// heard through SDL audio in real time, mixed offline in step with the clock in virtual time.
// (The full kit of operations lands with the sound work; this is the part the machine drives.)
#pragma once

#include <cstdint>

namespace platform {

class SoundCard {
public:
    virtual ~SoundCard() = default;
    // Virtual time moved on to `cycles`: mix up to there.
    virtual void advanceTo(uint64_t /*cycles*/) {}
};

}  // namespace platform
