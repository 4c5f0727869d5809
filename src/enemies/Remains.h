#pragma once
// What a death leaves: the effect copy may carry the body, which then plays its
// "Die" state (where its animation set has one) until the effect goes.
namespace platform {
class GameObject;
}

namespace game {

void PlayDeathPose(platform::GameObject& remains);

} // namespace game
