#include "scenes2/road.h"

#include <array>

#include "engine3d/depth_sort.h"
#include "engine3d/shaded_texture_fill.h"
#include "engine3d/texture_fill.h"
#include "gfx/framebuffer.h"
#include "gfx/palette.h"
#include "scenes2/road_rings.h"
#include "show/pacing.h"
#include "show/program.h"

namespace scenes2 {
namespace {

constexpr int16_t RoadTextureIndex = 26;
constexpr int16_t RoadShadeIndex = 27;
constexpr uint16_t RoadLastTick = 830;
constexpr uint8_t RoadEndOrder = 8;
constexpr int QuadsPerBand = RoadRingPoints - 1;

constexpr int16_t cut16(int32_t value) { return static_cast<int16_t>(value); }

// Texture row of ring r's edge of a band (the far edge of ring 9's band is row 511, not 0).
constexpr int16_t bandRow(int32_t r) { return cut16(511 * r / 10); }
// Texture columns of a quad's two sides.
constexpr int16_t quadColumnAt(int k) { return cut16(128 * k); }
constexpr int16_t quadColumnNext(int k) { return cut16(128 * k + 85); }

// One band, ring `nearRing` to the next ring further away, as seven quads (each closed by
// repeating its first corner). With shades, the quads fade from nearShade to farShade through
// the shade table; otherwise texels are drawn as they are.
struct BandDrawer {
    const RoadRings& rings;
    const gfx::Picture& texture;
    int16_t dy = 0;

    void drawTextured(int nearRing) const {
        const RoadRing& n = rings[size_t(nearRing)];
        const RoadRing& f = rings[size_t((nearRing + 1) % RoadRingCount)];
        const int16_t vNear = bandRow(nearRing), vFar = bandRow(nearRing + 1);
        for (int k = 0; k < QuadsPerBand; ++k) {
            const std::array<engine3d::ScreenPoint, 5> points{{
                {cut16(n[size_t(k)].y + dy), n[size_t(k)].x},
                {cut16(n[size_t(k + 1)].y + dy), n[size_t(k + 1)].x},
                {cut16(f[size_t(k + 1)].y + dy), f[size_t(k + 1)].x},
                {cut16(f[size_t(k)].y + dy), f[size_t(k)].x},
                {cut16(n[size_t(k)].y + dy), n[size_t(k)].x},
            }};
            const std::array<engine3d::TexCoord, 5> coords{{
                {vNear, quadColumnAt(k)},
                {vNear, quadColumnNext(k)},
                {vFar, quadColumnNext(k)},
                {vFar, quadColumnAt(k)},
                {vNear, quadColumnAt(k)},
            }};
            engine3d::drawTexturedPolygon(5, points.data(), coords.data(), &texture);
        }
    }

    void drawShaded(int nearRing, int16_t nearShade, int16_t farShade) const {
        const RoadRing& n = rings[size_t(nearRing)];
        const RoadRing& f = rings[size_t((nearRing + 1) % RoadRingCount)];
        const int16_t vNear = bandRow(nearRing), vFar = bandRow(nearRing + 1);
        for (int k = 0; k < QuadsPerBand; ++k) {
            auto point = [this](const RoadPoint& p, int16_t shade, int16_t column, int16_t row) {
                return engine3d::ShadedTexPoint{p.x, cut16(p.y + dy), shade, column, row};
            };
            const std::array<engine3d::ShadedTexPoint, 5> points{{
                point(n[size_t(k)], nearShade, quadColumnAt(k), vNear),
                point(n[size_t(k + 1)], nearShade, quadColumnNext(k), vNear),
                point(f[size_t(k + 1)], farShade, quadColumnNext(k), vFar),
                point(f[size_t(k)], farShade, quadColumnAt(k), vFar),
                point(n[size_t(k)], nearShade, quadColumnAt(k), vNear),
            }};
            engine3d::drawShadedTexturedPolygon(5, points.data(), &texture);
        }
    }
};

// Sorts the rings nearest first (the largest depth) into the depth-sort buffer's entries 0..9.
void sortRings(const RoadRings& rings) {
    for (int r = 0; r < RoadRingCount; ++r) engine3d::appendDepthEntry(r, rings[size_t(r)][0].depth, cut16(r));
    engine3d::sortDepthEntries(0, RoadRingCount - 1);
}

// Far to near: list positions 8 .. 0. Position 9, the farthest ring, starts no band (the ring after
// it is the nearest one). A ring not yet at the far end starts none either.
void drawRoad(const RoadRings& rings, const gfx::Picture& texture, int16_t dy) {
    const engine3d::DepthEntry* order = engine3d::depthSortEntries();
    const BandDrawer bands{rings, texture, dy};
    for (int position = RoadRingCount - 2; position >= 0; --position) {
        const int r = order[position].faceIndex;
        if (rings[size_t(r)][0].depth <= 0) continue;
        if (position == 8) {
            bands.drawShaded(r, 32, 0);
        } else if (position == 7) {
            bands.drawShaded(r, 64, 32);
        } else {
            bands.drawTextured(r);
        }
    }
}

}  // namespace

void roadScene(gfx::Picture& background) {
    show::ProgramVars& p = show::program();
    const resources::SineTable& table = p.sineTable;

    // Clearing also leaves the plain texture filler's shade level at 0.
    gfx::clearTarget(0);
    gfx::setPaletteBlack();
    gfx::copyBytes(p.FrameBuffer.pixels, background.pixels, gfx::ScreenBytes);
    gfx::presentFrame(p.FrameBuffer.pixels);
    gfx::fadeIn(background.palette, 15);

    const uint32_t start = p.TickCounter.load();
    gfx::Picture texture;
    gfx::loadPicture(texture, "road.fgd", RoadTextureIndex);
    gfx::loadShadeTable("road.pal", RoadShadeIndex);
    const RoadGrowthTable growth = buildRoadGrowthTable();
    RoadRings rings = setUpRoadRings(table);

    int32_t previous = -1;  // no frame yet, so the first pass draws
    while (!show::musicReached(RoadEndOrder)) {
        const uint16_t e = static_cast<uint16_t>(p.TickCounter.load() - start);
        if (e == previous) {
            show::machine().idle();
            continue;
        }
        previous = e;
        if (e > RoadLastTick) break;
        // The rings move once per drawn frame; the slide follows the clock.
        advanceRoadRings(rings, growth, e, table);
        sortRings(rings);
        drawRoad(rings, texture, roadSlide(e));
        gfx::presentFrame(p.FrameBuffer.pixels);
        gfx::copyRect(p.FrameBuffer.pixels, background.pixels, 0, 0, gfx::ScreenWidth, gfx::ScreenHeight);
    }

    show::waitForMusicOrder(RoadEndOrder);
    gfx::presentFrame(background.pixels);
    gfx::freePicture(texture);
    gfx::freeShadeTable();
}

}  // namespace scenes2
