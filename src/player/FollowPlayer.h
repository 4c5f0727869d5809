#pragma once
// A character that chases `player` over the navigation mesh: its agent heads
// for the player's position every frame, at 20 units a second from 100 units
// away and 10 nearer, and the animation flag "Attacking" goes up once on each
// arrival (within the agent's stopping distance) and down every frame it is
// away. With no `player` it does nothing and keeps its last destination.
//
// Needs a NavMeshAgent on its object; an Animator there carries the flag.
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
class Animator;
class NavMeshAgent;
}

namespace game {

class FollowPlayer : public platform::Component {
public:
    // ---- designer fields ----
    platform::ObjectRef player;  // what is chased

    // ---- working state ----
    platform::ComponentRef<platform::NavMeshAgent> agent;
    float distance = 0.0f;       // to `player`, last frame it was set
    bool check = false;          // "Attacking" raised for this arrival

    static constexpr float kRunFrom = 100.0f;
    static constexpr float kRunSpeed = 20.0f;
    static constexpr float kWalkSpeed = 10.0f;

    static void Describe(platform::TypeBuilder<FollowPlayer>& t);

    void Start() override;
    void Update() override;

private:
    platform::ComponentRef<platform::Animator> animator_;
};

} // namespace game
