/*
 * Plays one named animation state at start, then hides the gun, if there is one, until a delayed
 * call shows it again. The gun part runs even when the Animator is missing.
 */
#include "menus/StartAnimaiotn.h"

#include "platform/anim/animator.h"
#include "platform/reflect/type_registry.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

void StartAnimaiotn::Describe(TypeBuilder<StartAnimaiotn>& t) {
    t.Field("anim_name", &StartAnimaiotn::anim_name)
        .Field("Gun", &StartAnimaiotn::Gun)
        .Method("gunshow", &StartAnimaiotn::gunshow);
}

void StartAnimaiotn::Start() {
    anim = Object().GetComponent<Animator>();
    if (Animator* a = anim.Get())
        a->Play(anim_name);
    else
        SetUpFault(*this, "anim", "(an Animator on this object) is missing; nothing is played");
    if (!Gun.Get()) return;
    SetActive(Gun, false);
    // The string matches the method name registered in Describe; rename both together.
    Invoke(*this, "gunshow", kGunDelay);
}

void StartAnimaiotn::gunshow() { SetActive(Gun, true); }

VELMORA_REGISTER_COMPONENT(StartAnimaiotn)

} // namespace game
