/*
 * Moves a shot forward and turns its first meeting with an enemy or animal into a hit. Update
 * casts along the path before it moves, and OnTriggerEnter reports contacts found by the physics
 * step; both lead to Meet, which applies the hit. They share spent_, so one shot hits at most once
 * whichever of them comes first.
 */
#include "player/PlayerFire.h"

#include "platform/anim/animator.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/reflect/type_registry.h"
#include "player/EnemyMembers.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

void PlayerFire::Describe(TypeBuilder<PlayerFire>& t) {
    t.Field("hitParticle", &PlayerFire::hitParticle)
        .Field("damage", &PlayerFire::damage)
        .Field("hitClone", &PlayerFire::hitClone);
}

void PlayerFire::Start() {
    hits_.reserve(16);
    GetWorld().Destroy(&Object(), kLifetime);
}

void PlayerFire::Update() {
    if (spent_) return;
    Transform& t = GetTransform();
    const Vec3 from = t.Position();
    const Vec3 dir = t.Forward();
    // Everything on this frame's path, nearest first; only trigger volumes of enemies and
    // animals matter (the shot's own volume is skipped: a ray starting inside it misses it).
    RaycastAll(GetWorld(), {.origin = from, .direction = dir, .maxDistance = kStep, .layerMask = LayerMask::kEverything},
               hits_);
    for (const RaycastHit& hit : hits_) {
        if (!hit.object || hit.object == &Object() || !hit.collider || !hit.collider->isTrigger) continue;
        // A false from Meet lets the search go on to the next volume on the path, so other
        // triggers do not absorb the shot.
        if (Meet(*hit.object)) return;
    }
    // Covers exactly the stretch just cast: a shot at 0 tests 0 to 10, then stands at 10, where
    // the next cast begins.
    t.Translate(Vec3{0, 0, kStep}, Space::Self);
}

void PlayerFire::OnTriggerEnter(Collider& other) {
    if (!spent_) Meet(other.Object());
}

bool PlayerFire::Meet(GameObject& other) {
    const bool enemy = other.CompareTag("Enemy");
    const bool animal = !enemy && other.CompareTag("animal");
    if (!enemy && !animal) return false;
    if (other.DestroyPending()) return false;

    LOG_INFO("hurra!");
    Transform& t = GetTransform();
    if (GameObject* effect = hitParticle.Get()) hitClone = GetWorld().Instantiate(*effect, t.Position(), t.Rotation());

    if (enemy) {
        if (Animator* a = other.GetComponent<Animator>())
            a->Play("React", 0);
        else
            SetUpFault(*this, "(Enemy hit)", "met an Enemy without an Animator");
        if (Component* shooter = enemy_members::ShooterOf(other)) {
            // A helper of the player still plays its reaction and uses up the shot, but takes no
            // damage.
            if (!enemy_members::IsPlayerHelper(*shooter)) enemy_members::ApplyDamage(*shooter, damage);
        } else {
            SetUpFault(*this, "(Enemy hit)", "met an Enemy without a Shooter");
        }
    } else {
        Component* a = enemy_members::AnimalOf(other);
        // Animals lose a fixed 10, whatever `damage` says.
        if (!a || !enemy_members::LowerAnimalLives(*a, 10))
            SetUpFault(*this, "(animal hit)", "met an animal without an AnimalController");
    }
    // Reached even when the target lacked a component: the tag decides that the shot is used up,
    // not the damage done.
    spent_ = true;
    GetWorld().Destroy(&Object());
    return true;
}

VELMORA_REGISTER_COMPONENT(PlayerFire)

} // namespace game
