/*
 * Tests the generated meshes for the basic shapes: size, triangle winding, normals, texture
 * coordinates and index counts. One table gives the bounds expected of each shape, and a single
 * test walks the triangles and vertices of each; the others check curved surfaces, the quad's
 * facing and how tessellation arguments that are too small are handled.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/mesh_builder.h"

namespace platform {
namespace {

using platform::Vec3;

struct ShapeCase {
    Primitive shape;
    const char* name;
    Vec3 min, max;
    bool closed; // encloses a volume: every normal points away from the centre
};

const ShapeCase kShapes[] = {
    {Primitive::Box, "box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    {Primitive::Sphere, "sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    {Primitive::Capsule, "capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
    {Primitive::Cylinder, "cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
    {Primitive::Plane, "plane", {-5, 0, -5}, {5, 0, 5}, false},
    {Primitive::Quad, "quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, false},
};

bool Close(Vec3 a, Vec3 b, float eps = 1e-4f) { return platform::Length(a - b) < eps; }

TEST(MeshBuilder, ShapesHaveTheirAuthoredSizeAndOutwardWinding) {
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(c.name);
        const MeshData m = BuildPrimitive(c.shape);
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        EXPECT_TRUE(Close(m.boundsMin, c.min)) << m.boundsMin.x << " " << m.boundsMin.y << " " << m.boundsMin.z;
        EXPECT_TRUE(Close(m.boundsMax, c.max)) << m.boundsMax.x << " " << m.boundsMax.y << " " << m.boundsMax.z;
        const Vec3 centre = (c.min + c.max) * 0.5f;
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            ASSERT_LT(m.indices[i + 2], m.vertices.size());
            const MeshVertex& a = m.vertices[m.indices[i]];
            const MeshVertex& b = m.vertices[m.indices[i + 1]];
            const MeshVertex& d = m.vertices[m.indices[i + 2]];
            // The cross product follows the order of the indices: its direction is the side the
            // winding faces, and its length, twice the area, shows a collapsed triangle as near 0.
            const Vec3 face = platform::Cross(b.position - a.position, d.position - a.position);
            ASSERT_GT(platform::Length(face), 1e-9f) << "degenerate triangle " << i / 3;
            // The winding agrees with the vertex normals (the renderer culls by winding).
            EXPECT_GT(platform::Dot(face, a.normal + b.normal + d.normal), 0) << "triangle " << i / 3;
            if (c.closed) {
                const Vec3 mid = (a.position + b.position + d.position) / 3.0f;
                // The shapes marked closed are convex, so outward means away from the centre. For
                // the plane the centre lies in the surface and this product would be 0, so the
                // check cannot apply to open shapes.
                EXPECT_GT(platform::Dot(face, mid - centre), 0) << "triangle " << i / 3 << " faces inward";
            }
        }
        for (const MeshVertex& v : m.vertices) {
            EXPECT_NEAR(platform::Length(v.normal), 1.0f, 1e-4f);
            EXPECT_TRUE(v.uv.x >= 0 && v.uv.x <= 1 && v.uv.y >= 0 && v.uv.y <= 1);
        }
    }
}

TEST(MeshBuilder, CurvedSurfacesLieOnTheirShape) {
    for (const MeshVertex& v : BuildSphere(12, 8).vertices) EXPECT_NEAR(platform::Length(v.position), 0.5f, 1e-4f);
    for (const MeshVertex& v : BuildCapsule(12, 4).vertices) {
        // Distance to the segment between the hemispheres' centres is the radius.
        const Vec3 onAxis{0, std::clamp(v.position.y, -0.5f, 0.5f), 0};
        // At the pole, y = 1 is clamped to 0.5, leaving a distance of 0.5; on the straight side
        // the clamp changes nothing and only the sideways distance counts.
        EXPECT_NEAR(platform::Distance(v.position, onAxis), 0.5f, 1e-4f);
    }
}

TEST(MeshBuilder, FacesSeenByTheDefaultCameraAreTheFrontOnes) {
    // A camera looks along +Z: the quad and the box's -Z side face it, with +X to the right.
    const MeshData q = BuildQuad();
    for (const MeshVertex& v : q.vertices) {
        EXPECT_TRUE(Close(v.normal, {0, 0, -1}));
        EXPECT_NEAR(v.uv.x, v.position.x + 0.5f, 1e-5f); // u grows to the right
        EXPECT_NEAR(v.uv.y, v.position.y + 0.5f, 1e-5f); // v grows upwards
    }
}

TEST(MeshBuilder, TessellationArgumentsAreHeldToUsableCounts) {
    // Requests below the minimum are raised, so 1 by 1 gives the same count as 3 by 2.
    EXPECT_EQ(BuildSphere(1, 1).indices.size(), BuildSphere(3, 2).indices.size());
    // Zero still gives one cell: two triangles, six indices. With 4, the grid is 4 by 4 cells, 96
    // indices.
    EXPECT_EQ(BuildPlane(0).indices.size(), 6u);
    EXPECT_EQ(BuildPlane(4).indices.size(), 4u * 4u * 6u);
}

} // namespace
} // namespace platform
