// engine3d/span_fill.h — the span level of the engine's scan converters (internal): the per-pixel
// loops. Accumulators are 8.8 values in 16 bits whose high byte is the palette index, texel row or
// column, or shade row; they wrap at 256, as the texture does. Textures and the shade table are
// 256-byte-pitch blocks, so (row << 8) | column addresses any texel of a 65536-byte block.
#pragma once

#include <emmintrin.h>

#include <array>
#include <cstdint>

#include "engine3d/fixed_math.h"

namespace engine3d::detail {

inline void fillGouraudSpan(uint8_t* dst, int count, uint16_t acc, int16_t step) {
    for (int i = 0; i < count; ++i) {
        dst[i] = uint8_t(acc >> 8);
        acc = uint16_t(acc + step);
    }
}

// Translucent: the old pixel and the new colour, each halved with truncation, added.
inline void blendGouraudSpan(uint8_t* dst, int count, uint16_t acc, int16_t step) {
    for (int i = 0; i < count; ++i) {
        dst[i] = uint8_t((dst[i] >> 1) + (acc >> 9));
        acc = uint16_t(acc + step);
    }
}

// The same spans 16 pixels at a time (SSE2). Each 16-byte window from dst is read and written back
// whole, the pixels past the span with the values read, so every window must lie inside the
// target: true for the rows of a triangle whose corners are on the screen (its last window ends
// before byte 63696 of a 320-pitch target).
inline __m128i gouraudColours16(uint16_t acc, int16_t step) {
    // Lane i holds acc + i * step, the 16-bit accumulator after i pixels (mullo wraps as acc does).
    const __m128i offsets = _mm_mullo_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), _mm_set1_epi16(step));
    const __m128i low = _mm_add_epi16(_mm_set1_epi16(int16_t(acc)), offsets);
    const __m128i high = _mm_add_epi16(low, _mm_set1_epi16(int16_t(step * 8)));
    return _mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8));
}

// Sixteen bytes, aligned for one SSE2 load.
struct alignas(16) Bytes16 {
    std::array<uint8_t, 16> byte{};
};

inline __m128i load16(const Bytes16& b) { return _mm_load_si128(reinterpret_cast<const __m128i*>(b.byte.data())); }

// The first n bytes all ones, the rest zero (n = 0 .. 16).
inline constexpr auto FirstBytesMasks = [] {
    std::array<Bytes16, 17> table{};
    for (int n = 0; n <= 16; ++n) {
        for (int i = 0; i < n; ++i) table[size_t(n)].byte[size_t(i)] = 0xFF;
    }
    return table;
}();

// x >> 1 in every byte.
inline __m128i halveBytes(__m128i x) { return _mm_and_si128(_mm_srli_epi16(x, 1), _mm_set1_epi8(0x7F)); }

// Writes the first n (1 .. 16) of 16 colours at dst, or (translucent) each averaged with the pixel
// there: the whole 16-byte window is read and written back, the bytes past n as they were read.
template <bool Blend>
inline void writeGouraudWindow(uint8_t* dst, __m128i colours, int n) {
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    if constexpr (Blend) colours = _mm_add_epi8(halveBytes(old), halveBytes(colours));
    const __m128i keep = load16(FirstBytesMasks[size_t(n)]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_or_si128(_mm_and_si128(keep, colours), _mm_andnot_si128(keep, old)));
}

template <bool Blend>
inline void gouraudSpanWindows(uint8_t* dst, int count, uint16_t acc, int16_t step) {
    for (int i = 0; i < count; i += 16, dst += 16) {
        writeGouraudWindow<Blend>(dst, gouraudColours16(acc, step), count - i < 16 ? count - i : 16);
        acc = uint16_t(acc + step * 16);
    }
}

// Every byte the same value.
inline constexpr auto RepeatedBytes = [] {
    std::array<Bytes16, 256> table{};
    for (int v = 0; v < 256; ++v) table[size_t(v)].byte.fill(uint8_t(v));
    return table;
}();

