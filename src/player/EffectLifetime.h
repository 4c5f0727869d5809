#pragma once
// Removes its object a fixed time after it starts: the muzzle flashes and hit
// sparks that the player's shots and blows leave behind.
#include "platform/core/component.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class EffectLifetime : public platform::Component {
public:
    float seconds = 0.5f; // scaled game time

    static void Describe(platform::TypeBuilder<EffectLifetime>& t);

    void Start() override;
};

} // namespace game
