#pragma once
// Jolts its object back and forth along its own forward axis while the
// game-wide shake time lasts: 0.05 of it per frame (a per-frame step), the jolt
// alternating in sign and shrinking by ShakeYSpeed every second frame. A hit on
// the player sets Shakeduration (0.1 gives one jolt forward and one back).
#include "platform/core/component.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class CameraShake : public platform::Component {
public:
    // ---- working state ----
    float ShakeY = 0.5f;        // the current jolt; its sign alternates
    float ShakeYSpeed = 0.97f;  // decay per pair of frames

    static float Shakeduration; // remaining shake time; shakes while above 0

    static void Describe(platform::TypeBuilder<CameraShake>& t);

    void Update() override;
    void setShake(float someY);
};

} // namespace game
