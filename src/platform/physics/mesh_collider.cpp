/*
 * Keeps a triangle mesh as plain vertex and index arrays and lends it to the simulation as spans.
 * The physics system reads it through DescribeShape, has CheckShape vet it before a body is made,
 * and compares the revision number to notice new content.
 */
#include "platform/physics/mesh_collider.h"

#include <cstdio>

#include "platform/reflect/type_registry.h"

namespace platform {

void MeshCollider::Describe(TypeBuilder<MeshCollider>& t) {
    t.Base<Collider>().Field("vertices", &MeshCollider::vertices).Field("triangles", &MeshCollider::triangles);
}
VELMORA_REGISTER_COMPONENT(MeshCollider)

void MeshCollider::SetMesh(std::span<const Vec3> newVertices, std::span<const uint32_t> newTriangles) {
    vertices.assign(newVertices.begin(), newVertices.end());
    triangles.assign(newTriangles.begin(), newTriangles.end());
    // New data can land in the same storage with the same counts, so the revision is what shows
    // the change.
    ++revision_;
}

void MeshCollider::DescribeShape(Shape& shape) const {
    shape.type = ShapeType::Mesh;
    // A view, not a copy: it dangles once the vector reallocates.
    shape.vertices = vertices;
    // Indices are checked to be in range before use, so reading them unsigned is safe.
    shape.indices = std::span<const uint32_t>(reinterpret_cast<const uint32_t*>(triangles.data()), triangles.size());
}

bool MeshCollider::CheckShape(char* problem, size_t length) const {
    // Six indices pass as two triangles; seven fail because 7 % 3 is 1.
    if (triangles.empty() || triangles.size() % 3 != 0) {
        std::snprintf(problem, length, "triangles has %zu indices; it needs a positive multiple of 3",
                      triangles.size());
        return false;
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
        if (!IsFinite(vertices[i])) {
            std::snprintf(problem, length, "vertices[%zu] is not finite", i);
            return false;
        }
    }
    for (size_t i = 0; i < triangles.size(); ++i) {
        if (triangles[i] < 0 || static_cast<size_t>(triangles[i]) >= vertices.size()) {
            std::snprintf(problem, length, "triangles[%zu] = %d is out of range (%zu vertices)", i, triangles[i],
                          vertices.size());
            return false;
        }
    }
    return true;
}

} // namespace platform
