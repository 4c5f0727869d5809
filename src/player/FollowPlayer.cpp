/*
 * Steers a navigation agent at a moving target and mirrors arrival in an animation flag. Start
 * looks up the agent and animator once; Update then sets the goal, measures the straight-line
 * distance and picks speed and flag from it.
 */
#include "player/FollowPlayer.h"

#include "platform/anim/animator.h"
#include "platform/core/name_table.h"
#include "platform/core/transform.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/reflect/type_registry.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

void FollowPlayer::Describe(TypeBuilder<FollowPlayer>& t) {
    t.Field("player", &FollowPlayer::player)
        .Field("distance", &FollowPlayer::distance)
        .Field("check", &FollowPlayer::check);
}

void FollowPlayer::Start() {
    check = false;
    agent = Object().GetComponent<NavMeshAgent>();
    animator_ = Object().GetComponent<Animator>();
}

void FollowPlayer::Update() {
    const GameObject* target = player.Get();
    if (!target) return;
    NavMeshAgent* a = agent.Get();
    if (!a) {
        SetUpFault(*this, "agent", "(a NavMeshAgent on this object) is missing; the follower stands");
        return;
    }
    const Vec3 goal = target->GetTransform().Position();
    a->SetDestination(goal);
    distance = Distance(goal, GetTransform().Position());
    a->speed = distance >= kRunFrom ? kRunSpeed : kWalkSpeed;
    static const NameId attacking = InternName("Attacking");
    Animator* anim = animator_.Get();
    if (distance <= a->stoppingDistance) {
        if (check) return;
        // check latches the arrival: the flag is raised on its first frame only, so one lowered
        // elsewhere stays down until the distance has exceeded stoppingDistance again.
        check = true;
        if (anim) anim->SetBool(attacking, true);
    } else {
        check = false;
        if (anim) anim->SetBool(attacking, false);
    }
}

VELMORA_REGISTER_COMPONENT(FollowPlayer)

} // namespace game
