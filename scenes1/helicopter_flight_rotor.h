// scenes1/helicopter_flight_rotor.h — the rotor player: plays a helicopter path against the tick
// counter like the engine's Gouraud player, and turns the rotor by copying the positions of one of
// three rotor meshes over the helicopter's rotor vertices (567 .. 896) before every frame drawn.
// The shape follows the count of frames drawn, so the rotor turns at any frame rate.
#pragma once

#include <array>
#include <cstdint>

#include "engine3d/mesh.h"
#include "engine3d/placement_path.h"

namespace scenes1 {

inline constexpr int HelicopterVertexCount = 897;  // the placeholder included
inline constexpr int RotorVertexCount = 331;       // the placeholder included
inline constexpr int RotorFirstVertex = 567;       // the helicopter's first rotor vertex

using RotorShapes = std::array<const engine3d::GouraudMesh*, 3>;

// Plays entries 0 .. frames-1 over the background (64000 pixels, or none for colour 0) until the
// last entry is drawn or, with the sound on, the music reaches `stopOrder`. Returns the number of
// frames drawn. A helicopter without 897 vertices or a rotor without 331 ends the program with
// "Internal error" before anything is drawn.
int16_t playRotorFlight(int16_t frames, uint8_t stopOrder, engine3d::GouraudMesh& helicopter,
                        engine3d::PlacementPath path, const uint8_t* background, const RotorShapes& rotors);

}  // namespace scenes1