// A narrow Gouraud span's colours less its first colour: pixel i of a span of n pixels (n = 1 ..
// NarrowSpans - 1) whose colours differ by `diff` (mod 256) gets its first colour plus byte i of
// entry [n][diff], the high byte of 127 + i * step (mod 65536) — with an accumulator started at
// (colour << 8) + 127 the carry out of its low byte is exactly that. Filled at start-up (64 KB,
// more work than every compiler allows a constant expression).
inline const auto NarrowColourOffsets = [] {
    std::array<std::array<Bytes16, 256>, NarrowSpans> table{};
    for (int n = 1; n < NarrowSpans; ++n) {
        for (int diff = 0; diff < 256; ++diff) {
            const int32_t step = NarrowSpanSteps[size_t(n)][size_t(diff)];
            for (int i = 0; i < 16; ++i) {
                table[size_t(n)][size_t(diff)].byte[size_t(i)] = uint8_t(uint16_t(127 + i * step) >> 8);
            }
        }
    }
    return table;
}();

// One Gouraud span of n = 1 .. NarrowSpans - 1 pixels from colour `left` to `right`, in one window.
template <bool Blend>
inline void narrowGouraudSpan(uint8_t* dst, int n, int16_t left, int16_t right) {
    writeGouraudWindow<Blend>(dst,
                              _mm_add_epi8(load16(RepeatedBytes[uint8_t(left)]),
                                           load16(NarrowColourOffsets[size_t(n)][uint8_t(right - left)])),
                              n);
}

struct TexSpan {
    uint16_t rowAcc = 0, colAcc = 0;
    int16_t rowStep = 0, colStep = 0;
};

// The texel offsets (rowAcc & 0xFF00) | (colAcc >> 8) of the next 16 pixels, worked out 8 lanes
// at a time (SSE2; lane k holds the accumulator after k pixels), and the accumulators moved past them.
inline void nextTexelOffsets(uint16_t* offsets, TexSpan& s) {
    const __m128i lanes = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    __m128i row = _mm_add_epi16(_mm_set1_epi16(int16_t(s.rowAcc)), _mm_mullo_epi16(lanes, _mm_set1_epi16(s.rowStep)));
    __m128i col = _mm_add_epi16(_mm_set1_epi16(int16_t(s.colAcc)), _mm_mullo_epi16(lanes, _mm_set1_epi16(s.colStep)));
    const __m128i rowBits = _mm_set1_epi16(int16_t(0xFF00));
    for (int half = 0; half < 2; ++half) {
        _mm_store_si128(reinterpret_cast<__m128i*>(offsets + 8 * half),
                        _mm_or_si128(_mm_and_si128(row, rowBits), _mm_srli_epi16(col, 8)));
        row = _mm_add_epi16(row, _mm_set1_epi16(int16_t(s.rowStep * 8)));
        col = _mm_add_epi16(col, _mm_set1_epi16(int16_t(s.colStep * 8)));
    }
    s.rowAcc = uint16_t(s.rowAcc + s.rowStep * 16);
    s.colAcc = uint16_t(s.colAcc + s.colStep * 16);
}

// Texels as they are, or (with a shade row) each through it. Runs of 16 take their offsets from
// nextTexelOffsets; the rest step pixel by pixel. The accumulators are left after the last pixel.
template <bool Shaded>
inline void fillTexelSpan(uint8_t* dst, int count, const uint8_t* texels, const uint8_t* shadeRow, TexSpan& s) {
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        alignas(16) uint16_t offsets[16];
        nextTexelOffsets(offsets, s);
        // Pixel k at out + k: in wasm the constant k rides in the store instruction itself.
        uint8_t* const out = dst + i;
#pragma GCC unroll 16
        for (int k = 0; k < 16; ++k) {
            if constexpr (Shaded) {
                out[k] = shadeRow[texels[offsets[k]]];
            } else {
                out[k] = texels[offsets[k]];
            }
        }
    }
    uint16_t rowAcc = s.rowAcc, colAcc = s.colAcc;
    for (; i < count; ++i) {
        const uint8_t texel = texels[(rowAcc & 0xFF00) | (colAcc >> 8)];
        if constexpr (Shaded) {
            dst[i] = shadeRow[texel];
        } else {
            dst[i] = texel;
        }
        rowAcc = uint16_t(rowAcc + s.rowStep);
        colAcc = uint16_t(colAcc + s.colStep);
    }
    s.rowAcc = rowAcc;
    s.colAcc = colAcc;
}

