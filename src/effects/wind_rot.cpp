/*
 * Turns its object 0.05 degrees about its local up axis per update, 7200 updates to a turn.
 */
#include "effects/wind_rot.h"

#include "platform/core/transform.h"
#include "platform/reflect/type_registry.h"

namespace game {

namespace {
constexpr float kDegreesPerFrame = 0.05f;
}

void wind_rot::Update() { GetTransform().Rotate(platform::Vec3::Up(), kDegreesPerFrame, platform::Space::Self); }

VELMORA_REGISTER_COMPONENT(wind_rot)

} // namespace game
