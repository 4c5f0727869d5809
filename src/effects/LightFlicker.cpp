/*
 * Moves a light's intensity towards a randomly drawn target. Start caches the light and starts the
 * interval clock; Update draws a new target when the interval has run out and blends towards the
 * current one.
 */
#include "effects/LightFlicker.h"

#include <algorithm>

#include "platform/core/clock.h"
#include "platform/core/random.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/light.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

void LightFlicker::Describe(TypeBuilder<LightFlicker>& t) {
    t.Field("flickerSpeed", &LightFlicker::flickerSpeed)
        .Field("flickerInterval", &LightFlicker::flickerInterval)
        .Field("flickerRange", &LightFlicker::flickerRange);
}

void LightFlicker::Start() {
    lastChange = static_cast<float>(Time().Time());
    light_ = Object().GetComponent<Light>();
    if (!light_) SetUpFault(*this, "Light", "finds no light on this object; nothing flickers");
    if (flickerRange.x > flickerRange.y)
        SetUpFault(*this, "flickerRange", "has its lowest intensity (x) above its highest (y); targets fall between them");
}

void LightFlicker::Update() {
    Light* l = light_.Get();
    if (!l) return;
    const float now = static_cast<float>(Time().Time());
    if (now > lastChange + flickerInterval) {
        // The bounds are sorted first, so a range of (3, 1) still draws between 1 and 3.
        currentIntensity = Rng().Range(std::min(flickerRange.x, flickerRange.y), std::max(flickerRange.x, flickerRange.y));
        lastChange = now;
    }
    // The clamp stops a long frame from overshooting: speed 5 covers half the remaining gap in a
    // 0.1 s frame and lands on the target from 0.2 s up.
    l->intensity = LerpF(l->intensity, currentIntensity, Clamp01(flickerSpeed * Time().DeltaTime()));
}

VELMORA_REGISTER_COMPONENT(LightFlicker)

} // namespace game
