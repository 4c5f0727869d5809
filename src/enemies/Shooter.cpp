/*
 * Drives a fighting character. Each Update refreshes its targets, settles death and the health
 * bar, then chooses between attacking, chasing and idling. A foe is handled first; after that a
 * helper follows the player, while the others turn to the castle and drain the player's Life
 * there. Damage arrives through ApplyDamage or by another Shooter lowering lives directly, and
 * Update finds both by reading lives. Start has to run first, since it resolves the tags, the
 * references and the starting lives that Update compares against.
 */
#include "enemies/Shooter.h"

#include <cmath>
#include <limits>

#include "enemies/FireController.h"
#include "enemies/Remains.h"
#include "level/TimeController.h"
#include "platform/anim/animator.h"
#include "platform/core/world.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/slider.h"
#include "player/PlayerHealthSystem.h"
#include "quests/ScoreMeter.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

bool Shooter::isPlayerHitted = false;

namespace {
const NameId kAttacking = InternName("Attacking");
const NameId kCanIdle = InternName("canidle");
constexpr float kAllyRunDistance = 100;  // allies this far from the player run
constexpr float kAllyRunSpeed = 25;
constexpr float kAllyWalkSpeed = 10;
// Negative because the product is added to Life: a damage of 10 held for one second changes Life
// by 10 * -0.005 = -0.05.
constexpr float kDrainPerDamage = -0.005f;
} // namespace

void Shooter::Describe(TypeBuilder<Shooter>& t) {
    t.Field("Targets", &Shooter::Targets)
        .Field("dieEffect", &Shooter::dieEffect)
        .Field("targetName", &Shooter::targetName)
        .Field("attackTag", &Shooter::attackTag)
        .Field("attackCastleTag", &Shooter::attackCastleTag)
        .Field("minAttackDistance", &Shooter::minAttackDistance)
        .Field("castleStoppingDistance", &Shooter::castleStoppingDistance)
        .Field("damage", &Shooter::damage)
        .Field("lives", &Shooter::lives)
        .Field("isMayPlayerisTank", &Shooter::isMayPlayerisTank)
        .Field("amIPlayerHelper", &Shooter::amIPlayerHelper)
        .Field("amIPolice", &Shooter::amIPolice)
        .Field("startLives", &Shooter::startLives)
        .Field("health", &Shooter::health)
        .Field("healthbar", &Shooter::healthbar)
        .Field("gameManager", &Shooter::gameManager)
        .Field("currentTarget", &Shooter::currentTarget)
        .Field("castleAttackPosition", &Shooter::castleAttackPosition)
        .Field("bloodscreen", &Shooter::bloodscreen)
        .Method("ApplyDamage", &Shooter::ApplyDamage)
        .Method("findClosestCastle", &Shooter::findClosestCastle)
        .Method("findCurrentTarget", &Shooter::findCurrentTarget)
        .Static("isPlayerHitted", &Shooter::isPlayerHitted);
}

bool Shooter::IsPoliceCopy(std::string_view name) {
    // The whole name has to match, suffix included, so an object named plain "Police" is not
    // spared.
    return name == "Police(Clone)" || name == "Police1(Clone)" || name == "Police2(Clone)";
}

