/*
 * Fills runs of palette entries with blended colours and searches a run for the closest match. The
 * range functions check their run first, so a bad one throws before an entry changes; they then
 * find a pair of stops for the index, blend the pair and store the result through setColour. Ramps
 * and the nearest-rounding gradients share mix, while the cut gradient does its own 16.16
 * arithmetic.
 */
#include "tools/pack/art/palette.h"

#include <algorithm>
#include <stdexcept>

namespace pack::art {
namespace {

// From 10 to 20 at 1/4 this is (30 + 20 + 2) / 4 = 13, so the exact 12.5 rounds up.
uint8_t lerp(uint8_t a, uint8_t b, int num, int den) {
    // Rounded to nearest; num/den in 0..1.
    const int v = (int(a) * (den - num) + int(b) * num + den / 2) / den;
    return static_cast<uint8_t>(v);
}

// Without this check a run past 255 would wrap round in setColour and overwrite the first entries.
// An empty run passes.
void checkRange(int first, int count) {
    if (first < 0 || count < 0 || first + count > 256) throw std::out_of_range("palette range outside 0..255");
}

// The cut rounding of setGradient, for two or more stops over two or more indices.
void setCutGradient(Palette& palette, int first, int count, std::span<const Rgb> stops) {
    const int segments = int(stops.size()) - 1;
    for (int i = 0; i < count; ++i) {
        // With three stops over five indices, i = 1 gives 1 * 2 * 65536 / 4 = 32768, halfway
        // through the first segment.
        const int64_t position = int64_t(i) * segments * 65536 / (count - 1);  // 16.16 segments
        // The last index lands exactly on segment number `segments`, which has no stop after it;
        // the limit keeps the final pair, and t becomes 65536, giving the last stop exactly.
        const int segment = std::min(int(position / 65536), segments - 1);
        const int64_t t = position - int64_t(segment) * 65536;                 // 0..65536
        const Rgb a = stops[size_t(segment)], b = stops[size_t(segment) + 1];
        // The division truncates towards zero, so each channel stays on a's side of b.
        const auto channel = [t](uint8_t from, uint8_t to) { return uint8_t(from + (int64_t(to) - from) * t / 65536); };
        // Halfway from 10 to 13 a channel gives 11, and from 13 to 10 it gives 12, so reversing
        // the stops can change the bytes.
        setColour(palette, first + i, {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)});
    }
}

}  // namespace

Rgb colourAt(const Palette& palette, int index) {
    // The mask wraps the index into 0..255, so -1 reads entry 255 and the access stays inside the
    // array.
    const size_t i = size_t(index & 0xFF) * 3;
    return {palette[i], palette[i + 1], palette[i + 2]};
}

void setColour(Palette& palette, int index, Rgb colour) {
    const size_t i = size_t(index & 0xFF) * 3;
    palette[i] = colour.r;
    palette[i + 1] = colour.g;
    palette[i + 2] = colour.b;
}

Rgb mix(Rgb a, Rgb b, int num, int den) {
    // Returns before lerp could divide by zero; the clamps after it keep num / den in the range
    // lerp needs.
    if (den <= 0) return a;
    if (num < 0) num = 0;
    if (num > den) num = den;
    return {lerp(a.r, b.r, num, den), lerp(a.g, b.g, num, den), lerp(a.b, b.b, num, den)};
}

void setRamp(Palette& palette, int first, int count, Rgb from, Rgb to) {
    checkRange(first, count);
    if (count == 1) setColour(palette, first, from);
    for (int i = 0; i < count && count > 1; ++i) setColour(palette, first + i, mix(from, to, i, count - 1));
}

void setGradient(Palette& palette, int first, int count, std::span<const Rgb> stops, GradientRounding rounding) {
    checkRange(first, count);
    if (stops.empty() || count == 0) return;
    // Also guarantees that count - 1 and the number of segments are at least 1 in both paths
    // below.
    if (stops.size() == 1 || count == 1) {
        for (int i = 0; i < count; ++i) setColour(palette, first + i, stops[0]);
        return;
    }
    if (rounding == GradientRounding::Cut) {
        setCutGradient(palette, first, count, stops);
        return;
    }
    const int segments = int(stops.size()) - 1;
    for (int i = 0; i < count; ++i) {
        // Position along the whole gradient in units of 1/(count-1), split into segments.
        const int scaled = i * segments;  // in units of 1/(count-1) segments
        // With three stops over five indices, i = 3 gives scaled = 6, so segment 1 with remainder
        // 2 of 4: halfway from the second stop to the third.
        int seg = scaled / (count - 1);
        int rem = scaled % (count - 1);
        // Reached at the last index only, where the full remainder on the final pair yields the
        // last stop.
        if (seg >= segments) {
            seg = segments - 1;
            rem = count - 1;
        }
        setColour(palette, first + i, mix(stops[size_t(seg)], stops[size_t(seg) + 1], rem, count - 1));
    }
}

void setGradient(Palette& palette, int first, int count, std::span<const GradientStop> stops) {
    checkRange(first, count);
    if (stops.empty() || count == 0) return;
    for (int i = 0; i < count; ++i) {
        const int pos = count == 1 ? 0 : i * 1000 / (count - 1);  // per mille of the range
        // Stays in force for indices that come before the first stop's position.
        Rgb c = stops.front().colour;
        if (pos >= stops.back().position) {
            c = stops.back().colour;
        } else {
            for (size_t s = 0; s + 1 < stops.size(); ++s) {
                // The half-open test skips two stops at the same position, so they make a hard
                // edge and never a zero divisor.
                if (pos >= stops[s].position && pos < stops[s + 1].position) {
                    c = mix(stops[s].colour, stops[s + 1].colour, pos - stops[s].position,
                            stops[s + 1].position - stops[s].position);
                    break;
                }
            }
        }
        setColour(palette, first + i, c);
    }
}

int32_t colourDistance(Rgb a, Rgb b) {
    const int32_t dr = int32_t(a.r) - b.r, dg = int32_t(a.g) - b.g, db = int32_t(a.b) - b.b;
    return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

uint8_t nearestColour(const Palette& palette, Rgb colour, int first, int count) {
    checkRange(first, count);
    if (count == 0) throw std::out_of_range("nearestColour: empty range");
    int best = first;
    int32_t bestDistance = INT32_MAX;
    for (int i = first; i < first + count; ++i) {
        const int32_t d = colourDistance(colourAt(palette, i), colour);
        // Strictly less, so the earlier index wins a tie.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

}  // namespace pack::art
