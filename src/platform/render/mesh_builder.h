#pragma once
// Vertex data of the primitive shapes the front end draws (box, sphere,
// capsule, cylinder, plane, quad), built once on the CPU and uploaded.
//
// Sizes follow the usual authoring conventions, so a scene's scale reads the
// same as its designer meant it:
//   box      1 x 1 x 1, centred
//   sphere   diameter 1, centred
//   capsule  height 2 (tip to tip), radius 0.5, along Y, centred
//   cylinder height 2, radius 0.5, along Y, centred, capped
//   plane    10 x 10 in XZ, facing +Y
//   quad     1 x 1 in XY, facing -Z (toward a camera that looks along +Z)
// Winding: for each triangle, Cross(b - a, c - a) points along the outward
// normal. In the world's left-handed frame that appears clockwise on screen,
// so the renderer sets clockwise front faces.
#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace platform {

struct MeshVertex {
    Vec3 position;
    Vec3 normal; // unit length
    Vec2 uv;     // 0..1
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices; // triangles, three per face
    Vec3 boundsMin, boundsMax;
};

enum class Primitive : uint8_t { Box, Sphere, Capsule, Cylinder, Plane, Quad, Count };

/// The mesh of a primitive at the renderer's fixed tessellation.
MeshData BuildPrimitive(Primitive p);

MeshData BuildBox();
/// `segments` around the Y axis (>= 3), `rings` from pole to pole (>= 2).
MeshData BuildSphere(int segments = 16, int rings = 10);
/// `segments` around Y (>= 3), `capRings` per hemisphere (>= 1).
MeshData BuildCapsule(int segments = 16, int capRings = 4);
MeshData BuildCylinder(int segments = 24);
/// `cells` per side (>= 1): a finer plane gives the point lights more vertices to work with.
MeshData BuildPlane(int cells = 10);
MeshData BuildQuad();

} // namespace platform
