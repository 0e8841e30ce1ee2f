// Car flight: load the car, record its path, play it over the planet picture, then a black screen.
#include "scenes2/car_flight.h"

#include "engine3d/transform.h"
#include "gfx/framebuffer.h"
#include "show/fatal.h"
#include "show/program.h"

namespace scenes2 {
namespace {

constexpr int16_t CarIndex = 15;
constexpr int16_t EndOrder = 12;

struct Segment {
    int16_t start, count, dAngleA, dAngleB, dCentreX, dCentreY;
    int32_t dDistance;
};

// In from the left turning and closing in, turning on the spot while receding, turning, and out to
// the left a little farther away.
constexpr Segment Segments[] = {
    {0, 300, 300, 0, 300, 0, -25600},
    {300, 300, 300, 0, 0, 0, 25600},
    {600, 100, 100, 0, 0, 0, 0},
    {700, 100, 100, 0, -200, 0, 4608},
};

}  // namespace

void recordCarPath(engine3d::PlacementPath path, engine3d::GouraudMesh& car) {
    for (const Segment& s : Segments) {
        engine3d::recordGouraudMeshPath(s.count, s.start, path, car, s.dAngleA, s.dAngleB, s.dCentreX, s.dCentreY,
                                        s.dDistance);
    }
}

void carFlightScene(gfx::Picture& background) {
    show::ProgramVars& p = show::program();
    p.gouraudLighting = 1;
    p.gouraudTwoSided = 0;
    p.gouraudBlendMode = 0;
    p.gouraudLightScale = 32;

    engine3d::GouraudMesh car;
    engine3d::loadGouraudMesh(car, "c911.gop", CarIndex);
    engine3d::placeGouraudMesh(car, -140, 100, 128, 128, 40960);  // off the left edge, side on
    auto* path = reinterpret_cast<engine3d::PlacementPath>(
        show::allocBlock(CarPathEntries * int32_t(sizeof(engine3d::Placement))));
    if (!path) show::fatalError(show::MsgCantAllocMemory);
    recordCarPath(path, car);

    engine3d::playGouraudPath(CarPathEntries, EndOrder, car, path, background.pixels);

    engine3d::freePath(path);
    engine3d::freeGouraudMesh(car);
    gfx::clearTarget(0);
    gfx::presentFrame(p.FrameBuffer.pixels);
}

}  // namespace scenes2
