// Signed-distance shapes for the modelling kit (negative inside), the surface-nets mesher that
// turns one into a closed triangle mesh, and the edge-collapse simplifier that brings a mesh down
// to an exact face count.
#pragma once

#include <functional>

#include "tools/pack/mesh/mesh.h"

namespace pack::mesh {

using Field = std::function<double(Vec3)>;

// Primitives (distances exact or close to it).
inline double sdSphere(Vec3 p, Vec3 c, double r) { return length(p - c) - r; }
// Segment a-b with radius ra at a and rb at b (a cone-capped capsule).
double sdCapsule(Vec3 p, Vec3 a, Vec3 b, double ra, double rb);
// Ellipsoid with semi-axes r (approximate distance, good near the surface).
double sdEllipsoid(Vec3 p, Vec3 c, Vec3 r);
// Box with half sizes h and rounded edges of radius rad.
double sdRoundBox(Vec3 p, Vec3 c, Vec3 h, double rad);
// Torus around the z axis through c: ring radius R, tube radius r.
double sdTorusZ(Vec3 p, Vec3 c, double R, double r);
// Cylinder along the y axis through c: radius r, half length h, edge rounding rad.
double sdCylinderY(Vec3 p, Vec3 c, double r, double h, double rad);

// Surface nets over the box lo..hi with cubic cells of the given size; the field must be positive
// on the box's border. The vertices are pulled onto the surface, the normals come from the field's
// gradient, the faces wind outwards.
Mesh surfaceNets(const Field& field, Vec3 lo, Vec3 hi, double cell);

// Unit gradient of a field by central differences.
Vec3 fieldNormal(const Field& field, Vec3 p, double step);

// Quadric edge collapses until the mesh has at most maxFaces faces and maxVertices vertices (a
// collapse on a closed mesh removes one vertex and two faces). Boundary edges are kept.
// Deterministic: ties are broken by vertex index.
void simplify(Mesh& mesh, int maxFaces, int maxVertices);

// The whole path from a field to a mesh of at most targetFaces faces: surface nets, edge
// collapses, vertices pulled back onto the surface, normals from the field.
// maxVertices counts the mesh's own vertices (the file's placeholder not included).
Mesh sculpt(const Field& field, Vec3 lo, Vec3 hi, double cell, int maxFaces, int maxVertices);

}  // namespace pack::mesh
