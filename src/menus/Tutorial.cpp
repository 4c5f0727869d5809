/*
 * Each frame sends the agent towards the target's current position, measures the straight-line
 * distance left and switches the animator flags by comparing it with the agent's stopping
 * distance. The check flag remembers the arrival between frames, and a missing animator stops only
 * the flags, not the walking.
 */
#include "menus/Tutorial.h"

#include "platform/anim/animator.h"
#include "platform/core/name_table.h"
#include "platform/core/transform.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/reflect/type_registry.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

void Tutorial::Describe(TypeBuilder<Tutorial>& t) {
    t.Field("target", &Tutorial::target).Field("distance", &Tutorial::distance).Field("check", &Tutorial::check);
}

void Tutorial::Start() {
    check = false;
    agent = Object().GetComponent<NavMeshAgent>();
    animator_ = Object().GetComponent<Animator>();
}

void Tutorial::Update() {
    const GameObject* t = target.Get();
    if (!t) return;
    NavMeshAgent* a = agent.Get();
    if (!a) {
        SetUpFault(*this, "agent", "(a NavMeshAgent on this object) is missing; the character stands");
        return;
    }
    const Vec3 goal = t->GetTransform().Position();
    a->SetDestination(goal);
    distance = Distance(goal, GetTransform().Position());
    static const NameId attacking = InternName("Attacking");
    static const NameId canidle = InternName("canidle");
    Animator* anim = animator_.Get();
    if (distance <= a->stoppingDistance) {
        // Already arrived: the flags were set on the first frame in range. Leaving the range
        // clears check, so the next arrival sets them again.
        if (check) return;
        check = true;
        if (anim) {
            anim->SetBool(canidle, false);
            anim->SetBool(attacking, true);
        }
    } else {
        check = false;
        if (anim) anim->SetBool(attacking, false);
    }
}

VELMORA_REGISTER_COMPONENT(Tutorial)

} // namespace game