void Shooter::Start() {
    isPlayerHitted = false;
    // Both searches use these ids and not the strings, so changing attackTag or attackCastleTag
    // after Start has no effect.
    attackTagId_ = InternName(attackTag);
    castleTagId_ = InternName(attackCastleTag);

    agent = Object().GetComponent<NavMeshAgent>();
    if (!agent) SetUpFault(*this, "agent", "the character has no NavMeshAgent; it fights where it stands");
    std::vector<Animator*> found;
    Object().GetComponentsInChildren<Animator>(found, true);
    animators.clear();
    for (Animator* a : found) animators.emplace_back(a);
    std::vector<MeshRenderer*> meshes;
    Object().GetComponentsInChildren<MeshRenderer>(meshes, true);
    bodies_.clear();
    // Meshes below "Health" are left out so that HitFlash does not tint the health bar along with
    // the body.
    for (MeshRenderer* m : meshes)
        if (!GetTransform().Find("Health") || !m->GetTransform().IsChildOf(*GetTransform().Find("Health")))
            bodies_.emplace_back(m);

    Transform* h = GetTransform().Find("Health");
    Transform* bar = h ? h->Find("Healthbar") : nullptr;
    health = h ? ObjectRef(&h->Owner()) : ObjectRef();
    healthbar = bar ? ObjectRef(&bar->Owner()) : ObjectRef();
    // The bar stays hidden until Update sees lives differ from startLives and calls ShowHealthBar.
    if (h) h->Owner().SetActive(false);
    slider_ = bar ? bar->Owner().GetComponent<Slider>() : nullptr;
    if (Slider* s = slider_.Get())
        s->SetMaxValue(lives);
    else
        SetUpFault(*this, "healthbar", "the character has no child 'Health/Healthbar' with a Slider; no health bar shows");
    startLives = lives;
    shownLives_ = lives;
    // A width of 0 marks a bar without a MeshRenderer, whose scale ShowHealthBar then leaves
    // alone.
    barWidth_ = bar && bar->Owner().GetComponent<MeshRenderer>() ? bar->LocalScale().x : 0;

    findClosestCastle();
    gameManager = ObjectRef(GetWorld().Find("GameManager"));
    targetName.clear();
}

void Shooter::ApplyDamage(float dam) {
    // No death is decided here: the next Update sees lives below 1 and calls Die. The castle's
    // name goes into targetName because Die passes that to the score.
    lives -= dam;
    GameObject* castle = castleAttackPosition.Get();
    targetName = castle ? castle->Name() : std::string();
    if (!bodies_.empty() && Object().ActiveInHierarchy()) {
        // An earlier flash is stopped first, or its ClearTint would cut the new one short.
        StopRoutine("HitFlash");
        StartRoutine(HitFlash(), "HitFlash");
    }
}

Routine Shooter::HitFlash() {
    for (auto& b : bodies_)
        if (MeshRenderer* m = b.Get()) m->SetColor({1, 0.25f, 0.2f, 1});
    co_await WaitSeconds(kHitFlashSeconds);
    for (auto& b : bodies_)
        if (MeshRenderer* m = b.Get()) m->ClearTint();
}

void Shooter::findClosestCastle() {
    const World::TaggedView found = GetWorld().Tagged(castleTagId_);
    const Vec3 me = GetTransform().Position();
    float best = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < found.size(); ++i) {
        const float d = Distance(found.positions[i], me);
        // The strict comparison keeps the first of two equally near castles. When nothing carries
        // the tag, castleAttackPosition keeps its former value.
        if (d < best) {
            best = d;
            castleAttackPosition = found.objects[i];
        }
    }
}

void Shooter::findCurrentTarget() {
    const World::TaggedView found = GetWorld().Tagged(attackTagId_);
    const Vec3 me = GetTransform().Position();
    // The current target, if still there, and how far it is: only its distance decides
    // whether a nearer candidate may replace it, and it does not change during the walk.
    GameObject* current = currentTarget.Get();
    if (current && current->DestroyPending()) current = nullptr;
    bool keep = current && Distance(current->GetTransform().Position(), me) <= kKeepRadius;
    // Sized to this search's result, so entries from a longer earlier list are dropped and the
    // loop overwrites the rest.
    Targets.resize(found.size());
    float best = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < found.size(); ++i) {
        GameObject* o = found.objects[i];
        Targets[i] = o;
        const float d = Distance(found.positions[i], me);
        // With no target to keep and foes outside the keep radius at 40, 25 and 30, the walk takes
        // 40, replaces it with 25 and skips 30.
        if (d >= best) continue;
        best = d; // a police copy still lowers the minimum, and so hides those farther behind it
        if (keep || IsPoliceCopy(o->Name())) continue;
        currentTarget = o;
        // The new target counts from now on: within the keep radius it holds its place.
        keep = d <= kKeepRadius;
    }
}

