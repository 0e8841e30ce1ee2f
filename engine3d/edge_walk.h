// engine3d/edge_walk.h — the edge-stepping level shared by the engine's scan converters (internal).
//
// An edge runs from one corner to the next, one row at a time, carrying x and N attributes
// (colour; texture row and column; shade, column and row) as 16.16 values started just under one
// half above the corner's values. Each filler decides which rows it keeps and where it stores them.
#pragma once

#include <emmintrin.h>

#include <array>
#include <cstdint>
#include <cstddef>
#include <cstdlib>

#include "engine3d/fixed_math.h"

namespace engine3d::detail {

template <int N>
struct EdgeVertex {
    int16_t x = 0, y = 0;
    std::array<int16_t, N> attr{};
};

// One row of a triangle side buffer: x and the attributes there (up to three), padded to eight
// bytes so that a row is stored in one piece.
template <int N>
struct alignas(8) SideRow {
    static_assert(N >= 1 && N <= 3);
    int16_t x = 0;
    std::array<int16_t, N> attr{};
};

template <int N>
using SideBuffer = std::array<SideRow<N>, 200>;

// Steps a non-horizontal edge from p0 toward p1 and calls visit(y, x, attributes) for each row:
// every row from p0.y to p1.y with `includeEnd`, otherwise p1.y left out. Rows are not limited.
template <int N, typename Visit>
inline void stepEdge(const EdgeVertex<N>& p0, const EdgeVertex<N>& p1, bool includeEnd, Visit&& visit) {
    const int32_t dy = std::abs(int32_t(p1.y) - p0.y);
    const int32_t dir = p1.y > p0.y ? 1 : -1;
    Fixed16_16 x = fixedStart(p0.x);
    const Fixed16_16 xStep = fixedStep(p0.x, p1.x, dy);
    std::array<Fixed16_16, N> a{}, aStep{};
    for (int k = 0; k < N; ++k) {
        a[size_t(k)] = fixedStart(p0.attr[size_t(k)]);
        aStep[size_t(k)] = fixedStep(p0.attr[size_t(k)], p1.attr[size_t(k)], dy);
    }
    const int32_t rows = includeEnd ? dy + 1 : dy;
    int32_t y = p0.y;
    for (int32_t n = 0; n < rows; ++n, y += dir) {
        std::array<int16_t, N> values;
        for (int k = 0; k < N; ++k) values[size_t(k)] = fixedInt(a[size_t(k)]);
        visit(y, fixedInt(x), values);
        x = add32(x, xStep);
        for (int k = 0; k < N; ++k) a[size_t(k)] = add32(a[size_t(k)], aStep[size_t(k)]);
    }
}

// Walks one edge of a triangle into a side buffer: a horizontal edge writes only its start point,
// any other edge every row from start to end inclusive. Later edges overwrite earlier ones. Rows
// outside the screen, which no valid triangle has, are not stored.
template <int N>
inline void walkSide(SideBuffer<N>& side, const EdgeVertex<N>& p0, const EdgeVertex<N>& p1) {
    if (p0.y == p1.y) {
        if (rowOnScreen(p0.y)) side[size_t(p0.y)] = SideRow<N>{p0.x, p0.attr};
        return;
    }
    stepEdge<N>(p0, p1, true, [&side](int32_t y, int16_t x, const std::array<int16_t, N>& attr) {
        if (y >= 0 && y < 200) side[size_t(y)] = SideRow<N>{x, attr};
    });
}

// The first `Used` of four 32-bit values in the lanes of a vector, the rest zero, built in
// registers (movd and unpacks).
template <int Used>
inline __m128i lanes32(const std::array<uint32_t, 4>& v) {
    auto lane = [&v](int k) { return k < Used ? _mm_cvtsi32_si128(int32_t(v[size_t(k)])) : _mm_setzero_si128(); };
    const __m128i low = _mm_unpacklo_epi32(lane(0), lane(1));
    if constexpr (Used <= 2) return low;
    return _mm_unpacklo_epi64(low, _mm_unpacklo_epi32(lane(2), lane(3)));
}

// walkSide for an edge whose two ends lie in rows 0 .. 199: the same rows and values, stored
// without a row test. The 16.16 values wrap at 32 bits as add32 does (unsigned arithmetic).
template <int N>
inline void walkOnScreenSide(SideBuffer<N>& side, const EdgeVertex<N>& p0, const EdgeVertex<N>& p1) {
    SideRow<N>* row = side.data() + p0.y;
    if (p0.y == p1.y) {
        *row = SideRow<N>{p0.x, p0.attr};
        return;
    }
    const int32_t dy = std::abs(int32_t(p1.y) - p0.y);
    const ptrdiff_t dir = p1.y > p0.y ? 1 : -1;
    // x and the attributes side by side in 32-bit lanes (SSE2): each row is their high halves, which
    // fit 16 bits, packed and stored at once (the padding gets what the spare lanes hold). The lanes
    // are put together in registers: a vector loaded from values just stored as scalars would wait
    // for those stores to reach the cache.
    std::array<uint32_t, 4> start{uint32_t(fixedStart(p0.x))}, step{uint32_t(fixedStep(p0.x, p1.x, dy))};
    for (int k = 0; k < N; ++k) {
        start[size_t(k + 1)] = uint32_t(fixedStart(p0.attr[size_t(k)]));
        step[size_t(k + 1)] = uint32_t(fixedStep(p0.attr[size_t(k)], p1.attr[size_t(k)], dy));
    }
    __m128i values = lanes32<N + 1>(start);
    const __m128i steps = lanes32<N + 1>(step);
    for (int32_t n = 0; n <= dy; ++n, row += dir) {
        const __m128i high = _mm_srai_epi32(values, 16);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(row), _mm_packs_epi32(high, high));
        values = _mm_add_epi32(values, steps);
    }
}

