#include "platform/render/mesh_builder.h"

#include "platform/core/det_math.h"

#include <algorithm>
#include <cmath>

namespace platform {


namespace {

void Finish(MeshData& m) {
    if (m.vertices.empty()) return;
    m.boundsMin = m.boundsMax = m.vertices[0].position;
    for (const MeshVertex& v : m.vertices) {
        m.boundsMin = {std::min(m.boundsMin.x, v.position.x), std::min(m.boundsMin.y, v.position.y),
                       std::min(m.boundsMin.z, v.position.z)};
        m.boundsMax = {std::max(m.boundsMax.x, v.position.x), std::max(m.boundsMax.y, v.position.y),
                       std::max(m.boundsMax.z, v.position.z)};
    }
}

// One flat face seen from outside: `origin` is its bottom-left corner, `right`
// and `up` span it as a viewer in front of it sees them (u runs along right, v
// along up). In a left-handed frame the outward normal is Cross(up, right).
void AddFace(MeshData& m, Vec3 origin, Vec3 right, Vec3 up, int cells = 1) {
    const Vec3 n = Normalize(Cross(up, right));
    const uint32_t base = static_cast<uint32_t>(m.vertices.size());
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            const float s = float(i) / float(cells), t = float(j) / float(cells);
            m.vertices.push_back({origin + right * s + up * t, n, Vec2{s, t}});
        }
    const uint32_t row = static_cast<uint32_t>(cells + 1);
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            const uint32_t a = base + uint32_t(j) * row + uint32_t(i);
            // a, above a, above-right, right: Cross(up, up + right) = Cross(up, right), outward.
            m.indices.insert(m.indices.end(), {a, a + row, a + row + 1, a, a + row + 1, a + 1});
        }
}

// A surface of revolution about Y: profile[k] = (radius, height, normal radial, normal y),
// swept over `segments`. Rings are listed bottom to top.
struct ProfilePoint {
    float radius, y, nr, ny, v;
};

void AddRevolution(MeshData& m, const std::vector<ProfilePoint>& profile, int segments) {
    const uint32_t base = static_cast<uint32_t>(m.vertices.size());
    const uint32_t row = static_cast<uint32_t>(segments + 1);
    for (const ProfilePoint& p : profile)
        for (int s = 0; s <= segments; ++s) {
            // The angle runs from +X toward +Z, which is left to right for a viewer outside.
            const float a = 2.0f * kPi * float(s) / float(segments);
            const float cx = detmath::Cos(a), cz = detmath::Sin(a);
            m.vertices.push_back({Vec3{p.radius * cx, p.y, p.radius * cz},
                                  Normalize(Vec3{p.nr * cx, p.ny, p.nr * cz}),
                                  Vec2{float(s) / float(segments), p.v}});
        }
    for (size_t k = 0; k + 1 < profile.size(); ++k)
        for (int s = 0; s < segments; ++s) {
            const uint32_t a = base + uint32_t(k) * row + uint32_t(s);
            const uint32_t b = a + 1, c = a + 1 + row, d = a + row;
            // Skip the degenerate triangle at a pole (radius 0 on one ring).
            if (profile[k].radius > 0) m.indices.insert(m.indices.end(), {a, c, b});
            if (profile[k + 1].radius > 0) m.indices.insert(m.indices.end(), {a, d, c});
        }
}

void AddDisc(MeshData& m, float y, float radius, bool up, int segments) {
    const Vec3 n{0, up ? 1.0f : -1.0f, 0};
    const uint32_t centre = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({Vec3{0, y, 0}, n, Vec2{0.5f, 0.5f}});
    for (int s = 0; s <= segments; ++s) {
        const float a = 2.0f * kPi * float(s) / float(segments);
        const float cx = detmath::Cos(a), cz = detmath::Sin(a);
        m.vertices.push_back({Vec3{radius * cx, y, radius * cz}, n, Vec2{0.5f + 0.5f * cx, 0.5f + 0.5f * cz}});
    }
    for (int s = 0; s < segments; ++s) {
        const uint32_t a = centre + 1 + uint32_t(s), b = a + 1;
        if (up)
            m.indices.insert(m.indices.end(), {centre, b, a});
        else
            m.indices.insert(m.indices.end(), {centre, a, b});
    }
}

} // namespace