float Shooter::StoppingDistance() const {
    const NavMeshAgent* a = agent.Get();
    return a ? a->stoppingDistance : 0.0f;
}

// FireController fires only while "Attacking" is true, so Chase and Idle have to clear it or the
// gun would go on shooting. Attack leaves "canidle" as it was.
void Shooter::ApplyPose(Pose pose) {
    for (auto& ref : animators) {
        Animator* a = ref.Get();
        if (!a) continue;
        switch (pose) {
        case Pose::Attack: a->SetBool(kAttacking, true); break;
        case Pose::Chase:
            a->SetBool(kCanIdle, false);
            a->SetBool(kAttacking, false);
            break;
        case Pose::Idle:
            a->SetBool(kCanIdle, true);
            a->SetBool(kAttacking, false);
            break;
        }
    }
}

void Shooter::FaceFlat(Vec3 target) {
    Transform& me = GetTransform();
    // Taking the character's own height keeps it upright: from height 1, a target at (3, 8, 4) is
    // faced at (3, 1, 4).
    const Vec3 at{target.x, me.Position().y, target.z};
    // A target straight above or below leaves no flat direction to turn to, so the facing stays.
    if (LengthSquared(at - me.Position()) > 1e-12f) me.LookAt(at);
}

void Shooter::Die() {
    isPlayerHitted = false;
    World& w = GetWorld();
    GameObject* manager = w.Find("GameManager");
    // Helpers neither score nor count. For the others, raising enemyCounter is what
    // LevelGameManager::Update notices and reports as a kill; police go to a counter of their own.
    if (!amIPlayerHelper) {
        if (ScoreMeter* meter = manager ? manager->GetComponent<ScoreMeter>() : nullptr)
            meter->addScore(targetName);
        else
            SetUpFault(*this, "gameManager", "no object named 'GameManager' carries ScoreMeter; the kill scores nothing");
        if (amIPolice)
            ++TimeController::policeCounter;
        else
            ++TimeController::enemyCounter;
    }
    Transform& me = GetTransform();
    if (GameObject* effect = dieEffect.Get()) {
        const Vec3 at = me.Position() + Vec3{0, isMayPlayerisTank ? 2.0f : 0.0f, 0};
        // The effect is placed under the manager, not under this character, so that it does not go
        // with the character destroyed below.
        if (GameObject* left = w.Instantiate(*effect, at, me.Rotation(), manager ? &manager->GetTransform() : nullptr))
            PlayDeathPose(*left);
    }
    isPlayerHitted = false;
    w.Destroy(&Object());
}

void Shooter::ShowHealthBar() {
    GameObject* h = health.Get();
    if (!h) return;
    if (!h->ActiveSelf()) h->SetActive(true);
    if (Camera* cam = Camera::Main(GetWorld())) {
        const Vec3 me = GetTransform().Position();
        // The point looked at is the camera mirrored through the character: with the character at
        // 10 and the camera at 4 on one axis, it is 16. The bar's forward axis thus points away
        // from the camera.
        h->GetTransform().LookAt(me * 2.0f - cam->GetTransform().Position());
    }
    if (lives != shownLives_) {
        if (Slider* s = slider_.Get()) {
            s->SetValue(lives);
            // A bar drawn in the world shrinks from its full length with the slider.
            if (barWidth_ > 0)
                if (GameObject* bar = healthbar.Get()) {
                    Transform& t = bar->GetTransform();
                    const Vec3 sc = t.LocalScale();
                    // A bar 2 wide at a quarter of its value becomes 0.5 wide. The scale starts
                    // from barWidth_ and not from the present width, or each change would shrink
                    // the last result again; the 0.001 floor keeps it above zero.
                    t.SetLocalScale({barWidth_ * std::fmax(s->NormalizedValue(), 0.001f), sc.y, sc.z});
                }
        }
        shownLives_ = lives;
    }
}

