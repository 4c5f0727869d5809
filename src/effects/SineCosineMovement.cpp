/*
 * Works out the object's position from game time alone: Start saves the local position as the
 * centre and Update adds two sine offsets to it, so nothing accumulates between frames.
 */
#include "effects/SineCosineMovement.h"

#include <cmath>

#include "platform/core/clock.h"
#include "platform/core/det_math.h"
#include "platform/core/transform.h"
#include "platform/reflect/type_registry.h"

namespace game {

using namespace platform;

void SineCosineMovement::Describe(TypeBuilder<SineCosineMovement>& t) {
    t.Field("startOffset", &SineCosineMovement::startOffset)
        .Field("strength", &SineCosineMovement::strength)
        .Field("speed", &SineCosineMovement::speed);
}

void SineCosineMovement::Start() { startPos = GetTransform().LocalPosition(); }

void SineCosineMovement::Update() {
    // Game time grows without bound; the phase is taken in double so long runs stay smooth.
    const double now = Time().Time();
    const float x = static_cast<float>(detmath::Sin(now * speed + startOffset.x));
    // At speed 1 with no offsets, after pi/2 seconds x is at its peak while y, at twice the phase,
    // is back at its centre.
    const float y = static_cast<float>(detmath::Sin(startOffset.y + now * speed * 2.0));
    GetTransform().SetLocalPosition({startPos.x + x * strength.x, startPos.y + y * strength.y, 0});
}

VELMORA_REGISTER_COMPONENT(SineCosineMovement)

} // namespace game
