// engine3d/fixed_math.h — the engine's integer arithmetic: signed 32-bit operations that wrap as the
// original 32-bit registers did (computed in 64 bits and cut, so no signed overflow happens), cuts to
// 16 bits, and the 16.16 fixed-point format of the edge steppers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace engine3d {

// A 16.16 fixed-point value in 32 bits: integer part in the high word.
using Fixed16_16 = int32_t;

constexpr int32_t wrap32(int64_t value) { return static_cast<int32_t>(value); }
constexpr int32_t mul32(int32_t a, int32_t b) { return wrap32(int64_t(a) * b); }
constexpr int32_t add32(int32_t a, int32_t b) { return wrap32(int64_t(a) + b); }
constexpr int32_t sub32(int32_t a, int32_t b) { return wrap32(int64_t(a) - b); }
// Signed division truncating toward zero; the one overflowing quotient (INT32_MIN / -1) wraps.
constexpr int32_t div32(int32_t a, int32_t b) { return b == -1 ? wrap32(-int64_t(a)) : a / b; }
constexpr int16_t cut16(int32_t value) { return static_cast<int16_t>(value); }

// A screen coordinate compared as unsigned 16-bit: negative values count as off the screen.
constexpr bool columnOnScreen(int16_t x) { return uint16_t(x) < 320; }
constexpr bool rowOnScreen(int16_t y) { return uint16_t(y) < 200; }

// An edge stepper's start: the integer value plus 0x7FFF/65536, just under one half.
constexpr Fixed16_16 fixedStart(int16_t value) { return wrap32(int64_t(value) * 65536 + 0x7FFF); }
// The per-row step of an edge from `from` to `to` over `rows` rows: (to - from) * 65536 / rows.
constexpr Fixed16_16 fixedStep(int16_t from, int16_t to, int32_t rows) {
    return div32(mul32(int32_t(to) - from, 65536), rows);
}
constexpr int16_t fixedInt(Fixed16_16 value) { return cut16(value >> 16); }

// A span's 8.8 step across `width` pixels for an attribute running from `left` to `right` (low
// 8 bits of each): the difference is taken the short way round the 256 wrap (-128..127), then
// divided as a signed 16-bit division truncating toward zero.
constexpr int16_t dividedSpanStep(int16_t left, int16_t right, int16_t width) {
    const int32_t diff = static_cast<int8_t>(static_cast<uint8_t>(right - left));
    return cut16(div32(diff * 256, width));
}

// The steps of the narrow spans most rows of a mesh have, worked out once: entry
// [width][(right - left) & 255] for widths 1 .. NarrowSpans - 1.
inline constexpr int NarrowSpans = 16;
inline constexpr auto NarrowSpanSteps = [] {
    std::array<std::array<int16_t, 256>, NarrowSpans> table{};
    for (int width = 1; width < NarrowSpans; ++width) {
        for (int diff = 0; diff < 256; ++diff) {
            table[size_t(width)][size_t(diff)] = dividedSpanStep(0, int16_t(diff), int16_t(width));
        }
    }
    return table;
}();

// The span step itself: dividedSpanStep, narrow widths by table.
constexpr int16_t spanStep(int16_t left, int16_t right, int16_t width) {
    if (width > 0 && width < NarrowSpans) return NarrowSpanSteps[size_t(width)][uint8_t(right - left)];
    return dividedSpanStep(left, right, width);
}

// A span accumulator's start: the attribute's low byte in the high byte, plus 127.
constexpr uint16_t spanStart(int16_t value) { return static_cast<uint16_t>(((value & 0xFF) << 8) + 127); }

}  // namespace engine3d
