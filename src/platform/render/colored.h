#pragma once
// Something with one tint colour that tweens and game code may read and set:
// renderers (their material colour), sprites, 3D texts, lights, and interface
// images and texts. Found on a component with dynamic_cast<Colored*>.
#include "platform/core/math.h"

namespace platform {

class Colored {
public:
    virtual ~Colored() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(Color c) = 0;
};

} // namespace platform
