// platform/web/worklet_sound_card.h — the web page's sound card: libopenmpt (compiled into the
// page) mixes on the show's thread inside its waits, a little ahead of the speakers, and the page's
// audio worklet plays the mix. The order position reported is the one being heard: the frame the
// worklet has played, as it reports it. Before the scene the run starts at, nothing is heard: the
// module is passed over as a draft, as the offline card does, and goes on from there when heard.
#pragma once

#include <functional>
#include <memory>

#include "platform/sound_card.h"

namespace platform {

std::unique_ptr<SoundCard> makeWorkletSoundCard(std::function<bool()> live);

}  // namespace platform
