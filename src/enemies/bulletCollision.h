#pragma once
// The straight bullet of guns and cannons: 10 units along its own forward axis
// every frame (a fixed step, not scaled by frame time), shakes the camera when
// it reaches the player ("Player" or "Knight", not the one that fired it), and
// goes 5 s after it was made. The step is swept against trigger volumes, so a
// fast bullet cannot pass through the player between two frames. No damage.
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class bulletCollision : public platform::Component {
public:
    platform::ObjectRef arrowOwner;

    static constexpr float kStep = 10.0f;
    static constexpr float kLifetime = 5.0f;

    static void Describe(platform::TypeBuilder<bulletCollision>& t);

    void Start() override;
    void Update() override;
    void OnTriggerEnter(platform::Collider& other) override;

private:
    void Hit(platform::GameObject& other);
    platform::ObjectRef spare1_, spare2_; // kept for scenes that set them; not used
    bool spent_ = false;
};

} // namespace game
