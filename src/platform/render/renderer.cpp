/*
 * Lists a renderer with its world's render system while it is enabled, and caches its world bounds
 * by transform version.
 */
#include "platform/render/renderer.h"

#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"

namespace platform {

void Renderer::Describe(TypeBuilder<Renderer>&) {}
VELMORA_REGISTER_COMPONENT(Renderer)

void Renderer::OnEnable() {
    if (RenderSystem* rs = RenderSystem::Of(GetWorld())) rs->Add(*this);
}

void Renderer::OnDisable() {
    // Once off the list, the visibility pass no longer reaches this renderer, so the flag is
    // dropped here.
    visible_ = false;
    if (RenderSystem* rs = RenderSystem::Of(GetWorld())) rs->Remove(*this);
}

const Bounds& Renderer::WorldBounds() const {
    const Transform& t = GetTransform();
    if (boundsVersion_ != t.Version() || boundsVersion_ == kStale) {
        worldBounds_ = TransformBounds(t.LocalToWorld(), LocalBounds());
        boundsVersion_ = t.Version();
    }
    return worldBounds_;
}

} // namespace platform
