/*
 * Runs the player's unarmed fighting. A strike switches on the colliders of one limb, plays an
 * animation and turns the player to the current target; contacts that reach this object then
 * become blows, provided the player's animation is tagged as an action. Update refreshes the
 * target every frame and plays the player's reaction when that target is landing a hit. Start must
 * run first, because both the reaction and the blows compare animator states with the names it
 * interns.
 */
#include "player/FightController.h"

#include <limits>

#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/reflect/type_registry.h"
#include "player/EnemyMembers.h"
#include "player/PLayerFireController.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

namespace {
constexpr float kKeepRadius = 5.0f;   // a current target this near stays the target
constexpr float kTurnRange = 4.0f;    // strikes turn the character to a target nearer than this
constexpr float kEnemyDamage = 7.0f;
constexpr float kAnimalDamage = 5.0f;
} // namespace

void FightController::Describe(TypeBuilder<FightController>& t) {
    t.Field("Player", &FightController::Player)
        .Field("rightHand", &FightController::rightHand)
        .Field("leftHand", &FightController::leftHand)
        .Field("foot", &FightController::foot)
        .Field("byteEffect", &FightController::byteEffect)
        .Field("punchSound", &FightController::punchSound)
        .Field("kickSound", &FightController::kickSound)
        .Field("reactSound", &FightController::reactSound)
        .Field("attackTag", &FightController::attackTag)
        .Field("currentTarget", &FightController::currentTarget)
        .Field("gameManager", &FightController::gameManager)
        .Method("Punch", &FightController::Punch)
        .Method("Punch2", &FightController::Punch2)
        .Method("Kick", &FightController::Kick)
        .Method("findCurrentTarget", &FightController::findCurrentTarget);
}

void FightController::Start() {
    audio_ = Object().GetComponent<AudioSource>();
    attackingState_ = InternName("Attacking");
    idleTag_ = InternName("idle");
    actionTag_ = InternName("Action");
    // Update refills this list every frame; with room for 64 it need not grow until more objects
    // carry the tag.
    targets_.reserve(64);
    Required(Player, *this, "Player");
}

Animator* FightController::PlayerAnimator() const {
    GameObject* p = Player.Get();
    if (!p) return nullptr;
    // An animator on the player itself wins; the children are searched only when it has none.
    if (Animator* a = p->GetComponent<Animator>()) return a;
    return p->GetComponentInChildren<Animator>(true);
}

AudioSource* FightController::PlayerAudio() const {
    GameObject* p = Player.Get();
    return p ? p->GetComponent<AudioSource>() : nullptr;
}

// Goes through the tagged objects, and each one nearer than those before it may take over as
// target, but only if the present target is gone or more than kKeepRadius from the player. A
// target at 4.5 m therefore stays when another comes within 2 m, while one at 6 m gives way to one
// at 3 m. When nothing carries the tag, currentTarget is left as it was.
void FightController::findCurrentTarget() {
    GameObject* player = Player.Get();
    GetWorld().FindAllWithTag(attackTag, targets_);
    if (!player) return;
    const Vec3 at = player->GetTransform().Position();
    float best = std::numeric_limits<float>::infinity();
    for (GameObject* candidate : targets_) {
        const float d = Distance(candidate->GetTransform().Position(), at);
        if (d >= best) continue;
        best = d;
        GameObject* current = currentTarget.Get();
        if (!current || Distance(current->GetTransform().Position(), at) > kKeepRadius) currentTarget = candidate;
    }
}

void FightController::Update() {
    findCurrentTarget();
    GameObject* target = currentTarget.Get();
    if (!target) return;
    Animator* targetAnim = target->GetComponent<Animator>();
    // The reaction needs all of these at once: the target in its attacking state, the player idle,
    // the attackers' hit flag set and the rifle put away. Requiring an idle player keeps a strike
    // under way from being broken off.
    if (!targetAnim || targetAnim->GetCurrentAnimatorStateInfo(0).name != attackingState_) return;
    Animator* anim = PlayerAnimator();
    if (!anim || anim->GetCurrentAnimatorStateInfo(0).tag != idleTag_) return;
    if (!enemy_members::PlayerIsHit() || PLayerFireController::isRiflePicked) return;
    if (AudioSource* a = target->GetComponent<AudioSource>()) a->PlayOneShot(punchSound);
    anim->Play("React", 0);
    if (AudioSource* a = PlayerAudio()) a->PlayOneShot(reactSound);
}

