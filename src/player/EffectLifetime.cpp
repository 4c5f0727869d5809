/*
 * Schedules the object's removal once, at start, so changing seconds afterwards has no effect; a
 * negative value counts as zero.
 */
#include "player/EffectLifetime.h"

#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"

namespace game {

using namespace platform;

void EffectLifetime::Describe(TypeBuilder<EffectLifetime>& t) { t.Field("seconds", &EffectLifetime::seconds); }

void EffectLifetime::Start() { GetWorld().Destroy(&Object(), seconds > 0 ? seconds : 0.0f); }

VELMORA_REGISTER_COMPONENT(EffectLifetime)

} // namespace game
