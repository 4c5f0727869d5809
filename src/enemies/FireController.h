#pragma once
// Guns and tank cannons beside a Shooter: fires a straight bullet and a physical
// shell from the muzzle in time with the attack pose (when the attack state's
// run is 95% through), then waits fireRate seconds. A tank first looks 10 units
// down its barrel: it fires only when that ray hits something that is not a
// "gunShop"; when it looks at a wall outside its firing window, the shared
// behiendTheHouse flag stops every attacker draining the player's health.
//
// The character provides a Shooter and an Animator; the scene sets arrow and
// animationArrow (templates carrying Arrow and bulletCollision) and arrowSpawner.
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace platform {
template <class T> class TypeBuilder;
class Animator;
}

namespace game {

class FireController : public platform::Component {
public:
    // ---- designer fields ----
    platform::ObjectRef arrow;            // the physical shell (carries Arrow)
    platform::ObjectRef arrowSpawner;     // the muzzle
    platform::ObjectRef animationArrow;   // the straight bullet (carries bulletCollision)
    float fireRate = 1;
    bool amITank = false;

    // ---- game-wide value ----
    static bool behiendTheHouse;          // keep spelling

    // ---- working state ----
    bool shooting = false;
    bool addArrowForce = false;
    platform::ObjectRef newArrow;
    platform::ObjectRef bullet;
    float shootingForce = 0;
    platform::ComponentRef<platform::Animator> animator;
    platform::ObjectRef hit;              // what the tank's ray hit last
    platform::Vec3 frontoffSets{};        // added to the muzzle for the tank's ray
    platform::Vec3 leftoffSets{}, riteoffSets{}, backoffSets{}; // kept for scenes; not read

    static constexpr float kForwardPerUnit = 105.0f;
    static constexpr float kTankRay = 10.0f;

    static void Describe(platform::TypeBuilder<FireController>& t);

    void Start() override;
    void Update() override;
    void LateUpdate() override;

    platform::Routine shoot();

    /// The attack pose is on, its run at least 95% through, and no shot is in progress.
    static bool InFiringWindow(const platform::Animator* animator, bool shooting);
};

} // namespace game
