/*
 * Fires in step with an animation. Update asks InFiringWindow whether a shot is due and starts
 * shoot, which spawns the copies and then keeps shooting true for the length of the wait. The
 * shell's launch is a separate step in LateUpdate, handed over through newArrow and addArrowForce.
 * A tank casts a ray before it decides, and the outcome sets behiendTheHouse, which Shooter reads
 * before it drains the player's Life.
 */
#include "enemies/FireController.h"

#include <cmath>

#include "enemies/Arrow.h"
#include "enemies/Shooter.h"
#include "enemies/bulletCollision.h"
#include "platform/anim/animator.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/reflect/type_registry.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

bool FireController::behiendTheHouse = false;

namespace {
const NameId kAttacking = InternName("Attacking");
constexpr float kShotAt = 0.95f;
} // namespace

void FireController::Describe(TypeBuilder<FireController>& t) {
    t.Field("arrow", &FireController::arrow)
        .Field("arrowSpawner", &FireController::arrowSpawner)
        .Field("animationArrow", &FireController::animationArrow)
        .Field("fireRate", &FireController::fireRate)
        .Field("amITank", &FireController::amITank)
        .Field("shooting", &FireController::shooting)
        .Field("addArrowForce", &FireController::addArrowForce)
        .Field("newArrow", &FireController::newArrow)
        .Field("bullet", &FireController::bullet)
        .Field("shootingForce", &FireController::shootingForce)
        .Field("frontoffSets", &FireController::frontoffSets)
        .Field("leftoffSets", &FireController::leftoffSets)
        .Field("riteoffSets", &FireController::riteoffSets)
        .Field("backoffSets", &FireController::backoffSets)
        .Method("shoot", &FireController::shoot)
        .Static("behiendTheHouse", &FireController::behiendTheHouse);
}

bool FireController::InFiringWindow(const Animator* a, bool shooting) {
    if (!a || shooting || !a->GetBool(kAttacking)) return false;
    const float t = a->GetCurrentAnimatorStateInfo(0).normalisedTime;
    // normalisedTime counts completed runs plus the fraction of the current one, so taking off the
    // floor leaves the fraction: 3.97 gives 0.97 and passes, 3.50 gives 0.50 and does not.
    return t - std::floor(t) >= kShotAt;
}

void FireController::Start() {
    // The flag is static and outlives a scene, so a true left by an earlier level is cleared here.
    behiendTheHouse = false;
    animator = Object().GetComponent<Animator>();
    if (!animator) SetUpFault(*this, "animator", "the character has no Animator; it never fires");
    if (!Object().GetComponent<Shooter>()) SetUpFault(*this, "Shooter", "the character has no Shooter; its shells fly without aim");
}

void FireController::Update() {
    const bool window = InFiringWindow(animator.Get(), shooting);
    if (!amITank) {
        if (window) StartRoutine(shoot(), "shoot");
        return;
    }
    GameObject* muzzle = arrowSpawner.Get();
    if (!muzzle) {
        SetUpFault(*this, "arrowSpawner", "is not set; the tank cannot aim");
        return;
    }
    const Transform& m = muzzle->GetTransform();
    RaycastHit h;
    // A ray that hits nothing ends the frame without a shot and leaves hit and behiendTheHouse as
    // they were.
    if (!Raycast(GetWorld(),
                 RaycastOptions{.origin = m.Position() + frontoffSets, .direction = m.Forward(), .maxDistance = kTankRay},
                 h))
        return;
    hit = h.object;
    if (window && h.object && h.object->Tag() != "gunShop") {
        behiendTheHouse = false;
        StartRoutine(shoot(), "shoot");
    } else {
        // Reached for a "gunShop" hit and also for a hit outside the window, which includes the
        // fireRate wait while shooting is true.
        behiendTheHouse = true;
    }
}

Routine FireController::shoot() {
    // The window lasts for the final 5% of a run, which can span several frames; this flag keeps
    // the later ones from starting another shot.
    shooting = true;
    World& w = GetWorld();
    if (GameObject* muzzle = Required(arrowSpawner, *this, "arrowSpawner")) {
        const Vec3 at = muzzle->GetTransform().Position();
        const Quat rot = muzzle->GetTransform().Rotation();
        if (GameObject* straight = animationArrow.Get()) {
            if (GameObject* b = w.Instantiate(*straight, at, rot)) {
                bullet = b;
                if (auto* bc = b->GetComponent<bulletCollision>()) bc->arrowOwner = &Object();
            }
        }
        if (GameObject* shell = arrow.Get()) {
            if (GameObject* a = w.Instantiate(*shell, at, rot)) {
                newArrow = a;
                if (auto* ar = a->GetComponent<Arrow>()) ar->arrowOwner = &Object();
                addArrowForce = true;
            }
        }
    }
    // The wait stands outside the muzzle check, so shooting is released after fireRate seconds
    // even when nothing could be spawned.
    co_await WaitSeconds(fireRate);
    shooting = false;
}

void FireController::LateUpdate() {
    if (!addArrowForce) return;
    Shooter* brain = Object().GetComponent<Shooter>();
    GameObject* target = brain ? brain->currentTarget.Get() : nullptr;
    GameObject* shell = newArrow.Get();
    // Returning with addArrowForce still true keeps the launch pending: a shell spawned while
    // there is no target is launched in a later frame that has one.
    if (!target || !shell || !arrowSpawner.Get()) return;
    shootingForce = Arrow::Launch(*shell, GetTransform(), target->GetTransform().Position(), kForwardPerUnit);
    addArrowForce = false;
}

VELMORA_REGISTER_COMPONENT(FireController)

} // namespace game