void Shooter::Update() {
    PlayerHealthSystem::mycounter = isPlayerHitted;
    if (!amIPlayerHelper) findClosestCastle();
    findCurrentTarget();

    // lives is a float, so a remainder of 0.5 already counts as dead. dead_ lets Die run once, so
    // a kill is not scored or counted twice.
    if (lives < 1 && !dead_) {
        dead_ = true;
        Die();
    }
    if (lives != startLives) ShowHealthBar();

    const Vec3 me = GetTransform().Position();
    const float dt = Time().DeltaTime();
    NavMeshAgent* nav = agent.Get();
    const float stopping = StoppingDistance();

    GameObject* target = currentTarget.Get();
    if (target && target->DestroyPending()) target = nullptr;
    const float targetDist = target ? Distance(target->GetTransform().Position(), me) : 0.0f;
    // The strict test lets a foe exactly at minAttackDistance go unattended.
    if (target && targetDist < minAttackDistance) {
        const Vec3 at = target->GetTransform().Position();
        if (lives > 1 && nav) nav->SetDestination(at);
        if (targetDist <= stopping) {
            FaceFlat(at);
            if (targetName != target->Name()) targetName = target->Name();
            ApplyPose(Pose::Attack);
            if (Shooter* foe = target->GetComponent<Shooter>())
                foe->lives -= dt * damage;
            else
                SetUpFault(*this, "attackTag", "a foe carries no Shooter; it cannot be hurt");
        } else {
            ApplyPose(Pose::Chase);
        }
        // A helper with a foe in range does not follow the player this frame. The others go on,
        // and a castle in range then overrides the destination and pose just set.
        if (amIPlayerHelper) return;
    }

    if (amIPlayerHelper) {
        if (TimeController::isGamePaused) return;
        GameObject* player = GetWorld().FindWithTag("Player");
        if (!player) return;
        const Vec3 at = player->GetTransform().Position();
        const float d = Distance(at, me);
        if (lives > 1 && nav) nav->SetDestination(at);
        if (d <= stopping) {
            ApplyPose(Pose::Idle);
        } else {
            // At 100 units or more the helper runs at 25, below that it walks at 10; the last
            // speed stays when it stops.
            if (nav) nav->speed = d >= kAllyRunDistance ? kAllyRunSpeed : kAllyWalkSpeed;
            ApplyPose(Pose::Chase);
        }
        return;
    }

    GameObject* castle = castleAttackPosition.Get();
    if (castle && castle->DestroyPending()) castle = nullptr;
    const float castleDist = castle ? Distance(castle->GetTransform().Position(), me) : 0.0f;
    if (castle && castleDist < castleStoppingDistance) {
        const Vec3 at = castle->GetTransform().Position();
        if (lives > 1 && nav) nav->SetDestination(at);
        const bool active = castle->ActiveInHierarchy();
        // The castle is attacked from 2 units farther off than a foe: a stopping distance of 5
        // allows 7 here.
        if (castleDist <= stopping + 2.0f && active) {
            FaceFlat(at);
            isPlayerHitted = true;
            ApplyPose(Pose::Attack);
            // While a tank holds this flag only the drain stops; the attack pose and
            // isPlayerHitted are set all the same.
            if (!FireController::behiendTheHouse) {
                GameObject* manager = gameManager.Get();
                if (PlayerHealthSystem* hs = manager ? manager->GetComponent<PlayerHealthSystem>() : nullptr)
                    hs->Life += dt * damage * kDrainPerDamage;
                else
                    SetUpFault(*this, "gameManager",
                               "no object named 'GameManager' carries PlayerHealthSystem; the player is not hurt");
            }
        } else if (active) {
            isPlayerHitted = false;
            ApplyPose(Pose::Chase);
        } else {
            isPlayerHitted = false;
            ApplyPose(Pose::Idle);
        }
        return;
    }
    // Reached by non-helpers with no castle in range. A foe within castleStoppingDistance keeps
    // the pose it already led to; a missing or farther one ends in idling.
    if (!target || targetDist > castleStoppingDistance) ApplyPose(Pose::Idle);
}

VELMORA_REGISTER_COMPONENT(Shooter)

} // namespace game
