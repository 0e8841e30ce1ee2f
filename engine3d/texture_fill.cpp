// The two texture-mapped scan converters: set-up, edge walk, span rows.
#include "engine3d/texture_fill.h"

#include <algorithm>
#include <array>
#include <new>

#include "engine3d/edge_walk.h"
#include "engine3d/span_fill.h"
#include "show/fatal.h"
#include "show/program.h"

namespace engine3d {
namespace {

using detail::EdgeVertex;
using detail::SideBuffer;
using detail::TexSpan;

EdgeVertex<2> edgeVertex(const ScreenPoint& p, const TexCoord& t) { return EdgeVertex<2>{p.x, p.y, {t.row, t.column}}; }

// What every span of one call shares: where it writes and how it looks texels up.
struct TexturedTarget {
    uint8_t* block = nullptr;
    int32_t pitch = 320;
    const uint8_t* texels = nullptr;
    const uint8_t* shadeRow = nullptr;  // none: texels as they are
};

TexturedTarget targetFor(const gfx::Picture* texture) {
    show::ProgramVars& p = show::program();
    if (!texture || !texture->pixels) show::fatalError(show::MsgInternalError);
    TexturedTarget t;
    t.block = p.DrawTarget;
    t.texels = texture->pixels;
    const uint8_t shade = uint8_t(p.currentColour & 0xFF);
    if (shade != 0) {
        if (!p.ShadeTable) show::fatalError(show::MsgInternalError);
        t.shadeRow = p.ShadeTable + shade * 256;
    } else if (p.pitch256Mode != 0) {
        t.pitch = 256;
    }
    return t;
}

// Steps, accumulators and texels of one span of `width` (the step divisor); `skip` pixels of it lie
// left of the screen, `pixels` are drawn from column xL. InRow: the span is known to lie in its
// row (a triangle whose corners are on the screen), so the block's wrap is not looked for.
template <bool Shaded, bool InRow = false>
inline void drawSpan(const TexturedTarget& t, int32_t y, int32_t xL, int32_t width, int32_t skip, int32_t pixels,
                     const TexCoord& l, const TexCoord& r) {
    TexSpan s;
    s.rowStep = spanStep(l.row, r.row, cut16(width));
    s.colStep = spanStep(l.column, r.column, cut16(width));
    s.rowAcc = uint16_t(spanStart(l.row) + s.rowStep * skip);  // 16-bit wrap-around, as meant
    s.colAcc = uint16_t(spanStart(l.column) + s.colStep * skip);
    auto fill = [&](uint8_t* dst, int count) {
        if constexpr (Shaded) {
            detail::fillShadedTexelSpan(dst, count, t.texels, t.shadeRow, s);
        } else {
            detail::fillTexturedSpan(dst, count, t.texels, s);
        }
    };
    if constexpr (InRow) {
        fill(t.block + y * t.pitch + xL, pixels);
    } else {
        detail::forBlockSpan(t.block, uint32_t(y * t.pitch + xL), pixels, fill);
    }
}

void drawSpan(const TexturedTarget& t, int32_t y, int32_t xL, int32_t width, int32_t skip, int32_t pixels,
              const TexCoord& l, const TexCoord& r) {
    if (t.shadeRow) {
        drawSpan<true>(t, y, xL, width, skip, pixels, l, r);
    } else {
        drawSpan<false>(t, y, xL, width, skip, pixels, l, r);
    }
}

// The rows of a walked triangle, yFirst up to (not including) yEnd, with the texel look-up fixed
// for the whole triangle. OnScreen: the corners are on the screen, so every span lies in its row.
template <bool Shaded, bool OnScreen>
void drawTriangleRows(const TexturedTarget& target, const SideBuffer<2>& sideA, const SideBuffer<2>& sideB,
                      int32_t yFirst, int32_t yEnd) {
    const SideBuffer<2>* a = &sideA;
    const SideBuffer<2>* b = &sideB;
    for (int32_t y = yFirst; y < yEnd; ++y) {
        int32_t width = (*b)[size_t(y)].x - (*a)[size_t(y)].x;
        if (width < 0) {  // the sides cross: exchange them for this and every following row
            std::swap(a, b);
            width = -width;
        }
        if (width == 0) continue;
        const auto& l = (*a)[size_t(y)];
        const auto& r = (*b)[size_t(y)];
        drawSpan<Shaded, OnScreen>(target, y, l.x, width, 0, width + 1, TexCoord{l.attr[0], l.attr[1]},
                                   TexCoord{r.attr[0], r.attr[1]});
    }
}

template <bool Shaded>
void drawTriangle(const TexturedTarget& target, const std::array<EdgeVertex<2>, 4>& corner) {
    const int16_t ymin = std::min({corner[0].y, corner[1].y, corner[2].y});
    const int16_t ymax = std::max({corner[0].y, corner[1].y, corner[2].y});
    static thread_local SideBuffer<2> sideA{}, sideB{};
    // The bottom row is not drawn.
    if (detail::cornersOnScreen<2>(corner)) {
        if (ymin == ymax) return;
        detail::walkTriangle<2, true>(sideA, sideB, corner, ymin, ymax);
        drawTriangleRows<Shaded, true>(target, sideA, sideB, ymin, ymax);
    } else {
        detail::walkTriangle<2>(sideA, sideB, corner, ymin, ymax);
        const int32_t yFirst = std::max<int32_t>(ymin, 0), yEnd = std::min<int32_t>(ymax, 200);
        drawTriangleRows<Shaded, false>(target, sideA, sideB, yFirst, yEnd);
    }
}

}  // namespace

void initTextureEdgeTable() {
    Engine3dVars& e = show::program();
    e.TextureEdgeTable.reset(new (std::nothrow) TextureEdge[EdgeRows]{});
    if (!e.TextureEdgeTable) show::fatalError(show::MsgCantAllocMemory);
    e.pitch256Mode = 0;
}

void freeTextureEdgeTable() { show::program().TextureEdgeTable.reset(); }

void drawTexturedPolygon(int16_t count, const ScreenPoint* points, const TexCoord* texCoords,
                         const gfx::Picture* texture) {
    show::ProgramVars& p = show::program();
    if (!p.TextureEdgeTable) show::fatalError(show::MsgInternalError);
    if (count < 2) return;
    const TexturedTarget target = targetFor(texture);
    std::array<gfx::EdgeSpan, 200>& edges = p.EdgeTable;
    TextureEdge* coords = p.TextureEdgeTable.get();

    int16_t ymin = 0, ymax = 0;
    detail::polygonRows(count, points, ymin, ymax);
    for (int32_t y = ymin; y <= ymax; ++y) edges[size_t(y)] = gfx::EdgeSpan{319, 0};

    // Recorded x values are not clamped: spans clip them.
    auto record = [&](int16_t x, int16_t y, const std::array<int16_t, 2>& t) {
        gfx::EdgeSpan& e = edges[size_t(y)];
        if (x < e.left) {
            e.left = x;
            coords[y].left = TexCoord{t[0], t[1]};
        }
        if (x > e.right) {
            e.right = x;
            coords[y].right = TexCoord{t[0], t[1]};
        }
    };
    for (int k = 1; k < count; ++k) {
        const EdgeVertex<2> from = edgeVertex(points[k - 1], texCoords[k - 1]);
        const EdgeVertex<2> to = edgeVertex(points[k], texCoords[k]);
        if (from.y == to.y) {
            if (!rowOnScreen(from.y)) continue;
            record(from.x, from.y, from.attr);
            record(to.x, to.y, to.attr);
            continue;
        }
        detail::stepEdge<2>(from, to, false, [&](int32_t y, int16_t x, const std::array<int16_t, 2>& t) {
            if (y >= 0 && y < 200) record(x, int16_t(y), t);
        });
    }

    for (int32_t y = ymin; y <= ymax; ++y) {
        int32_t xL = edges[size_t(y)].left, xR = edges[size_t(y)].right;
        if (xR <= 0 || xL >= 319 || xR - xL <= 0) continue;
        const int32_t width = xR - xL;
        int32_t skip = 0;
        if (xL < 0) {
            skip = -xL;
            xL = 0;
        }
        if (xR >= 320) xR = 319;
        drawSpan(target, y, xL, width, skip, xR - xL + 1, coords[y].left, coords[y].right);
    }
}

void drawTexturedTriangle(int16_t, const ScreenPoint* points, const TexCoord* texCoords, const gfx::Picture* texture) {
    const TexturedTarget target = targetFor(texture);
    const std::array<EdgeVertex<2>, 4> corner = {edgeVertex(points[0], texCoords[0]), edgeVertex(points[1], texCoords[1]),
                                                 edgeVertex(points[2], texCoords[2]), edgeVertex(points[3], texCoords[3])};
    if (target.shadeRow) {
        drawTriangle<true>(target, corner);
    } else {
        drawTriangle<false>(target, corner);
    }
}

}  // namespace engine3d
