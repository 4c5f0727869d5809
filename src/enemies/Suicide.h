#pragma once
// A suicide attacker: within 30 units of its Target (the player) it leans into
// its run (animation layer 1 at 0.3) and, the first time, has the extra-item
// panel on "GP_Manager" show that a suicide attacker is near; within 3 units it
// blows up (Attack: the in-level game manager on "GP_Manager" is told time is
// over at its position) and disappears. The firearm calls Attack on a hit.
#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
class Animator;
}

namespace game {

class Suicide : public platform::Component {
public:
    std::string behavior = "default";    // not read
    platform::ObjectRef Target;          // the player
    platform::ComponentRef<platform::Animator> anim;
    platform::ObjectRef exp_obj;         // not read
    bool is_suiciderNearbyShow = false;
    bool isDead = false;
    float playerDistance = 0;

    static constexpr float kWarnDistance = 30.0f;
    static constexpr float kBlowDistance = 3.0f;

    static void Describe(platform::TypeBuilder<Suicide>& t);

    void Start() override;
    void Update() override;

    void Attack();
};

} // namespace game
