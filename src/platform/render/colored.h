#pragma once
// Something with one tint colour that tweens and game code may read and set:
// renderers (their material colour), sprites, 3D texts, lights, and interface
// images and texts. Found on a component with dynamic_cast<Colored*> (or, as
// the tween system looks, dynamic_cast<ColorTarget*>).
#include "platform/core/math.h"
#include "platform/core/color_target.h"

namespace platform {

/// Colour tweens drive it through ColorTarget, which forwards here.
class Colored : public ColorTarget {
public:
    virtual Color GetColor() const = 0;
    virtual void SetColor(Color c) = 0;

    Color TweenColor() const final { return GetColor(); }
    void SetTweenColor(Color c) final { SetColor(c); }
};

} // namespace platform
