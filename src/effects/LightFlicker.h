#pragma once
// A flickering light (a fire's glow, a failing lamp): every flickerInterval
// seconds it draws a new target intensity between flickerRange.x and
// flickerRange.y, and every frame the light's intensity eases towards that
// target by flickerSpeed x frame time. The first target is 0 until the first
// interval has passed, so a light fades in its first moments.
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace platform {
template <class T> class TypeBuilder;
class Light;
} // namespace platform

namespace game {

class LightFlicker : public platform::Component {
public:
    // ---- designer fields ----
    float flickerSpeed = 0;     // how fast the light follows its target (per second)
    float flickerInterval = 0;  // seconds between new targets
    platform::Vec2 flickerRange; // lowest (x) and highest (y) target intensity

    // ---- working state ----
    float currentIntensity = 0; // the target
    float lastChange = 0;       // game time of the last new target

    static void Describe(platform::TypeBuilder<LightFlicker>& t);

    void Start() override;
    void Update() override;

private:
    platform::ComponentRef<platform::Light> light_;
};

} // namespace game
