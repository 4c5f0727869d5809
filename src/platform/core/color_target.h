#pragma once
// The hook a component implements so colour tweens can drive it (a renderer's
// material colour, an interface image's tint). The tween finds the first
// component on the object that implements it when the tween is requested.
//
//   class Image : public Component, public ColorTarget {
//       Color TweenColor() const override { return color; }
//       void SetTweenColor(Color c) override { color = c; }
//   };
#include "platform/core/math.h"

namespace platform {

class ColorTarget {
public:
    virtual ~ColorTarget() = default;
    virtual Color TweenColor() const = 0;
    virtual void SetTweenColor(Color c) = 0;
};

} // namespace platform
