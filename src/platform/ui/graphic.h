#pragma once
// Drawn interface elements: images and texts. Each sits on an object with a
// RectTransform under a Canvas and fills that rectangle.
//
// A graphic's drawn colour is its `color` times the tint of the button that
// targets it (pressed, disabled), so game code may set `color` freely.
// raycastTarget false lets pointer presses pass through to what lies below.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/colored.h"

namespace platform {

template <class T> class TypeBuilder;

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

} // namespace platform

// Images and texts have their own headers; this one still brings them in, so
// code that includes it for either builds as before. New code includes the
// header of the class it uses.
#include "platform/ui/image.h"
#include "platform/ui/text.h"
