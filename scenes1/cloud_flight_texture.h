// scenes1/cloud_flight_texture.h — the cloud texture of the cloud flight, grown by a recursive plasma
// fractal from the show's random generator. The texture is a 256 x 256 picture in one 64 KB block:
// texel (x, y) is the byte at offset (256 y + x) mod 65536, so the coordinate 256 wraps onto the next
// row (or onto row 0). Every texel ends between 2 and 250.
#pragma once

#include <cstdint>

namespace scenes1 {

inline constexpr uint8_t CloudSeedValue = 128;  // texel (0, 0) before the plasma runs

// Sets texel (0, 0) to 128, then runs the plasma over (0, 0)-(256, 256), drawing from the show's
// random generator. Returns the number of plasma calls made (87381 for the whole texture).
int32_t growCloudTexture(uint8_t* texels);

// The plasma's displacement of one new texel: `sum` of `n` corner values, `size` the square's width
// plus height, `random` one draw (0..32767). Limited to 2..250.
uint8_t cloudDisplace(int32_t sum, int16_t n, uint16_t size, int16_t random);

}  // namespace scenes1
