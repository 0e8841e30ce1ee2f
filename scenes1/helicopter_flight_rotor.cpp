// The rotor player: the tick-timed path player with the rotor swap before each frame.
#include "scenes1/helicopter_flight_rotor.h"


#include "engine3d/mesh_render.h"
#include "engine3d/placement_path.h"
#include "gfx/framebuffer.h"
#include "show/fatal.h"
#include "show/pacing.h"
#include "show/program.h"

namespace scenes1 {
namespace {

constexpr int RotorVertices = RotorVertexCount - 1;  // records 1 .. 330 of a rotor mesh

void checkMeshes(const engine3d::GouraudMesh& helicopter, const RotorShapes& rotors) {
    // The swap writes records 567 .. 896 and reads 1 .. 330: both must exist.
    if (helicopter.vertexCount != HelicopterVertexCount) show::fatalError(show::MsgInternalError);
    for (const engine3d::GouraudMesh* rotor : rotors) {
        if (!rotor || rotor->vertexCount != RotorVertexCount) show::fatalError(show::MsgInternalError);
    }
}

void fitRotor(engine3d::GouraudMesh& helicopter, const engine3d::GouraudMesh& rotor) {
    for (int i = 0; i < RotorVertices; ++i) {
        const engine3d::GouraudVertex& from = rotor.vertices[1 + i];
        engine3d::GouraudVertex& to = helicopter.vertices[RotorFirstVertex + i];
        to.x = from.x;
        to.y = from.y;
        to.z = from.z;
    }
}

}  // namespace

int16_t playRotorFlight(int16_t frames, uint8_t stopOrder, engine3d::GouraudMesh& helicopter,
                        engine3d::PlacementPath path, const uint8_t* background, const RotorShapes& rotors) {
    checkMeshes(helicopter, rotors);
    if (frames < 1) show::fatalError(show::MsgInternalError);
    show::ProgramVars& p = show::program();
    engine3d::startFromBackground(background);
    p.sceneStartTick = p.TickCounter.load();  // the flight begins
    const uint32_t start = p.sceneStartTick;
    int16_t entry = 0;
    int16_t lastDrawn = -1;
    int16_t drawn = 0;
    for (;;) {
        if (show::musicReached(stopOrder)) return drawn;
        if (entry != lastDrawn) {
            drawn = static_cast<int16_t>(drawn + 1);
            engine3d::placeAt(helicopter, path[entry]);
            fitRotor(helicopter, *rotors[size_t(drawn % 3)]);  // the first frame takes shape 1
            engine3d::renderGouraudMesh(helicopter);
            engine3d::presentAndErase(background, helicopter.minX, helicopter.minY, helicopter.maxX, helicopter.maxY);
            lastDrawn = entry;
        } else {
            show::machine().idle();  // nothing new is due: wait for the next tick
        }
        if (entry == frames - 1) return drawn;
        // Elapsed ticks in 16 bits, held at the last entry.
        const uint16_t elapsed = static_cast<uint16_t>(p.TickCounter.load() - start);
        entry = elapsed >= uint16_t(frames) ? static_cast<int16_t>(frames - 1) : static_cast<int16_t>(elapsed);
    }
}

}  // namespace scenes1
