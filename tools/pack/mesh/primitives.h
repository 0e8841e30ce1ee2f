// Parametric surfaces of the modelling kit: closed grids in two topologies, and the shapes made
// from them (torus, lathe, loft, box). Every result is closed, wound outwards and carries
// area-weighted vertex normals.
#pragma once

#include <functional>

#include "tools/pack/mesh/mesh.h"

namespace pack::mesh {

// Point of a surface for parameters u, v in 0..1.
using SurfaceFn = std::function<Vec3(double u, double v)>;

// Torus topology: nu x nv vertices, 2 nu nv faces; u and v both wrap.
Mesh torusGrid(int nu, int nv, const SurfaceFn& f);
// Sphere topology: nv rings of nu vertices at v = (j + 1) / (nv + 1), plus the poles f(0, 0) and
// f(0, 1): nu nv + 2 vertices, 2 nu nv faces; u wraps.
Mesh sphereGrid(int nu, int nv, const SurfaceFn& f);

// Torus around the z axis: ring radius R, tube radius r.
Mesh torus(int around, int tube, double R, double r);
// Lathe around the z axis of a profile (radius, z) from the bottom pole to the top pole, the
// profile's ends being on the axis. `rings` samples of the open profile between the poles.
Mesh lathe(int around, int rings, const std::function<void(double t, double& radius, double& z)>& profile);
// Closed box from lo to hi (8 vertices, 12 faces; the normals point along the corner diagonals).
Mesh box(Vec3 lo, Vec3 hi);

// Flips every face when the mesh encloses negative volume (a closed mesh wound inwards).
void orientOutwards(Mesh& mesh);
double signedVolume(const Mesh& mesh);

}  // namespace pack::mesh