MeshData BuildBox() {
    MeshData m;
    const float h = 0.5f;
    AddFace(m, {-h, -h, -h}, {1, 0, 0}, {0, 1, 0});  // -Z, the side a camera looking along +Z sees
    AddFace(m, {h, -h, h}, {-1, 0, 0}, {0, 1, 0});   // +Z
    AddFace(m, {h, -h, -h}, {0, 0, 1}, {0, 1, 0});   // +X
    AddFace(m, {-h, -h, h}, {0, 0, -1}, {0, 1, 0});  // -X
    AddFace(m, {-h, h, -h}, {1, 0, 0}, {0, 0, 1});   // +Y
    AddFace(m, {-h, -h, h}, {1, 0, 0}, {0, 0, -1});  // -Y
    Finish(m);
    return m;
}

MeshData BuildSphere(int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    std::vector<ProfilePoint> profile;
    for (int r = 0; r <= rings; ++r) {
        const float phi = -0.5f * kPi + kPi * float(r) / float(rings);
        const float c = detmath::Cos(phi), s = detmath::Sin(phi);
        profile.push_back({r == 0 || r == rings ? 0.0f : 0.5f * c, 0.5f * s, c, s, float(r) / float(rings)});
    }
    MeshData m;
    AddRevolution(m, profile, segments);
    Finish(m);
    return m;
}

MeshData BuildCapsule(int segments, int capRings) {
    segments = std::max(segments, 3);
    capRings = std::max(capRings, 1);
    const float radius = 0.5f, half = 0.5f; // cylinder part spans y -0.5..0.5
    std::vector<ProfilePoint> profile;
    for (int r = 0; r <= capRings; ++r) { // bottom hemisphere, pole to equator
        const float phi = -0.5f * kPi + 0.5f * kPi * float(r) / float(capRings);
        const float c = detmath::Cos(phi), s = detmath::Sin(phi);
        profile.push_back({r == 0 ? 0.0f : radius * c, -half + radius * s, c, s, 0});
    }
    for (int r = 0; r <= capRings; ++r) { // top hemisphere, equator to pole
        const float phi = 0.5f * kPi * float(r) / float(capRings);
        const float c = detmath::Cos(phi), s = detmath::Sin(phi);
        profile.push_back({r == capRings ? 0.0f : radius * c, half + radius * s, c, s, 0});
    }
    for (ProfilePoint& p : profile) p.v = (p.y + 1.0f) * 0.5f;
    MeshData m;
    AddRevolution(m, profile, segments);
    Finish(m);
    return m;
}

MeshData BuildCylinder(int segments) {
    segments = std::max(segments, 3);
    MeshData m;
    AddRevolution(m, {{0.5f, -1.0f, 1, 0, 0}, {0.5f, 1.0f, 1, 0, 1}}, segments);
    AddDisc(m, 1.0f, 0.5f, true, segments);
    AddDisc(m, -1.0f, 0.5f, false, segments);
    Finish(m);
    return m;
}

MeshData BuildPlane(int cells) {
    MeshData m;
    AddFace(m, {-5, 0, -5}, {10, 0, 0}, {0, 0, 10}, std::max(cells, 1));
    Finish(m);
    return m;
}

MeshData BuildQuad() {
    MeshData m;
    AddFace(m, {-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0});
    Finish(m);
    return m;
}

MeshData BuildPrimitive(Primitive p) {
    switch (p) {
    case Primitive::Box: return BuildBox();
    case Primitive::Sphere: return BuildSphere();
    case Primitive::Capsule: return BuildCapsule();
    case Primitive::Cylinder: return BuildCylinder();
    case Primitive::Plane: return BuildPlane();
    case Primitive::Quad: return BuildQuad();
    case Primitive::Count: break;
    }
    return BuildBox();
}

} // namespace platform