inline void fillTexturedSpan(uint8_t* dst, int count, const uint8_t* texels, TexSpan& s) {
    fillTexelSpan<false>(dst, count, texels, nullptr, s);
}

// Every texel through one row of the shade table.
inline void fillShadedTexelSpan(uint8_t* dst, int count, const uint8_t* texels, const uint8_t* shadeRow, TexSpan& s) {
    fillTexelSpan<true>(dst, count, texels, shadeRow, s);
}

// The shade rows shadeAcc & 0xFF00 of the next 16 pixels (lane k: after k pixels), and the
// accumulator moved past them.
inline void nextShadeRows(uint16_t* rows, uint16_t& shadeAcc, int16_t shadeStep) {
    const __m128i lanes = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    __m128i acc = _mm_add_epi16(_mm_set1_epi16(int16_t(shadeAcc)), _mm_mullo_epi16(lanes, _mm_set1_epi16(shadeStep)));
    const __m128i rowBits = _mm_set1_epi16(int16_t(0xFF00));
    _mm_store_si128(reinterpret_cast<__m128i*>(rows), _mm_and_si128(acc, rowBits));
    acc = _mm_add_epi16(acc, _mm_set1_epi16(int16_t(shadeStep * 8)));
    _mm_store_si128(reinterpret_cast<__m128i*>(rows + 8), _mm_and_si128(acc, rowBits));
    shadeAcc = uint16_t(shadeAcc + shadeStep * 16);
}

// Shade interpolated too: ShadeTable[shade][texel]. Runs of 16 take their offsets and shade rows
// 16 at a time; the rest step pixel by pixel.
inline void fillShadeRampSpan(uint8_t* dst, int count, const uint8_t* texels, const uint8_t* shadeTable, TexSpan s,
                              uint16_t shadeAcc, int16_t shadeStep) {
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        alignas(16) uint16_t offsets[16], shadeRows[16];
        nextTexelOffsets(offsets, s);
        nextShadeRows(shadeRows, shadeAcc, shadeStep);
        uint8_t* const out = dst + i;  // as in fillTexelSpan
#pragma GCC unroll 16
        for (int k = 0; k < 16; ++k) out[k] = shadeTable[shadeRows[k] | texels[offsets[k]]];
    }
    for (; i < count; ++i) {
        const uint8_t texel = texels[(s.rowAcc & 0xFF00) | (s.colAcc >> 8)];
        dst[i] = shadeTable[(shadeAcc & 0xFF00) | texel];
        s.rowAcc = uint16_t(s.rowAcc + s.rowStep);
        s.colAcc = uint16_t(s.colAcc + s.colStep);
        shadeAcc = uint16_t(shadeAcc + shadeStep);
    }
}

// Runs `fill(destination, count)` over `count` bytes from `offset` of a 64 KB block, continuing at
// the block's start where the 16-bit offset wraps (only spans of triangles that break the
// on-screen rule get there).
template <typename Fill>
inline void forBlockSpan(uint8_t* block, uint32_t offset, int count, Fill&& fill) {
    offset &= 0xFFFF;
    const int first = offset + uint32_t(count) <= 0x10000 ? count : int(0x10000 - offset);
    fill(block + offset, first);
    if (first < count) fill(block, count - first);
}

}  // namespace engine3d::detail
