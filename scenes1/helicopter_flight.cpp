// Helicopter flight: load, record the swaying path, fly with the turning rotor, free.
#include "scenes1/helicopter_flight.h"

#include "engine3d/mesh.h"
#include "engine3d/placement_path.h"
#include "engine3d/transform.h"
#include "gfx/framebuffer.h"
#include "scenes1/helicopter_flight_path.h"
#include "scenes1/helicopter_flight_rotor.h"
#include "show/fatal.h"
#include "show/pacing.h"
#include "show/program.h"

namespace scenes1 {
namespace {

constexpr uint8_t EndOrder = 24;

}  // namespace

void helicopterScene(gfx::Picture& picture) {
    show::ProgramVars& p = show::program();
    // Puts the picture on the screen before the four meshes are loaded, so it is visible
    // meanwhile.
    gfx::presentFrame(picture.pixels);
    p.gouraudLightScale = 64;
    p.gouraudBlendMode = 0;
    p.gouraudTwoSided = 0;

    engine3d::GouraudMesh rotor0, rotor1, rotor2, helicopter;
    engine3d::loadGouraudMesh(rotor0, "hsh3g1la.gop", 24);
    engine3d::loadGouraudMesh(rotor1, "hsh3g1lb.gop", 25);
    engine3d::loadGouraudMesh(rotor2, "hsh3g1lc.gop", 26);
    engine3d::loadGouraudMesh(helicopter, "hsh3g1l.gop", 27);

    // Below the picture, seen from the side.
    engine3d::placeGouraudMesh(helicopter, 160, 350, 0, 128, 25600);
    auto* path = reinterpret_cast<engine3d::PlacementPath>(
        show::allocBlock(HelicopterPathEntries * int32_t(sizeof(engine3d::Placement))));
    if (!path) show::fatalError(show::MsgCantAllocMemory);
    // Has to follow the placement above, since the first segment starts from it. Recording leaves
    // the mesh at the last entry, which does no harm: the player places it again for each frame.
    recordHelicopterPath(path, helicopter);

    // The rotor meshes are never placed or rendered themselves. The player copies their vertex
    // positions into the helicopter, so they must stay loaded until it returns.
    playRotorFlight(HelicopterPathPlayed, EndOrder, helicopter, path, picture.pixels, {&rotor0, &rotor1, &rotor2});
    show::waitForMusicOrder(EndOrder);

    engine3d::freePath(path);
    engine3d::freeGouraudMesh(helicopter);
    engine3d::freeGouraudMesh(rotor0);
    engine3d::freeGouraudMesh(rotor1);
    engine3d::freeGouraudMesh(rotor2);
}

}  // namespace scenes1
