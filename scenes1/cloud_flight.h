// scenes1/cloud_flight.h — Cloud flight: a flight through a tunnel walled with a fractal cloud
// texture. Called twice: set-up (argument 1) grows the texture while the screen is still in text
// mode and keeps it in the program record; run (argument 0) builds the tunnel tables, flies for 400
// ticks (or until music order 6), fades out over 40 ticks and frees everything, texture included.
// The run needs the FrameBuffer as DrawTarget and the tick timer at 60 Hz.
#pragma once

#include <cstdint>

namespace scenes1 {

inline constexpr uint32_t CloudFlightTicks = 400;
inline constexpr uint32_t CloudFadeTicks = 40;
inline constexpr uint8_t CloudFlightMusicOrder = 6;

void cloudFlight(int16_t setUp);

}  // namespace scenes1
