/*
 * Asks the world once, at start, to remove the owning object after a fixed delay.
 */
#include "enemies/destroy.h"

#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"

namespace game {

void destroy::Describe(platform::TypeBuilder<destroy>&) {}

void destroy::Start() { GetWorld().Destroy(&Object(), kDelay); }

VELMORA_REGISTER_COMPONENT(destroy)

} // namespace game
