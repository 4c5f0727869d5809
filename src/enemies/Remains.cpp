/*
 * Starts the death state on the animators found under an object, passing over those that lack it.
 */
#include "enemies/Remains.h"

#include <vector>

#include "platform/anim/animation_set.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/name_table.h"

namespace game {

using namespace platform;

void PlayDeathPose(GameObject& remains) {
    static const NameId kDie = InternName("Die");
    std::vector<Animator*> found;
    remains.GetComponentsInChildren<Animator>(found);
    for (Animator* a : found) {
        const AnimationSet* set = a->GetAnimationSet();
        // The tests run left to right, so a missing set or an empty layer list stops before
        // Layers()[0] is read.
        if (set && !set->Layers().empty() && set->Layers()[0].FindState(kDie) >= 0) a->Play(kDie, 0);
    }
}

} // namespace game
