#pragma once
// SpriteRenderer: a sprite drawn in the 3D view at the object's place, tinted
// by `color` and optionally mirrored.
#include <cstdint>

#include "platform/reflect/asset_ref.h"
#include "platform/render/renderer.h"

namespace platform {

class SpriteRenderer : public Renderer {
public:
    // ---- designer fields ----
    Sprite sprite;
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;
    int32_t sortingOrder = 0;

    static void Describe(TypeBuilder<SpriteRenderer>& t);

    RendererKind Kind() const override { return RendererKind::Sprite; }
    void SetSprite(Sprite s);
    Bounds LocalBounds() const override;
    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
};

} // namespace platform
