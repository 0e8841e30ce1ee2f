// The textured rings' tunnel: ring start, flight and the joints between neighbouring rings.
#include "scenes1/textured_rings_tunnel.h"

#include <algorithm>

#include "engine3d/depth_sort.h"
#include "engine3d/shaded_texture_fill.h"
#include "engine3d/texture_fill.h"
#include "gfx/framebuffer.h"
#include "show/program.h"
#include "show/random.h"

namespace scenes1 {
namespace {

constexpr int16_t cut16(int32_t value) { return static_cast<int16_t>(value); }

// r x n / 32768 with the product in 32 bits, truncating.
int16_t randomBelow(int16_t n) { return cut16(int32_t(show::showRandom()) * n / 32768); }

// The next step of the path the ring centres follow.
uint16_t nextPathStep(TexturedRingsState& state) {
    state.pathCounter = static_cast<uint16_t>(state.pathCounter + 1);
    return static_cast<uint16_t>(state.pathCounter % 512);
}

// Texture rows of the band behind ring r: a tenth of the texture height each.
int16_t nearRow(int r) { return cut16(r * 511 / 10); }
int16_t farRow(int r) { return cut16((r * 511 + 511) / 10); }

constexpr int16_t JointTexels = 85;  // texture columns across one quadrilateral

void growBox(ClearingBox& box, const Ring& ring) {
    box.minX = box.maxX = ring[0].x;
    box.minY = box.maxY = ring[0].y;
    for (const RingPoint& p : ring) {
        box.minX = std::min(box.minX, p.x);
        box.maxX = std::max(box.maxX, p.x);
        box.minY = std::min(box.minY, p.y);
        box.maxY = std::max(box.maxY, p.y);
    }
}

void drawShadedJoint(const Ring& ring, const Ring& next, int16_t rowNear, int16_t rowFar, int16_t shadeNear,
                     int16_t shadeFar, const gfx::Picture& texture) {
    for (int k = 0; k < RingPointCount; ++k) {
        const int kn = (k + 1) % RingPointCount;
        const int16_t u = cut16(k * 128);
        const int16_t u2 = cut16(u + JointTexels);
        const engine3d::ShadedTexPoint quad[5] = {
            {ring[k].x, ring[k].y, shadeNear, u, rowNear},   {ring[kn].x, ring[kn].y, shadeNear, u2, rowNear},
            {next[kn].x, next[kn].y, shadeFar, u2, rowFar}, {next[k].x, next[k].y, shadeFar, u, rowFar},
            {ring[k].x, ring[k].y, shadeNear, u, rowNear},
        };
        engine3d::drawShadedTexturedPolygon(5, quad, &texture);
    }
}

void drawPlainJoint(const Ring& ring, const Ring& next, int16_t rowNear, int16_t rowFar, const gfx::Picture& texture) {
    for (int k = 0; k < RingPointCount; ++k) {
        const int kn = (k + 1) % RingPointCount;
        const int16_t u = cut16(k * 128);
        const int16_t u2 = cut16(u + JointTexels);
        const engine3d::ScreenPoint quad[5] = {
            {ring[k].y, ring[k].x}, {ring[kn].y, ring[kn].x}, {next[kn].y, next[kn].x},
            {next[k].y, next[k].x}, {ring[k].y, ring[k].x},
        };
        const engine3d::TexCoord coords[5] = {{rowNear, u}, {rowNear, u2}, {rowFar, u2}, {rowFar, u}, {rowNear, u}};
        engine3d::drawTexturedPolygon(5, quad, coords, &texture);
    }
}

}  // namespace

void fillGrowthTable(std::array<uint16_t, GrowthSteps>& growth) {
    for (int32_t i = 0; i < GrowthSteps; ++i) {
        // The last entries exceed 16 bits (G[59] = 93987) and wrap; depths stop at 50.
        growth[size_t(i)] = static_cast<uint16_t>(i * i * 27 / (60 - i));
    }
}

void startRings(TexturedRingsState& state) {
    const resources::SineTable& table = show::program().sineTable;
    const int16_t sh = state.swingShift;
    state.pathCounter = 0;
    for (int r = 0; r < RingCount; ++r) {
        for (int k = 0; k < RingPointCount; ++k) {
            RingPoint& pt = state.rings[size_t(r)][size_t(k)];
            const int a = k * 511 / 16;
            pt.sinA = table.sine[size_t(a)];
            pt.cosA = table.cosine[size_t(a)];
            const uint16_t p = nextPathStep(state);
            // Arithmetic shifts throughout: a small ring around the swinging centre.
            pt.x0 = cut16((table.cosine[p] >> sh) + ((pt.cosA * 10) >> 5) + 160);
            pt.y0 = cut16((table.sine[p] >> sh) + ((pt.sinA * 10) >> 7) + 100);
            pt.x = pt.x0;
            pt.y = pt.y0;
            pt.z = cut16(-5 * r);
            pt.rx = cut16(randomBelow(20) + 22);
            pt.ry = cut16(randomBelow(60) + 98);
        }
    }
}

void moveRings(TexturedRingsState& state) {
    const resources::SineTable& table = show::program().sineTable;
    const int16_t sh = state.swingShift;
    for (Ring& ring : state.rings) {
        for (RingPoint& pt : ring) {
            pt.z = cut16(pt.z + 2);
            if (pt.z > RingRestartDepth) {
                const uint16_t p = nextPathStep(state);
                // 16-bit divisions truncating toward zero; the horizontal swing is twice the vertical.
                pt.x0 = cut16((table.cosine[p] >> (sh - 1)) + cut16(pt.cosA * 10) / pt.rx + 160);
                pt.y0 = cut16((table.sine[p] >> sh) + cut16(pt.sinA * 10) / pt.ry + 100);
                pt.x = pt.x0;
                pt.y = pt.y0;
                pt.z = 0;
            } else if (pt.z >= 0) {
                const int32_t g = state.growth[size_t(pt.z)];
                pt.x = cut16(pt.x0 + g * pt.cosA / (int32_t(pt.rx) * 64));
                pt.y = cut16(pt.y0 + g * pt.sinA / (int32_t(pt.ry) * 64));
            }
            // A point at negative depth waits at its start: its ring is not drawn yet.
        }
    }
}

void drawTunnel(const TexturedRingsState& state, const gfx::Picture& turned, ClearingBox& box) {
    for (int r = 0; r < RingCount; ++r) engine3d::appendDepthEntry(r, state.rings[size_t(r)][0].z, cut16(r));
    engine3d::sortDepthEntries(0, RingCount - 1);  // largest depth (the nearest ring) first
    const engine3d::DepthEntry* order = engine3d::depthSortEntries();

    // Far to near; the farthest ring's joint would reach back to the nearest ring and is never drawn.
    for (int j = 1; j < RingCount; ++j) {
        const int r = order[RingCount - 1 - j].faceIndex;
        const int rn = (r + 1) % RingCount;
        const Ring& ring = state.rings[size_t(r)];
        const Ring& next = state.rings[size_t(rn)];
        if (ring[0].z < 0 || next[0].z < 0) continue;
        const int16_t rowNear = nearRow(r), rowFar = farRow(r);
        const gfx::Picture& texture = r <= 4 ? turned : state.texture;
        if (j <= 2) {
            growBox(box, ring);
            if (j == 1) {
                drawShadedJoint(ring, next, rowNear, rowFar, 32, 0, texture);
            } else {
                drawShadedJoint(ring, next, rowNear, rowFar, 64, 32, texture);
            }
        } else {
            drawPlainJoint(ring, next, rowNear, rowFar, texture);
        }
    }
}

void clearBehindTunnel(const ClearingBox& box) {
    const int16_t x0 = std::clamp<int16_t>(box.minX, 0, 319), x1 = std::clamp<int16_t>(box.maxX, 0, 319);
    const int16_t y0 = std::clamp<int16_t>(box.minY, 0, 199), y1 = std::clamp<int16_t>(box.maxY, 0, 199);
    gfx::fillRect(0, x0, y0, x1, y1);
}

}  // namespace scenes1
