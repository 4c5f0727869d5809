/*
 * Moves the object by the current jolt and prepares the opposite one for the next frame, for as
 * long as the static shake time lasts. That time is shared, so each instance that updates takes
 * its own step off it.
 */
#include "player/CameraShake.h"

#include "platform/core/transform.h"
#include "platform/reflect/type_registry.h"

namespace game {

using namespace platform;

float CameraShake::Shakeduration = 0.0f;

void CameraShake::Describe(TypeBuilder<CameraShake>& t) {
    t.Field("ShakeY", &CameraShake::ShakeY)
        .Field("ShakeYSpeed", &CameraShake::ShakeYSpeed)
        .Method("setShake", &CameraShake::setShake)
        .Static("Shakeduration", &CameraShake::Shakeduration);
}

void CameraShake::Update() {
    if (!(Shakeduration > 0.0f)) return;
    const Vec3 offset{0.0f, 0.0f, ShakeY};
    // Shrinks after the backward jolt only, so each pair cancels out: +0.5, -0.5, then +0.485,
    // -0.485.
    if (ShakeY < 0.0f) ShakeY *= ShakeYSpeed;
    ShakeY = -ShakeY;
    GetTransform().Translate(offset, Space::Self);
    Shakeduration -= 0.05f;
}

void CameraShake::setShake(float someY) { ShakeY = someY; }

VELMORA_REGISTER_COMPONENT(CameraShake)

} // namespace game
