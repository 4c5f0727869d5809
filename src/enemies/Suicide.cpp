/*
 * Measures the gap to Target anew every frame and takes one step at each of two thresholds, first
 * the warning, then the blast. Attack can also be called from outside, so isDead is the shared
 * latch: Attack raises it once the manager has been told, and Update does nothing from then on.
 */
#include "enemies/Suicide.h"

#include "enemies/ExtraItemPanel.h"
#include "enemies/LevelGameManager.h"
#include "platform/anim/animator.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

void Suicide::Describe(TypeBuilder<Suicide>& t) {
    t.Field("behavior", &Suicide::behavior)
        .Field("Target", &Suicide::Target)
        .Field("exp_obj", &Suicide::exp_obj)
        .Field("is_suiciderNearbyShow", &Suicide::is_suiciderNearbyShow)
        .Field("isDead", &Suicide::isDead)
        .Field("playerDistance", &Suicide::playerDistance)
        .Method("Attack", &Suicide::Attack);
}

void Suicide::Start() {
    anim = Object().GetComponent<Animator>();
    is_suiciderNearbyShow = false;
}

void Suicide::Update() {
    if (isDead) return;
    GameObject* target = Target.Get();
    if (!target) {
        SetUpFault(*this, "Target", "is not set; the attacker never closes in");
        return;
    }
    playerDistance = Distance(target->GetTransform().Position(), GetTransform().Position());
    if (playerDistance < kWarnDistance) {
        if (Animator* a = anim.Get()) {
            // Index 1 exists only when there are at least two layers, so the count is checked
            // before the weight is set.
            if (a->LayerCount() > 1)
                a->SetLayerWeight(1, 0.3f);
            else
                SetUpFault(*this, "anim", "has no animation layer 1; the attacker does not lean into its run");
        }
        if (!is_suiciderNearbyShow) {
            // Raised before the lookup, so the panel is searched for and told once per Start, even
            // in a scene without one.
            is_suiciderNearbyShow = true;
            GameObject* gp = GetWorld().Find("GP_Manager");
            if (ExtraItemPanel* panel = gp ? gp->GetComponent<ExtraItemPanel>() : nullptr) panel->ShowSuicideNear();
        }
    }
    // Tested after the warning, not instead of it: an attacker first measured at 2 units does both
    // in one frame.
    if (playerDistance < kBlowDistance) {
        Attack();
        Object().SetActive(false);
    }
}

void Suicide::Attack() {
    GameObject* gp = GetWorld().Find("GP_Manager");
    LevelGameManager* manager = gp ? gp->GetComponent<LevelGameManager>() : nullptr;
    if (!manager) return;
    manager->TimeOverAt(GetTransform().Position());
    isDead = true;
}

VELMORA_REGISTER_COMPONENT(Suicide)

} // namespace game
