#pragma once
// Drawn interface elements: images and texts. Each sits on an object with a
// RectTransform under a Canvas and fills that rectangle.
//
// A graphic's drawn colour is its `color` times the tint of the button that
// targets it (pressed, disabled), so game code may set `color` freely.
// raycastTarget false lets pointer presses pass through to what lies below.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/reflect/asset_ref.h"
#include "platform/render/colored.h"

namespace platform {

template <class T> class TypeBuilder;
using Font = Asset<AssetKind::Font>;

class Graphic : public Component, public Colored {
public:
    // ---- designer fields ----
    Color color = Color::White();
    bool raycastTarget = true;

    static void Describe(TypeBuilder<Graphic>& t);

    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
    /// What the front end draws with: colour times the selectable tint.
    Color DrawColor() const { return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a}; }
    Color Tint() const { return tint_; }
    void SetTint(Color c) { tint_ = c; }

    void OnDisable() override;
    void OnDestroy() override;

private:
    Color tint_ = Color::White();
};

class Image : public Graphic {
public:
    enum FillMethod : int32_t { kNoFill = 0, kHorizontal = 1, kVertical = 2, kRadial = 3 };
    enum FillOrigin : int32_t { kOriginStart = 0, kOriginEnd = 1 }; // left/bottom, or right/top; radial: top, or bottom

    // ---- designer fields ----
    Sprite sprite;
    int32_t fillMethod = kNoFill; // kNoFill draws the whole sprite whatever fillAmount says
    int32_t fillOrigin = kOriginStart;
    bool fillClockwise = true;
    float fillAmount = 1.0f;       // 0..1 of the image shown, from the origin
    bool preserveAspect = false;

    static void Describe(TypeBuilder<Image>& t);

    /// Sets the fill, clamped to 0..1 (non-finite values are refused and the fill kept).
    void SetFillAmount(float f);
    /// The fill as drawn: clamped to 0..1.
    float FillAmount() const { return std::isfinite(fillAmount) ? Clamp01(fillAmount) : 1.0f; }
    void SetSprite(Sprite s) { sprite = s; }
};

class Text : public Graphic {
public:
    enum Alignment : int32_t {
        kUpperLeft, kUpperCenter, kUpperRight,
        kMiddleLeft, kMiddleCenter, kMiddleRight,
        kLowerLeft, kLowerCenter, kLowerRight,
    };

    // ---- designer fields ----
    std::string text;
    int32_t fontSize = 14;
    int32_t alignment = kUpperLeft;
    Font font;

    static void Describe(TypeBuilder<Text>& t);

    /// Replaces the text (no allocation while the new one fits the old capacity).
    void SetText(std::string_view t) { text.assign(t); }
    const std::string& GetText() const { return text; }
};

} // namespace platform
