#pragma once
// A bobbing motion in the parent's plane: x follows a sine wave of `speed`, y
// one twice as fast, both around the local position the object had at start
// and offset in phase by startOffset. The local z is held at 0 (the motion
// lies in the parent's XY plane). Driven by game time, so it freezes with it.
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class SineCosineMovement : public platform::Component {
public:
    // ---- designer fields ----
    platform::Vec2 startOffset; // phase offsets of the x and y waves, radians
    platform::Vec2 strength;    // amplitudes of the x and y waves, units
    float speed = 0;            // angular speed of the x wave, radians a second

    // ---- working state ----
    platform::Vec3 startPos; // local position at start

    static void Describe(platform::TypeBuilder<SineCosineMovement>& t);

    void Start() override;
    void Update() override;
};

} // namespace game
