#pragma once
// The tutorial's sparring character: walks to `target` over the navigation
// mesh and, once within its agent's stopping distance, stops idling and
// attacks ("canidle" false, "Attacking" true, set once per arrival). When the
// target gets away again "Attacking" goes down every frame until it is
// reached again. With no `target` it does nothing.
//
// Needs a NavMeshAgent on its object; an Animator there carries the flags.
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
class Animator;
class NavMeshAgent;
}

namespace game {

class Tutorial : public platform::Component {
public:
    // ---- designer fields ----
    platform::ObjectRef target; // may be unset

    // ---- working state ----
    platform::ComponentRef<platform::NavMeshAgent> agent;
    float distance = 0.0f;
    bool check = false;         // arrived and attacking

    static void Describe(platform::TypeBuilder<Tutorial>& t);

    void Start() override;
    void Update() override;

private:
    platform::ComponentRef<platform::Animator> animator_;
};

} // namespace game