// The triangle fillers' rule: every corner in a screen column and a screen row. The edges, rows
// and spans of such a triangle stay inside the screen.
template <int N>
inline bool cornersOnScreen(const std::array<EdgeVertex<N>, 4>& p) {
    for (int k = 0; k < 3; ++k) {
        if (!columnOnScreen(p[size_t(k)].x) || !rowOnScreen(p[size_t(k)].y)) return false;
    }
    return true;
}

// The three edges P0->P1, P1->P2, P2->P0 of a triangle: the first whose end rows are the lowest
// and highest row goes into side a, every other into side b. OnScreen: the corners are on the
// screen (cornersOnScreen).
// The long edge of a triangle is the first of its edges whose ends are its lowest and highest row.
template <int N>
inline bool spansAllRows(const EdgeVertex<N>& from, const EdgeVertex<N>& to, int16_t ymin, int16_t ymax) {
    return (from.y == ymin && to.y == ymax) || (from.y == ymax && to.y == ymin);
}

template <int N, bool OnScreen = false>
inline void walkTriangle(SideBuffer<N>& a, SideBuffer<N>& b, const std::array<EdgeVertex<N>, 4>& p, int16_t ymin,
                         int16_t ymax) {
    bool longEdgeTaken = false;
    for (int k = 0; k < 3; ++k) {
        const EdgeVertex<N>& from = p[size_t(k)];
        const EdgeVertex<N>& to = p[size_t(k + 1)];
        const bool spansAll = spansAllRows<N>(from, to, ymin, ymax);
        SideBuffer<N>& side = spansAll && !longEdgeTaken ? a : b;
        if (spansAll) longEdgeTaken = true;
        if constexpr (OnScreen) {
            walkOnScreenSide<N>(side, from, to);
        } else {
            walkSide<N>(side, from, to);
        }
    }
}

// The clipped walk of the Gouraud and shaded-texture polygon fillers. An edge with both ends on
// the screen records every row from start to end; any other edge leaves out the end row and rows
// outside 0..199. A horizontal edge records its start, then its end point (off-screen rows
// excepted). record(x, y, attributes) clamps where it stores.
template <int N, typename Record>
inline void walkClippedEdge(const EdgeVertex<N>& p0, const EdgeVertex<N>& p1, Record&& record) {
    const bool onScreen = columnOnScreen(p0.x) && rowOnScreen(p0.y) && columnOnScreen(p1.x) && rowOnScreen(p1.y);
    if (p0.y == p1.y) {
        if (!rowOnScreen(p0.y)) return;
        record(p0.x, p0.y, p0.attr);
        record(p1.x, p1.y, p1.attr);
        return;
    }
    stepEdge<N>(p0, p1, onScreen, [&record](int32_t y, int16_t x, const std::array<int16_t, N>& attr) {
        if (y >= 0 && y < 200) record(x, int16_t(y), attr);
    });
}

// Smallest and largest y of points 0 .. count-2, clamped to the screen rows.
template <typename Point>
inline void polygonRows(int16_t count, const Point* points, int16_t& ymin, int16_t& ymax) {
    ymin = points[0].y;
    ymax = points[0].y;
    for (int k = 1; k < count - 1; ++k) {
        if (points[k].y < ymin) ymin = points[k].y;
        if (points[k].y > ymax) ymax = points[k].y;
    }
    if (ymin < 0) ymin = 0;
    if (ymax > 199) ymax = 199;
}

}  // namespace engine3d::detail
