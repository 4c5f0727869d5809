#pragma once
// The player's projectile: flies 10 units a frame along its own forward axis
// (a per-frame step, whatever the frame rate), hurts the enemy or animal whose
// trigger volume it meets, leaves a hit effect and removes itself; a shot that
// meets nothing is gone after 5 s.
//
// At 10 units a frame a shot would jump clean over a thin volume between two
// physics steps, so each frame's whole path is cast against trigger volumes
// before the shot moves: whatever lies on the path is met, in path order.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/physics/physics.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class PlayerFire : public platform::Component {
public:
    // ---- designer fields ----
    platform::ObjectRef hitParticle;  // hit effect template
    float damage = 1.0f;              // applied to an enemy that is not an ally

    // ---- working state ----
    platform::ObjectRef hitClone;     // the last hit effect made

    static constexpr float kStep = 10.0f;     // units per frame
    static constexpr float kLifetime = 5.0f;  // seconds

    static void Describe(platform::TypeBuilder<PlayerFire>& t);

    void Start() override;
    void Update() override;
    void OnTriggerEnter(platform::Collider& other) override;

private:
    /// Acts on `other` if it is an enemy or an animal; true when the shot was used up.
    bool Meet(platform::GameObject& other);

    std::vector<platform::RaycastHit> hits_; // reused every frame
    bool spent_ = false;
};

} // namespace game
