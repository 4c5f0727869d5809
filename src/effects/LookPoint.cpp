/*
 * Draws a wire sphere at the object's position through the gizmo calls, setting the colour first
 * because the draw call takes none.
 */
#include "effects/LookPoint.h"

#include "platform/core/transform.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/gizmos.h"

namespace game {

using namespace platform;

namespace {
constexpr float kRadius = 0.25f;
constexpr Color kCyan{0, 1, 1, 1};
} // namespace

void LookPoint::OnDrawGizmos() {
    Gizmos::SetColor(kCyan);
    Gizmos::DrawWireSphere(GetTransform().Position(), kRadius);
}

VELMORA_REGISTER_COMPONENT(LookPoint)

} // namespace game
