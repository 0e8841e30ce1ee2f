#include "scenes2/woman_path.h"

#include <cstddef>

#include "engine3d/transform.h"

namespace scenes2 {
namespace {

constexpr int16_t cut16(int32_t value) { return static_cast<int16_t>(value); }
constexpr size_t at(int32_t index) { return size_t(index & 511); }

struct Segment {
    int16_t first, count;
    int16_t dAngleA, dAngleB, dCentreX, dCentreY;
    int32_t dDistance;
};

// Each segment continues from where the previous one left the mesh.
constexpr Segment Segments[] = {
    {0, 100, 0, 0, 0, 260, 0},          // drop in from above the screen
    {100, 550, 0, 0, 0, 0, 0},          // hold
    {650, 550, 0, 0, 0, 0, 0},          // hold
    {1200, 50, 0, 100, 0, 160, 30000},  // spin away downwards
};

}  // namespace

void placeWomanAtStart(engine3d::TexturedMesh& mesh) { engine3d::placeTexturedMesh(mesh, 160, -160, -128, 128, 35840); }

void recordWomanPath(engine3d::PlacementPath path, engine3d::TexturedMesh& mesh, const resources::SineTable& table) {
    for (const Segment& s : Segments) {
        engine3d::recordTexturedMeshPath(s.count, s.first, path, mesh, s.dAngleA, s.dAngleB, s.dCentreX, s.dCentreY,
                                         s.dDistance);
    }
    for (int32_t i = 0; i < WomanPathFrames; ++i) {
        engine3d::Placement& p = path[i];
        // The distance is replaced, so the spin-away's distance change never shows.
        p.distance = 40 * (int32_t(table.sine[at(i)]) + table.sine[at(3 * i)]) + 30720;
        p.angleA = cut16(p.angleA + (table.sine[at(i)] >> 2) + (table.sine[at(i / 3)] >> 3));
        p.angleB = cut16(p.angleB + (table.cosine[at(3 * i)] >> 2) - (table.cosine[at(i / 5)] >> 3));
    }
}

}  // namespace scenes2
