#pragma once
// A slow bullet: 0.8 units a second along its own forward axis (scaled by frame
// time), gone once 2 s of real time have passed since it was made, even while
// the game is paused. No damage.
#include "platform/core/component.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class Bullet : public platform::Component {
public:
    float startTime = 0;  // real seconds since start-up when made

    static constexpr float kSpeed = 0.8f;
    static constexpr float kRealLifetime = 2.0f;

    static void Describe(platform::TypeBuilder<Bullet>& t);

    void Awake() override;
    void Update() override;
};

} // namespace game
