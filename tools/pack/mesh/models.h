// The meshes of both packs, as the modelling kit builds them before they are quantised into mesh
// files. Axes are the mesh file's (see mesh.h); each builder says which way its object faces at
// its scene's first placement.
#pragma once

#include <array>
#include <vector>

#include "tools/pack/mesh/mesh.h"

namespace pack::mesh {

Mesh buildDonuts();
Mesh buildCube();
Mesh buildRing();
Mesh buildMan();
Mesh buildGoblet();
Mesh buildBurstGoblet();
Mesh buildSculpture();
Mesh buildHelicopter();                 // body and rotor (phase 0), the rotor last
Mesh buildRotor(int phase);             // phases 0, 1, 2 of the rotor's turn
Mesh buildWoman();
Mesh buildSkull();
Mesh buildCar();

// The sculpture's five shapes over one vertex list (shape 0 is the mesh itself) and the file of
// the four offset sets that move it from shape k to shape k + 1.
struct SculptureShapes {
    MeshFile base;                              // the mesh file written for "3prtope1.gop"
    std::array<std::vector<IntVertex>, 5> shapes;  // vertex records of each reached shape
};
const SculptureShapes& sculptureShapes();

inline constexpr int HelicopterRotorFirst = 567;  // records 567..896 of the helicopter are its rotor
inline constexpr int RotorVertices = 331, RotorFaces = 626;

}  // namespace pack::mesh
