// app/show_length.h — how long the show runs (show time), for progress bars. Part one waits 8 s
// after its last picture without sound and 4 s with it; where scenes follow the music, the tunes
// decide the rest. Taken from runs of the built packs; a test holds them to the real lengths.
#pragma once

#include <cstdint>

namespace app {

inline constexpr uint32_t PartOneSilentMs = 214646;
inline constexpr uint32_t PartOneWithSoundMs = 210660;
inline constexpr uint32_t PartTwoMs = 159430;

inline uint32_t expectedShowMs(bool partTwoOnly, bool withSound) {
    if (partTwoOnly) return PartTwoMs;
    return (withSound ? PartOneWithSoundMs : PartOneSilentMs) + PartTwoMs;
}

}  // namespace app
