#pragma once
// Stages a character: plays the animation state `anim_name` as it starts and,
// when `Gun` is set, hides the gun and shows it again 32 s of game time later.
// Needs an Animator on its object.
#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
class Animator;
}

namespace game {

class StartAnimaiotn : public platform::Component {
public:
    // ---- designer fields ----
    std::string anim_name;      // keep spelling
    platform::ObjectRef Gun;    // may be unset

    // ---- working state ----
    platform::ComponentRef<platform::Animator> anim;

    static constexpr float kGunDelay = 32.0f;

    static void Describe(platform::TypeBuilder<StartAnimaiotn>& t);

    void Start() override;

private:
    void gunshow();
};

} // namespace game
