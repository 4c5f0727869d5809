#pragma once
// A physical arrow or shell fired by FireController or archer: it flies on the
// force its launcher gives it, sticks into a character ("Enemy" or "Knight")
// other than the one that fired it, is removed on touching "Battle ground",
// and goes 5 s after it was made. It does no damage.
//
// The template provides a Rigidbody and a trigger collider.
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace platform {
template <class T> class TypeBuilder;
class Transform;
}

namespace game {

class Arrow : public platform::Component {
public:
    platform::ObjectRef arrowOwner;   // set by the firing component

    static constexpr float kLifetime = 5.0f;

    static void Describe(platform::TypeBuilder<Arrow>& t);

    void Start() override;
    void OnTriggerEnter(platform::Collider& other) override;

    /// The launch both launchers give their arrow, once: with d the distance from the
    /// shooter to its target, the force (0, d*12 + (target height - shooter height)*45,
    /// d*forwardPerUnit) in the shooter's own axes. Returns d (the shooting force).
    static float Launch(platform::GameObject& arrow, const platform::Transform& shooter, platform::Vec3 target,
                        float forwardPerUnit);
};

} // namespace game
