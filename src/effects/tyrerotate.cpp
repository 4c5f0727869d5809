/*
 * Turns its object 9 degrees about its local x axis per update, so 40 updates make a full turn.
 */
#include "effects/tyrerotate.h"

#include "platform/core/transform.h"
#include "platform/reflect/type_registry.h"

namespace game {

namespace {
constexpr float kDegreesPerFrame = 9.0f;
}

void tyrerotate::Update() { GetTransform().Rotate(platform::Vec3::Right(), kDegreesPerFrame, platform::Space::Self); }

VELMORA_REGISTER_COMPONENT(tyrerotate)

} // namespace game
