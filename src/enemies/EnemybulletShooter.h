#pragma once
// A keyboard-driven gun for trying enemy fire out: each press of the return key
// (at most one shot per 0.5 s) fires a copy of `bullet` from `spawner` at 100
// units a second along this object's forward axis.
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class EnemybulletShooter : public platform::Component {
public:
    platform::ObjectRef spawner;   // the muzzle
    platform::ObjectRef bullet;    // template with a Rigidbody
    float timetofire = 0;          // game time of the last shot

    static constexpr float kRest = 0.5f;
    static constexpr float kSpeed = 100.0f;

    static void Describe(platform::TypeBuilder<EnemybulletShooter>& t);

    void Start() override;
    void Update() override;
};

} // namespace game
