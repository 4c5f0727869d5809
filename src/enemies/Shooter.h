#pragma once
// The fighting brain of every attacking character: enemies, tanks, police
// officers and the player's allies. It walks the character over the navigation
// mesh towards a foe, keeps a target (a foe within 52 units stays the target),
// hurts foes in reach every frame, drains the player's health while standing
// at the player, shows a floating health bar once hurt, and on death credits
// the kill, leaves its death effect under "GameManager" and removes the
// character. Guns and bows (FireController, archer) fire beside it in time with
// its attack pose; their projectiles do no damage.
//
// The character provides: a NavMeshAgent, Animators with the bools "Attacking"
// and "canidle", the children "Health" and "Health/Healthbar" (a Slider). The
// scene provides an object named "GameManager" with ScoreMeter and
// PlayerHealthSystem, and objects tagged attackTag / attackCastleTag.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/name_table.h"

namespace platform {
template <class T> class TypeBuilder;
class Animator;
class MeshRenderer;
class NavMeshAgent;
class Slider;
}

namespace game {

class Shooter : public platform::Component {
public:
    // ---- fields, in the order scenes list them ----
    std::vector<platform::ObjectRef> Targets;     // working: the latest search for foes
    platform::ObjectRef dieEffect;
    std::string targetName;                       // working: who gets the credit for our death
    std::string attackTag;
    std::string attackCastleTag;
    float minAttackDistance = 0;
    float castleStoppingDistance = 0;
    float damage = 0;                             // per second
    float lives = 10;                             // a character left unset still stands a few hits
    bool isMayPlayerisTank = false;               // keep spelling
    bool amIPlayerHelper = false;
    bool amIPolice = false;
    static bool isPlayerHitted;                   // game-wide: someone is attacking the player
    float startLives = 0;
    platform::ObjectRef health;
    platform::ObjectRef healthbar;
    platform::ObjectRef gameManager;
    platform::ComponentRef<platform::NavMeshAgent> agent;
    std::vector<platform::ComponentRef<platform::Animator>> animators;
    platform::ObjectRef currentTarget;
    platform::ObjectRef castleAttackPosition;
    platform::ObjectRef bloodscreen;              // not read

    static constexpr float kKeepRadius = 52.0f;

    static void Describe(platform::TypeBuilder<Shooter>& t);

    void Start() override;
    void Update() override;

    /// lives -= dam; the death that may follow is credited to the besieged object (the player).
    void ApplyDamage(float dam);
    void findClosestCastle();
    void findCurrentTarget();

    /// Where the search keeps no candidate: the police copies of the police spawner.
    static bool IsPoliceCopy(std::string_view name);

private:
    enum class Pose { Attack, Chase, Idle };
    void ApplyPose(Pose pose);
    void FaceFlat(platform::Vec3 target);
    void Die();
    void ShowHealthBar();
    float StoppingDistance() const;
    platform::Routine HitFlash(); // the body flashes red for a moment when a shot lands

    static constexpr float kHitFlashSeconds = 0.12f;

    platform::NameId attackTagId_ = platform::kNoName;
    platform::NameId castleTagId_ = platform::kNoName;
    platform::ComponentRef<platform::Slider> slider_;
    std::vector<platform::ComponentRef<platform::MeshRenderer>> bodies_; // what the hit flash tints
    bool dead_ = false;
    float shownLives_ = 0;   // what the bar shows, so an unchanged value is not pushed again
    float barWidth_ = 0;     // the bar's full length, when it is drawn in the world (a mesh on "Healthbar")
};

} // namespace game
