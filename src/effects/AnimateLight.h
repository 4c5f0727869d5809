#pragma once
// A light that runs a short animation when asked (the flash of a spell or a
// ray): StartAnimating switches the light on, drives its intensity and range
// along two curves for as many seconds as the intensity curve has keys (a
// 3-key curve runs 3 s whatever the time of its last key; past the last key
// the value holds), then switches it off. PlayEffects starts it by name.
#include <vector>

#include "platform/anim/curve.h"
#include "platform/core/component.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class AnimateLight : public platform::Component {
public:
    // ---- designer fields ----
    std::vector<platform::CurveKey> intensity; // light intensity over a run's time
    std::vector<platform::CurveKey> range;     // light range over a run's time

    // ---- working state ----
    float animationLength = 0; // seconds a run lasts: the intensity curve's key count
    float startTime = 0;       // game time the run started

    static void Describe(platform::TypeBuilder<AnimateLight>& t);

    void Start() override;
    /// One run of the animation (a timed routine; start it by name "StartAnimating").
    platform::Routine StartAnimating();
};

} // namespace game
