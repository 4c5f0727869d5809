#pragma once
// Bare-handed fighting on one striking limb (right hand, left hand or foot):
// the strikes the melee buttons call, the turn towards a close enemy, the hit a
// striking limb lands while the character is in an "Action" state, and the
// flinch when the nearest enemy attacks an idle character.
//
// One sits on each limb; each runs its own target search every frame. The hit
// volumes are the limbs' capsule colliders, switched on and off by the strikes.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/name_table.h"
#include "platform/reflect/asset_ref.h"

namespace platform {
template <class T> class TypeBuilder;
class AudioSource;
class Animator;
class Collider;
}

namespace game {

class FightController : public platform::Component {
public:
    // ---- designer fields ----
    platform::ObjectRef Player;                     // the character: animator, audio source, position
    platform::ObjectRef rightHand, leftHand, foot;  // the limbs whose hit volumes the strikes switch
    platform::ObjectRef byteEffect;                 // hit effect template (keep spelling)
    platform::SoundClip punchSound, kickSound, reactSound;
    std::string attackTag = "Enemy";                // the enemies searched as targets

    // ---- working state ----
    platform::ObjectRef currentTarget;
    platform::ObjectRef gameManager;  // kept for scenes that set it; not used

    static void Describe(platform::TypeBuilder<FightController>& t);

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const platform::Collision& collision) override;
    void OnTriggerEnter(platform::Collider& other) override;

    // ---- buttons ----
    void Punch(bool isWolf);
    void Punch2(bool isWolf);
    void Kick();

    /// Updates currentTarget from a search of the objects tagged attackTag (keep radius 5).
    void findCurrentTarget();

    /// The objects the last search found (for tests and the overlay).
    size_t TargetCount() const { return targets_.size(); }

private:
    void SetVolumes(bool right, bool left, bool onFoot);
    void TurnToTarget(float yOffset);
    void Hit(platform::GameObject& other, const platform::Vec3* points, size_t pointCount);
    platform::Animator* PlayerAnimator() const;
    platform::AudioSource* PlayerAudio() const;

    platform::AudioSource* audio_ = nullptr;
    std::vector<platform::GameObject*> targets_; // reused every frame
    platform::NameId attackingState_ = platform::kNoName, idleTag_ = platform::kNoName,
                     actionTag_ = platform::kNoName;
};

} // namespace game
