#pragma once
// The glowing ball of the showcase's magic set. StartAnimation (the showcase
// asks for it) lifts the ball from where it rests up an arc of `height` units
// and back over `duration` seconds, swelling as it rises and spinning about
// its own up axis, and plays the particle system on the ball if it has one. A
// new request while it is in the air starts the flight over.
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class MagicBall : public platform::Component {
public:
    // ---- designer fields ----
    float height = 1.5f;      // units at the top of the arc
    float duration = 3.0f;    // seconds of one flight
    float swell = 0.6f;       // extra scale at the top (0.6: 1.6 times the resting size)
    float spinSpeed = 240.0f; // degrees a second while flying

    static void Describe(platform::TypeBuilder<MagicBall>& t);

    void Awake() override;
    void Update() override;
    void StartAnimation();
    bool Animating() const { return flying_; }

private:
    platform::Vec3 restPosition_;
    platform::Vec3 restScale_;
    float elapsed_ = 0;
    bool flying_ = false;
};

} // namespace game
