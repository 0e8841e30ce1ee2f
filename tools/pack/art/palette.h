// Palette building for the picture generators: 256 entries of 8-bit (red, green, blue), the form
// the pictures store. A ramp fills consecutive indices from a dark colour to a bright one; a
// gradient runs through several colours; the nearest-colour search maps a wanted colour to an
// index. Integer arithmetic only, so every machine builds the same palettes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace pack::art {

using Palette = std::array<uint8_t, 768>;

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

Rgb colourAt(const Palette& palette, int index);
void setColour(Palette& palette, int index, Rgb colour);

// The colour a fraction num/den of the way from a to b (rounded to nearest).
Rgb mix(Rgb a, Rgb b, int num, int den);

// Indices first .. first+count-1 from `from` (at first) to `to` (at the last index), evenly.
void setRamp(Palette& palette, int first, int count, Rgb from, Rgb to);

// How a gradient's in-between colours round. Nearest: each channel to the nearest value. Cut: the
// position along the gradient in 1/65536 steps of a segment, each channel cut towards the stop the
// segment starts from (some pictures were painted with it, and it is part of their bytes).
enum class GradientRounding { Nearest, Cut };

// Indices first .. first+count-1 through the stops, evenly spaced: the first stop at `first`, the
// last at the last index. One stop fills the range with it.
void setGradient(Palette& palette, int first, int count, std::span<const Rgb> stops,
                 GradientRounding rounding = GradientRounding::Nearest);

// A stop at a position 0..1000 of the range (per mille), for unevenly spaced gradients.
struct GradientStop {
    int position = 0;  // 0 = first index, 1000 = last index; stops in ascending order
    Rgb colour;
};
void setGradient(Palette& palette, int first, int count, std::span<const GradientStop> stops);

// Squared distance of two colours, weighted 2:4:3 for red, green, blue (closer to how the eye
// sees differences than plain RGB).
int32_t colourDistance(Rgb a, Rgb b);

// The index among first .. first+count-1 whose colour is nearest to `colour`; the lowest such
// index on ties.
uint8_t nearestColour(const Palette& palette, Rgb colour, int first = 0, int count = 256);

}  // namespace pack::art
