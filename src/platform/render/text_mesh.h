#pragma once
// TextMesh: text drawn in the 3D view, anchored at the object's position.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/render/renderer.h"

namespace platform {

/// Text placed in the 3D world (a price tag, a score over a model).
class TextMesh : public Renderer {
public:
    enum Anchor : int32_t {
        kUpperLeft, kUpperCenter, kUpperRight,
        kMiddleLeft, kMiddleCenter, kMiddleRight,
        kLowerLeft, kLowerCenter, kLowerRight,
    };
    // ---- designer fields ----
    std::string text;
    Color color = Color::White();
    float characterSize = 1.0f;  // world units per font-size unit, scaled by fontSize / 10
    int32_t fontSize = 10;
    int32_t anchor = kUpperLeft; // which point of the text block sits at the object's position

    static void Describe(TypeBuilder<TextMesh>& t);

    RendererKind Kind() const override { return RendererKind::Text; }
    void SetText(std::string_view t);
    /// A rough block size (0.6 of the line height per character, lines of one height).
    Bounds LocalBounds() const override;
    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
};

} // namespace platform
