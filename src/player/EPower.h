#pragma once
// A plain health value for an enemy that the rifle's hits are aimed at: set to
// 100 at start when `enemy` carries the enemy's damage receiver (its Shooter).
// Nothing else reads it.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class EPower : public platform::Component {
public:
    int32_t health = 0;

    static void Describe(platform::TypeBuilder<EPower>& t);

    void Start() override;

private:
    platform::ObjectRef enemy; // filled by the scene, if at all
};

} // namespace game
