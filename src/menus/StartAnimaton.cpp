/*
 * Looks up the Animator on its own object once, at start, and plays the state named by the
 * designer; without an Animator it reports a set-up fault and plays nothing.
 */
#include "menus/StartAnimaton.h"

#include "platform/anim/animator.h"
#include "platform/reflect/type_registry.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

void StartAnimaton::Describe(TypeBuilder<StartAnimaton>& t) {
    t.Field("AnimationNamme", &StartAnimaton::AnimationNamme);
}

void StartAnimaton::Start() {
    anim = Object().GetComponent<Animator>();
    if (Animator* a = anim.Get())
        a->Play(AnimationNamme);
    else
        SetUpFault(*this, "anim", "(an Animator on this object) is missing; nothing is played");
}

VELMORA_REGISTER_COMPONENT(StartAnimaton)

} // namespace game
