/*
 * Hands the world one delayed removal at start, using a delay that scenes can set through the
 * registered field.
 */
#include "enemies/destroyAnimal.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "state/GameServices.h"

namespace game {

void destroyAnimal::Describe(platform::TypeBuilder<destroyAnimal>& t) {
    t.Field("destroyTime", &destroyAnimal::destroyTime);
}

void destroyAnimal::Start() {
    float delay = destroyTime;
    // NaN and infinity fail isfinite, so they are reported and become 0 just as -1 does.
    if (!std::isfinite(delay) || delay < 0) {
        SetUpFault(*this, "destroyTime", "is not a time of 0 or more seconds; the object goes at once");
        delay = 0;
    }
    GetWorld().Destroy(&Object(), delay);
}

VELMORA_REGISTER_COMPONENT(destroyAnimal)

} // namespace game
