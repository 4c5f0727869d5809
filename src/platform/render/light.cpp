/*
 * Ties the light's fields to their designer names and keeps the render system's list in step with
 * it: added on enable, removed on disable, and skipped when the world has no render system.
 */
#include "platform/render/light.h"

#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"

namespace platform {

void Light::Describe(TypeBuilder<Light>& t) {
    t.Field("type", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("spotAngle", &Light::spotAngle);
}
VELMORA_REGISTER_COMPONENT(Light)

void Light::OnEnable() {
    if (RenderSystem* rs = RenderSystem::Of(GetWorld())) rs->Add(*this);
}

void Light::OnDisable() {
    if (RenderSystem* rs = RenderSystem::Of(GetWorld())) rs->Remove(*this);
}

} // namespace platform
