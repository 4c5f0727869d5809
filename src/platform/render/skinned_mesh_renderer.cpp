#include "platform/render/skinned_mesh_renderer.h"

#include "platform/reflect/type_registry.h"

namespace platform {

void SkinnedMeshRenderer::Describe(TypeBuilder<SkinnedMeshRenderer>& t) { t.Base<MeshRenderer>(); }
VELMORA_REGISTER_COMPONENT(SkinnedMeshRenderer)

} // namespace platform
