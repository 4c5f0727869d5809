/*
 * Drives the light on the same object from two curves. Start only reports curves with keys out of
 * order; the work is in StartAnimating, a routine that samples both curves against the time since
 * the run began. The run's length and start time are members, so runs that overlapped would share
 * them.
 */
#include "effects/AnimateLight.h"

#include "platform/core/clock.h"
#include "platform/core/game_object.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/light.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

void AnimateLight::Describe(TypeBuilder<AnimateLight>& t) {
    t.Field("intensity", &AnimateLight::intensity)
        .Field("range", &AnimateLight::range)
        .Method("StartAnimating", &AnimateLight::StartAnimating);
}

void AnimateLight::Start() {
    if (!CurveIsOrdered(intensity)) SetUpFault(*this, "intensity", "has keys out of time order; the light jumps between them");
    if (!CurveIsOrdered(range)) SetUpFault(*this, "range", "has keys out of time order; the light jumps between them");
}

Routine AnimateLight::StartAnimating() {
    animationLength = static_cast<float>(intensity.size());
    startTime = static_cast<float>(Time().Time());
    ComponentRef<Light> light = Object().GetComponent<Light>();
    if (!light) {
        SetUpFault(*this, "Light", "finds no light on this object; the animation has nothing to drive");
        co_return;
    }
    light->SetEnabled(true);
    for (;;) {
        // The light may be removed while a run waits; the run then ends.
        if (!light) co_return;
        const float elapsed = static_cast<float>(Time().Time()) - startTime;
        light->intensity = EvaluateCurve(intensity, elapsed);
        light->range = EvaluateCurve(range, elapsed);
        // Tested after the curves are sampled, so the final values are written before the light
        // goes off. With 3 keys the run ends on the first pass at 3 s or later; an empty intensity
        // curve gives length 0 and ends on the first pass.
        if (animationLength <= elapsed) {
            light->SetEnabled(false);
            co_return;
        }
        // Waits the length of the current frame, so the curves are sampled about once a frame.
        co_await WaitSeconds(Time().DeltaTime());
    }
}

VELMORA_REGISTER_COMPONENT(AnimateLight)

} // namespace game
