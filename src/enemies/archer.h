#pragma once
// A bow beside a Shooter: looses an arrow from the muzzle when the attack
// state's run is 95% through, then rests 0.5 s; the arrow drawn on the bow
// (animationArrow) shows while the run is between 25% and 95%.
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
class Animator;
}

namespace game {

class archer : public platform::Component {
public:
    // ---- designer fields ----
    platform::ObjectRef arrow;            // template of the arrow (carries Arrow)
    platform::ObjectRef arrowSpawner;     // the muzzle
    platform::ObjectRef animationArrow;   // the arrow drawn on the bow, in the scene

    // ---- working state ----
    bool shooting = false;
    bool addArrowForce = false;
    platform::ObjectRef newArrow;
    float shootingForce = 0;
    platform::ComponentRef<platform::Animator> animator;

    static constexpr float kForwardPerUnit = 55.0f;
    static constexpr float kRest = 0.5f;

    static void Describe(platform::TypeBuilder<archer>& t);

    void Start() override;
    void Update() override;
    void LateUpdate() override;

    platform::Routine shoot();
};

} // namespace game
