/*
 * Spreads one bow shot over three steps. Update watches the attack animation and starts shoot,
 * which creates the arrow at the muzzle and raises addArrowForce; LateUpdate then launches that
 * arrow at the target held by the Shooter on the same object. The flag and newArrow are the
 * hand-over between them.
 */
#include "enemies/archer.h"

#include <cmath>

#include "enemies/Arrow.h"
#include "enemies/FireController.h"
#include "enemies/Shooter.h"
#include "platform/anim/animator.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

void archer::Describe(TypeBuilder<archer>& t) {
    t.Field("arrow", &archer::arrow)
        .Field("arrowSpawner", &archer::arrowSpawner)
        .Field("animationArrow", &archer::animationArrow)
        .Field("shooting", &archer::shooting)
        .Field("addArrowForce", &archer::addArrowForce)
        .Field("newArrow", &archer::newArrow)
        .Field("shootingForce", &archer::shootingForce)
        .Method("shoot", &archer::shoot);
}

void archer::Start() {
    animator = Object().GetComponent<Animator>();
    if (!animator) SetUpFault(*this, "animator", "the character has no Animator; it never shoots");
}

void archer::Update() {
    Animator* a = animator.Get();
    if (!a) return;
    if (FireController::InFiringWindow(a, shooting)) StartRoutine(shoot(), "shoot");
    const float t = a->GetCurrentAnimatorStateInfo(0).normalisedTime;
    // Keeps only the fraction of the run, so looping states work: 2.4 becomes 0.4 and shows the
    // arrow, 2.97 becomes 0.97 and hides it.
    const float f = t - std::floor(t);
    if (GameObject* drawn = animationArrow.Get()) {
        const bool show = f > 0.25f && f < 0.95f;
        if (drawn->ActiveSelf() != show) drawn->SetActive(show);
    }
}

Routine archer::shoot() {
    shooting = true;
    if (GameObject* muzzle = Required(arrowSpawner, *this, "arrowSpawner")) {
        if (GameObject* tpl = arrow.Get()) {
            const Transform& m = muzzle->GetTransform();
            if (GameObject* a = GetWorld().Instantiate(*tpl, m.Position(), m.Rotation())) {
                newArrow = a;
                if (auto* ar = a->GetComponent<Arrow>()) ar->arrowOwner = &Object();
                addArrowForce = true;
            }
        } else {
            SetUpFault(*this, "arrow", "is not set; the bow shoots nothing");
        }
    }
    // The rest also follows a shot that produced no arrow, so shooting stays true for the same
    // time either way.
    co_await WaitSeconds(kRest);
    shooting = false;
}

void archer::LateUpdate() {
    if (!addArrowForce) return;
    Shooter* brain = Object().GetComponent<Shooter>();
    GameObject* target = brain ? brain->currentTarget.Get() : nullptr;
    GameObject* a = newArrow.Get();
    // Leaves addArrowForce raised, so the launch is tried again next frame until target, arrow and
    // muzzle are all there.
    if (!target || !a || !arrowSpawner.Get()) return;
    shootingForce = Arrow::Launch(*a, GetTransform(), target->GetTransform().Position(), kForwardPerUnit);
    // Lowered after the launch, so an arrow is pushed once and not on every later frame.
    addArrowForce = false;
}

VELMORA_REGISTER_COMPONENT(archer)

} // namespace game
