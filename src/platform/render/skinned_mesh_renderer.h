#pragma once
// SkinnedMeshRenderer: a MeshRenderer whose model a skeleton bends. The model's
// joints are bones named by path from `rootBone` (the renderer's parent when
// left empty: a character's body mesh sits beside its skeleton). The front end
// skins the vertices on the GPU with JointMatrices(); the model's material
// slots take `materials` in order, and swapping the whole array (SetMaterials)
// recolours the body.
#include <span>
#include <vector>

#include "platform/core/handle.h"
#include "platform/render/mesh_renderer.h"

namespace platform {

struct ModelData;

class SkinnedMeshRenderer : public MeshRenderer {
public:
    // ---- designer fields ----
    ObjectRef rootBone; // where joint paths start; empty: the parent object

    SkinnedMeshRenderer() = default;
    SkinnedMeshRenderer(const SkinnedMeshRenderer& o) : MeshRenderer(o), rootBone(o.rootBone) {} // a copy binds its own bones

    static void Describe(TypeBuilder<SkinnedMeshRenderer>& t);
    RendererKind Kind() const override { return RendererKind::SkinnedMesh; }

    /// The model being drawn, once the mesh asset has been read; null before.
    const ModelData* Model() const;
    /// Each joint's placement this frame times its inverse bind matrix (world space), for the
    /// model's joints in order; `out` must hold Model()->joints.size() entries. A joint the skeleton
    /// lacks stays with the root. False while there is no model or it is not skinned.
    bool JointMatrices(std::span<Mat4> out) const;
    /// Bounds around the body in the renderer's space, from the bones' placement when it was bound,
    /// widened for the reach of the clips.
    Bounds LocalBounds() const override;

private:
    bool Bind() const;
    mutable const ModelData* bound_ = nullptr;
    mutable std::vector<ObjectRef> bones_;
    mutable Bounds bounds_{};
    mutable bool warned_ = false;
};

} // namespace platform
