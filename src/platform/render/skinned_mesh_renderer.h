#pragma once
// SkinnedMeshRenderer: a MeshRenderer whose mesh a skeleton bends.
#include "platform/render/mesh_renderer.h"

namespace platform {

/// A mesh bent by a skeleton; the model keeps only what the game changes (its materials).
class SkinnedMeshRenderer : public MeshRenderer {
public:
    static void Describe(TypeBuilder<SkinnedMeshRenderer>& t);
    RendererKind Kind() const override { return RendererKind::SkinnedMesh; }
};

} // namespace platform
