/*
 * Describes a sprite's fields and measures its flat bounds from the sprite asset.
 */
#include "platform/render/sprite_renderer.h"

#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/material.h"

namespace platform {

void SpriteRenderer::Describe(TypeBuilder<SpriteRenderer>& t) {
    t.Base<Renderer>()
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY)
        .Field("sortingOrder", &SpriteRenderer::sortingOrder);
}
VELMORA_REGISTER_COMPONENT(SpriteRenderer)

void SpriteRenderer::SetSprite(Sprite s) {
    sprite = s;
    // The cached world box was measured from the previous sprite.
    ShapeChanged();
}

Bounds SpriteRenderer::LocalBounds() const {
    // A unit square is used without a RenderAssets service. A 2 by 1 sprite has half extents 1,
    // 0.5 and 0.
    Vec2 size{1, 1};
    if (const RenderAssets* assets = GetWorld().Service<RenderAssets>()) size = assets->SpriteSize(sprite);
    return {{}, {size.x * 0.5f, size.y * 0.5f, 0.0f}};
}

} // namespace platform
