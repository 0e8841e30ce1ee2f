// The shaded texture scan converter: the clipped Gouraud edge walk carrying three attributes, then
// spans with three 8.8 accumulators and two table lookups per pixel.
#include "engine3d/shaded_texture_fill.h"

#include <algorithm>
#include <array>

#include "engine3d/edge_walk.h"
#include "engine3d/span_fill.h"
#include "show/fatal.h"
#include "show/program.h"

namespace engine3d {
namespace {

using detail::EdgeVertex;

// Attribute order along the edges: shade, column, row.
EdgeVertex<3> edgeVertex(const ShadedTexPoint& p) { return EdgeVertex<3>{p.x, p.y, {p.shade, p.column, p.row}}; }

}  // namespace

void drawShadedTexturedPolygon(int16_t count, const ShadedTexPoint* points, const gfx::Picture* texture) {
    show::ProgramVars& p = show::program();
    if (!p.ShadeTable || !texture || !texture->pixels) show::fatalError(show::MsgInternalError);
    if (count < 2) return;
    std::array<gfx::EdgeSpan, 200>& edges = p.EdgeTable;
    std::array<EdgeAttributes, EdgeRows>& attrs = p.EdgeAttributeTable;

    int16_t ymin = 0, ymax = 0;
    detail::polygonRows(count, points, ymin, ymax);
    for (int32_t y = ymin; y <= ymax; ++y) edges[size_t(y)] = gfx::EdgeSpan{319, -1};

    // As in the Gouraud polygon filler: unclamped comparisons, clamped ends, unclamped attributes.
    auto record = [&](int16_t x, int16_t y, const std::array<int16_t, 3>& a) {
        gfx::EdgeSpan& e = edges[size_t(y)];
        EdgeAttributes& row = attrs[size_t(y)];
        if (x < e.left) {
            e.left = std::max<int16_t>(x, 0);
            row.leftShade = a[0];
            row.leftColumn = a[1];
            row.leftRow = a[2];
        }
        if (x > e.right) {
            e.right = std::min<int16_t>(x, 320);
            row.rightShade = a[0];
            row.rightColumn = a[1];
            row.rightRow = a[2];
        }
    };
    for (int k = 1; k < count; ++k) detail::walkClippedEdge<3>(edgeVertex(points[k - 1]), edgeVertex(points[k]), record);

    for (int32_t y = ymin; y <= ymax; ++y) {  // the bottom row is drawn too
        const int32_t xL = edges[size_t(y)].left;
        int32_t xR = edges[size_t(y)].right;
        int32_t width = xR - xL;
        if (xR < 0 || xL >= 319 || width <= 0) continue;
        const EdgeAttributes& a = attrs[size_t(y)];
        // The steps come from the unclipped width, also when the right end is cut back below.
        const int16_t shadeStep = spanStep(a.leftShade, a.rightShade, cut16(width));
        detail::TexSpan s;
        s.colStep = spanStep(a.leftColumn, a.rightColumn, cut16(width));
        s.rowStep = spanStep(a.leftRow, a.rightRow, cut16(width));
        s.colAcc = spanStart(a.leftColumn);
        s.rowAcc = spanStart(a.leftRow);
        if (xR >= 320) {
            xR = 319;
            width = 319 - xL;
        }
        detail::fillShadeRampSpan(p.DrawTarget + y * 320 + xL, width + 1, texture->pixels, p.ShadeTable, s,
                                  spanStart(a.leftShade), shadeStep);
    }
}

}  // namespace engine3d
