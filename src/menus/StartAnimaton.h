#pragma once
// Stages a character: plays the animation state `AnimationNamme` as it starts.
// Needs an Animator on its object.
#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
class Animator;
}

namespace game {

class StartAnimaton : public platform::Component {
public:
    // ---- designer fields ----
    std::string AnimationNamme; // keep spelling

    // ---- working state ----
    platform::ComponentRef<platform::Animator> anim;

    static void Describe(platform::TypeBuilder<StartAnimaton>& t);

    void Start() override;
};

} // namespace game
