// The two Gouraud scan converters: set-up (rows, edge walk), then the span rows.
#include "engine3d/gouraud_fill.h"

#include <algorithm>
#include <array>

#include "engine3d/edge_walk.h"
#include "engine3d/span_fill.h"
#include "show/program.h"

namespace engine3d {
namespace {

using detail::EdgeVertex;
using detail::SideBuffer;

EdgeVertex<1> edgeVertex(const GouraudPoint& p) { return EdgeVertex<1>{p.x, p.y, {p.colour}}; }

// One span from column xL: `n` decides the colour step (the pixel count when opaque, the width
// when translucent), `pixels` how many are drawn.
template <bool Blend>
inline void drawSpan(uint8_t* block, int32_t y, int32_t xL, int32_t n, int32_t pixels, int16_t cL, int16_t cR) {
    const int16_t step = spanStep(cL, cR, cut16(n));
    const uint16_t acc = spanStart(cL);
    detail::forBlockSpan(block, uint32_t(y * 320 + xL), pixels, [&](uint8_t* dst, int count) {
        if constexpr (Blend) {
            detail::blendGouraudSpan(dst, count, acc, step);
        } else {
            detail::fillGouraudSpan(dst, count, acc, step);
        }
    });
}

void drawSpan(uint8_t* block, int32_t y, int32_t xL, int32_t n, int32_t pixels, int16_t cL, int16_t cR, bool blend) {
    if (blend) {
        drawSpan<true>(block, y, xL, n, pixels, cL, cR);
    } else {
        drawSpan<false>(block, y, xL, n, pixels, cL, cR);
    }
}

// One span of a triangle whose corners are on the screen: its pixels lie in one screen row.
template <bool Blend>
inline void drawOnScreenSpan(uint8_t* block, int32_t y, int32_t xL, int32_t n, int16_t cL, int16_t cR) {
    if (n < NarrowSpans) {
        detail::narrowGouraudSpan<Blend>(block + y * 320 + xL, n, cL, cR);
        return;
    }
    const int16_t step = spanStep(cL, cR, cut16(n));
    detail::gouraudSpanWindows<Blend>(block + y * 320 + xL, n, spanStart(cL), step);
}

// The rows of a walked triangle, yFirst up to (not including) yEnd; the mode is fixed for the
// whole triangle so that the row loop carries no test of it.
template <bool Blend>
void drawTriangleRows(uint8_t* block, const SideBuffer<1>& sideA, const SideBuffer<1>& sideB, int32_t yFirst,
                      int32_t yEnd) {
    const SideBuffer<1>* a = &sideA;
    const SideBuffer<1>* b = &sideB;
    for (int32_t y = yFirst; y < yEnd; ++y) {
        int32_t width = (*b)[size_t(y)].x - (*a)[size_t(y)].x;
        if (width < 0) {  // the sides cross: exchange them for this and every following row
            std::swap(a, b);
            width = -width;
        }
        const auto& left = (*a)[size_t(y)];
        const auto& right = (*b)[size_t(y)];
        // Opaque rows draw width + 1 pixels (one for width 0); translucent rows draw width.
        const int32_t n = Blend ? width : width + 1;
        if (Blend && n == 0) continue;
        drawSpan<Blend>(block, y, left.x, n, n, left.attr[0], right.attr[0]);
    }
}

// A triangle whose corners are on the screen, rows ymin .. ymax - 1 (ymin < ymax). Side B is
// walked into its buffer as usual; the long edge, side A, is stepped down the rows as the span
// loop goes: at row y it has the values its walk would have stored there.
template <bool Blend>
void drawOnScreenTriangle(uint8_t* block, const std::array<EdgeVertex<1>, 4>& p, int16_t ymin, int16_t ymax) {
    static thread_local SideBuffer<1> sideB{};
    int longEdge = -1;
    for (int k = 0; k < 3; ++k) {
        const EdgeVertex<1>& from = p[size_t(k)];
        const EdgeVertex<1>& to = p[size_t(k + 1)];
        if (longEdge < 0 && detail::spansAllRows<1>(from, to, ymin, ymax)) {
            longEdge = k;
        } else {
            detail::walkOnScreenSide<1>(sideB, from, to);
        }
    }
    const EdgeVertex<1>& from = p[size_t(longEdge)];
    const EdgeVertex<1>& to = p[size_t(longEdge + 1)];
    const int32_t dy = ymax - ymin;
    // The walk's values after n rows are start + n * step (32-bit wrap-around); an edge walked up
    // from ymax reaches row ymin after dy rows and moves back one step per row down.
    uint32_t xStep = uint32_t(fixedStep(from.x, to.x, dy)), cStep = uint32_t(fixedStep(from.attr[0], to.attr[0], dy));
    uint32_t x = uint32_t(fixedStart(from.x)), c = uint32_t(fixedStart(from.attr[0]));
    if (from.y != ymin) {
        x += uint32_t(dy) * xStep;
        c += uint32_t(dy) * cStep;
        xStep = 0u - xStep;
        cStep = 0u - cStep;
    }
    bool exchanged = false;  // the sides have crossed: B is the left side
    for (int32_t y = ymin; y < ymax; ++y, x += xStep, c += cStep) {
        const int16_t ax = fixedInt(int32_t(x)), ac = fixedInt(int32_t(c));
        const detail::SideRow<1>& b = sideB[size_t(y)];
        int32_t width = exchanged ? ax - b.x : b.x - ax;
        if (width < 0) {  // the sides cross: exchange them for this and every following row
            exchanged = !exchanged;
            width = -width;
        }
        const int16_t leftX = exchanged ? b.x : ax;
        const int16_t leftColour = exchanged ? b.attr[0] : ac, rightColour = exchanged ? ac : b.attr[0];
        // Opaque rows draw width + 1 pixels (one for width 0); translucent rows draw width.
        const int32_t n = Blend ? width : width + 1;
        if (Blend && n == 0) continue;
        drawOnScreenSpan<Blend>(block, y, leftX, n, leftColour, rightColour);
    }
}

template <bool Blend>
void drawTriangle(uint8_t* block, const std::array<EdgeVertex<1>, 4>& corner) {
    const int16_t ymin = std::min({corner[0].y, corner[1].y, corner[2].y});
    const int16_t ymax = std::max({corner[0].y, corner[1].y, corner[2].y});
    // The lowest row is not drawn.
    if (detail::cornersOnScreen<1>(corner)) {
        if (ymin < ymax) drawOnScreenTriangle<Blend>(block, corner, ymin, ymax);
    } else {
        static thread_local SideBuffer<1> sideA{}, sideB{};
        detail::walkTriangle<1>(sideA, sideB, corner, ymin, ymax);
        const int32_t yFirst = std::max<int32_t>(ymin, 0), yEnd = std::min<int32_t>(ymax, 200);
        drawTriangleRows<Blend>(block, sideA, sideB, yFirst, yEnd);
    }
}

}  // namespace

void drawGouraudTriangle(int16_t, const GouraudPoint* points) {
    show::ProgramVars& p = show::program();
    const std::array<EdgeVertex<1>, 4> corner = {edgeVertex(points[0]), edgeVertex(points[1]), edgeVertex(points[2]),
                                                 edgeVertex(points[3])};
    if (p.gouraudBlendMode != 0) {
        drawTriangle<true>(p.DrawTarget, corner);
    } else {
        drawTriangle<false>(p.DrawTarget, corner);
    }
}

void drawGouraudPolygon(int16_t count, const GouraudPoint* points) {
    if (count < 2) return;
    show::ProgramVars& p = show::program();
    const bool blend = p.gouraudBlendMode != 0;
    std::array<gfx::EdgeSpan, 200>& edges = p.EdgeTable;
    std::array<EdgeColours, EdgeRows>& colours = p.EdgeColourTable;

    int16_t ymin = 0, ymax = 0;
    detail::polygonRows(count, points, ymin, ymax);
    for (int32_t y = ymin; y <= ymax; ++y) edges[size_t(y)] = gfx::EdgeSpan{319, -1};

    // The comparisons use the unclamped x; the stored ends are clamped to 0 .. 320 and keep the
    // colour of the unclamped point.
    auto record = [&](int16_t x, int16_t y, const std::array<int16_t, 1>& c) {
        gfx::EdgeSpan& e = edges[size_t(y)];
        if (x < e.left) {
            e.left = std::max<int16_t>(x, 0);
            colours[size_t(y)].left = c[0];
        }
        if (x > e.right) {
            e.right = std::min<int16_t>(x, 320);
            colours[size_t(y)].right = c[0];
        }
    };
    for (int k = 1; k < count; ++k) detail::walkClippedEdge<1>(edgeVertex(points[k - 1]), edgeVertex(points[k]), record);

    for (int32_t y = ymin; y < ymax; ++y) {  // the last row is not drawn
        const int32_t xL = edges[size_t(y)].left, xR = edges[size_t(y)].right;
        const int32_t n = blend ? xR - xL : xR - xL + 1;
        if (xR < 0 || xL >= 319 || n <= 0) continue;
        const int32_t pixels = xR >= 320 ? 320 - xL : n;  // a clamped right end: through column 319
        drawSpan(p.DrawTarget, y, xL, n, pixels, colours[size_t(y)].left, colours[size_t(y)].right, blend);
    }
}

}  // namespace engine3d