// Sets all three limbs on each call, so a new strike also switches off the limb used by the one
// before.
void FightController::SetVolumes(bool right, bool left, bool onFoot) {
    auto set = [](ObjectRef limb, bool on) {
        GameObject* o = limb.Get();
        if (!o) return;
        // A limb may carry several colliders of different shapes, so its components are filtered
        // by cast and each collider is switched.
        for (Component* c : o->Components()) {
            Collider* volume = dynamic_cast<Collider*>(c);
            if (!volume) continue;
            // A volume already on is switched off and on again, so a strike at an enemy the
            // limb already touches starts a fresh contact and lands.
            if (on && volume->Enabled()) volume->SetEnabled(false);
            volume->SetEnabled(on);
        }
    };
    set(rightHand, right);
    set(leftHand, left);
    set(foot, onFoot);
}

// Does nothing without a player or a target, or when the target is kTurnRange or more away. The
// offset shifts the height looked at: for a target at height 1, -0.35 aims at 0.65 and 1.7 aims at
// 2.7.
void FightController::TurnToTarget(float yOffset) {
    GameObject* player = Player.Get();
    GameObject* target = currentTarget.Get();
    if (!player || !target) return;
    const Vec3 t = target->GetTransform().Position();
    if (Distance(t, player->GetTransform().Position()) >= kTurnRange) return;
    player->GetTransform().LookAt({t.x, t.y + yOffset, t.z});
}

void FightController::Punch(bool isWolf) {
    SetVolumes(true, false, false);
    if (Animator* anim = PlayerAnimator()) anim->Play("Attacking", 0);
    TurnToTarget(isWolf ? 1.7f : -0.35f);
    if (audio_) audio_->PlayOneShot(punchSound);
}

void FightController::Punch2(bool isWolf) {
    // For a wolf the limb colliders are left as they are; only the animation, the sound and the
    // turn follow.
    if (!isWolf) SetVolumes(false, true, false);
    if (Animator* anim = PlayerAnimator()) anim->Play("Punch2", 0);
    if (audio_) audio_->PlayOneShot(punchSound);
    TurnToTarget(isWolf ? 1.7f : -0.35f);
}

void FightController::Kick() {
    SetVolumes(false, false, true);
    if (Animator* anim = PlayerAnimator()) anim->Play("Kick", 0);
    if (audio_) audio_->PlayOneShot(kickSound);
    TurnToTarget(-0.35f);
}

// Both contact callbacks end here. Objects without the enemy or animal tag are ignored, and one
// call takes lives once, however many points it brings.
void FightController::Hit(GameObject& other, const Vec3* points, size_t pointCount) {
    const bool enemy = other.CompareTag("Enemy");
    const bool animal = !enemy && other.CompareTag("animal");
    if (!enemy && !animal) return;
    Animator* anim = PlayerAnimator();
    // The limb colliders stay on after a strike, as nothing in this class switches them off when
    // it ends, so the animation tag is what tells a blow from a mere touch.
    if (!anim || anim->GetCurrentAnimatorStateInfo(0).tag != actionTag_) return;

    GameObject* effect = byteEffect.Get();
    GameObject* manager = GetWorld().Find("GameManager");
    const Quat facing = other.GetTransform().Rotation();
    // Leaves one effect per contact point, under the GameManager object if there is one. Without
    // an effect to copy the loop is skipped and the blow still counts.
    for (size_t i = 0; i < pointCount && effect; ++i)
        GetWorld().Instantiate(*effect, points[i], facing, manager ? &manager->GetTransform() : nullptr);

    if (enemy) {
        if (Animator* a = other.GetComponent<Animator>()) a->Play("React", 0);
        if (audio_) audio_->PlayOneShot(reactSound);
    }
    Component* shooter = enemy_members::ShooterOf(other);
    // The Shooter's lives are tried first for both tags, 7 for an enemy and 5 for an animal, and
    // success ends the call so that the animal component is not charged for the same blow.
    if (shooter && enemy_members::LowerShooterLives(*shooter, enemy ? kEnemyDamage : kAnimalDamage)) return;
    // Animals are usually driven by their own component; a blow lands on its lives.
    if (animal)
        if (Component* a = enemy_members::AnimalOf(other))
            if (enemy_members::LowerAnimalLives(*a, static_cast<int>(kAnimalDamage))) return;
    // Reached only when no lives could be lowered, after the effects, and for an enemy the
    // reaction, have already played.
    SetUpFault(*this, enemy ? "(Enemy hit)" : "(animal hit)", "struck an object without lives to lower (no Shooter)");
}

void FightController::OnCollisionEnter(const Collision& collision) {
    GameObject* other = collision.object.Get();
    if (!other) return;
    Vec3 points[8];
    size_t n = 0;
    for (const CollisionContact& c : collision.contacts)
        if (n < 8) points[n++] = c.point;
    Hit(*other, points, n);
}

void FightController::OnTriggerEnter(Collider& other) {
    // A hit volume made a trigger meets at one point: the limb itself.
    const Vec3 at = GetTransform().Position();
    Hit(other.Object(), &at, 1);
}

// Registration makes the type known to the reflection registry, where the strikes described above
// can be found by name.
VELMORA_REGISTER_COMPONENT(FightController)

} // namespace game
