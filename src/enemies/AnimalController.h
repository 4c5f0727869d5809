#pragma once
// An animal's hit points: at 0 or below the kill is counted
// (TimeController.animalCounter), the player's blood meter gains 0.4, the death
// effect is left under "GameManager" and the animal is removed. The player's
// projectile takes 10 lives a hit.
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
class MeshRenderer;
}

namespace game {

class AnimalController : public platform::Component {
public:
    int32_t lives = 10;
    platform::ObjectRef dieEffect;

    static constexpr float kBloodRefill = 0.4f;
    static constexpr float kHitFlashSeconds = 0.12f;

    static void Describe(platform::TypeBuilder<AnimalController>& t);

    void Start() override;
    void Update() override;

    /// Takes `amount` lives (what a hit by name does: "TakeHit").
    void TakeHit(int32_t amount) { lives -= amount; }

private:
    platform::Routine HitFlash(); // the body flashes red for a moment when a hit lands
    std::vector<platform::ComponentRef<platform::MeshRenderer>> bodies_;
    int32_t seenLives_ = 0;
    bool dead_ = false;
};

} // namespace game
