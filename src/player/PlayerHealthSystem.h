#pragma once
// The player's health as a fraction (1 full, 0 dead), drawn in a fill bar. While
// the player is being hit the blood overlay flashes (1 s on, at most once per
// 2 s); when health runs out the level fails once, 0.1 s later. Attackers lower
// `Life` directly (Shooter). Sits on the level's object named "GameManager".
//
// The scene provides: greenBar (an Image whose fill shows Life), bloodscreen
// (the overlay), an object tagged "MainCamera2" carrying GameDialogs.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
class Image;
class AudioSource;
}

namespace game {

class PlayerHealthSystem : public platform::Component {
public:
    // ---- designer fields ----
    platform::ComponentRef<platform::Image> greenBar;
    platform::ObjectRef bloodBar;                 // not driven here
    std::string attackTag;
    platform::ObjectRef bloodscreen;
    platform::ComponentRef<platform::AudioSource> hurtSound; // plays its clip with each flash (may be empty)

    // ---- public working state ----
    float Life = 1;                               // 1 full health, 0 dead
    platform::ObjectRef currentTarget;
    std::vector<platform::ObjectRef> Targets;
    platform::ObjectRef gameManager;

    // ---- game-wide values ----
    static float bloodLife;                       // second life measure; animals refill it
    static bool counterx;                         // the overlay may flash now
    static bool mycounter;                        // the player is being hit (copied from Shooter)

    static constexpr float kKeepRadius = 52.0f;

    static void Describe(platform::TypeBuilder<PlayerHealthSystem>& t);

    void OnEnable() override;
    void Start() override;
    void Update() override;

    void findCurrentTarget();
    platform::Routine counterdown();
    platform::Routine levelFail();
};

} // namespace game
