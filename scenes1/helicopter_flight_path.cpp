// The helicopter's recorded path and its sway.
#include "scenes1/helicopter_flight_path.h"

#include "show/program.h"

namespace scenes1 {
namespace {

constexpr int16_t cut16(int32_t value) { return static_cast<int16_t>(value); }
// Divided by 2, truncating toward zero.
constexpr int16_t halved(int16_t value) { return cut16(value / 2); }

struct Segment {
    int16_t count, start, dAngleA, dAngleB, dCentreX, dCentreY;
};

// Rise from below the picture, hover while turning, spin on the spot, leave to the upper left.
constexpr Segment Segments[] = {
    {80, 0, -256, 40, 0, -270},
    {200, 80, -256, -90, 0, 30},
    {160, 280, 812, 0, 0, 0},
    {110, 440, -312, 0, -200, -325},
};

void sway(engine3d::PlacementPath path) {
    const resources::SineTable& table = show::program().sineTable;
    for (int i = 0; i < HelicopterPathPlayed; ++i) {
        engine3d::Placement& p = path[i];
        const int16_t s4 = table.sine[size_t((4 * i) % 512)];
        const int16_t s2 = table.sine[size_t((2 * i) % 512)];
        const int16_t c2 = table.cosine[size_t((2 * i) % 512)];
        p.distance += int32_t(s2) * 42;
        p.angleA = halved(cut16(p.angleA + s4 / 17));
        p.angleB = cut16(p.angleB + halved(cut16(c2 / 14)));
        // Halfway towards the middle of the screen (160, 100), with a small sway.
        p.centreX = halved(cut16(s4 / 20 + p.centreX + 160));
        p.centreY = halved(cut16(c2 / 34 + p.centreY + 100));
    }
}

}  // namespace

void recordHelicopterPath(engine3d::PlacementPath path, engine3d::GouraudMesh& helicopter) {
    for (const Segment& s : Segments) {
        engine3d::recordGouraudMeshPath(s.count, s.start, path, helicopter, s.dAngleA, s.dAngleB, s.dCentreX,
                                        s.dCentreY, 0);
    }
    sway(path);
}

}  // namespace scenes1
