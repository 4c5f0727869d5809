/*
 * Computes where a blob shadow lies and how dark it is from its object's transform, and keeps the
 * component in the world's render system list only while enabled.
 */
#include "platform/render/blob_shadow.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"

namespace platform {

void BlobShadow::Describe(TypeBuilder<BlobShadow>& t) {
    t.Field("radius", &BlobShadow::radius)
        .Field("opacity", &BlobShadow::opacity)
        .Field("groundY", &BlobShadow::groundY)
        .Field("fadeHeight", &BlobShadow::fadeHeight);
}
VELMORA_REGISTER_COMPONENT(BlobShadow)

bool BlobShadow::Placement(Vec3& centre, float& worldRadius, float& alpha) const {
    const Transform& t = Object().GetTransform();
    const Vec3 p = t.Position();
    const Vec3 s = t.LossyScale();
    const float height = std::max(0.0f, p.y - groundY);
    // A fadeHeight of zero or less turns fading off and avoids the division. At height 1.5 with
    // fadeHeight 3, fade is 0.5, so the default opacity 0.55 gives alpha 0.275.
    const float fade = fadeHeight > 0 ? std::clamp(1.0f - height / fadeHeight, 0.0f, 1.0f) : 1.0f;
    alpha = std::clamp(opacity, 0.0f, 1.0f) * fade;
    // The larger horizontal scale keeps the disc round, and it widens by up to a quarter as it
    // fades.
    worldRadius = radius * std::max(std::fabs(s.x), std::fabs(s.z)) * (1.0f + 0.25f * (1.0f - fade));
    centre = {p.x, groundY + 0.02f, p.z};
    return alpha > 0.001f && worldRadius > 0;
}

void BlobShadow::OnEnable() {
    if (RenderSystem* rs = RenderSystem::Of(GetWorld())) rs->Add(*this);
}

void BlobShadow::OnDisable() {
    if (RenderSystem* rs = RenderSystem::Of(GetWorld())) rs->Remove(*this);
}

} // namespace platform
