#pragma once
// A static triangle mesh: level geometry, walls, ramps. The triangles come from
// the designer fields (`vertices`, and `triangles` as three vertex indices per
// triangle) or from code through SetMesh; a mesh asset or a MeshRenderer does
// not feed it yet. The mesh is copied into the simulation when the collider is
// built, and again after SetMesh or a change in the number of vertices or
// indices; edits in place need SetMesh (or MarkMeshChanged) to be seen.
//
// A triangle mesh cannot be simulated: under a non-kinematic Rigidbody it is
// refused with a log line. Under a kinematic one, or carried by a moving parent,
// it moves with its object.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/physics/collider.h"

namespace platform {

class MeshCollider : public Collider {
public:
    std::vector<Vec3> vertices;     // object-local positions, before scale
    std::vector<int32_t> triangles; // three indices into `vertices` per triangle

    static void Describe(TypeBuilder<MeshCollider>& t);

    /// Replaces the mesh; takes effect at the next physics step or cast.
    void SetMesh(std::span<const Vec3> newVertices, std::span<const uint32_t> newTriangles);
    /// Tells the simulation that `vertices` or `triangles` were edited in place.
    void MarkMeshChanged() { ++revision_; }

protected:
    void DescribeShape(Shape& shape) const override;
    bool CheckShape(char* problem, size_t size) const override;
    uint32_t ShapeRevision() const override { return revision_; }

private:
    uint32_t revision_ = 0;
};

} // namespace platform
