/*
 * Marks the object's position with a magenta wire sphere of radius 0.25 when gizmos are drawn; it
 * keeps no state of its own.
 */
#include "effects/MovePoint.h"

#include "platform/core/transform.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/gizmos.h"

namespace game {

using namespace platform;

namespace {
constexpr float kRadius = 0.25f;
constexpr Color kMagenta{1, 0, 1, 1};
} // namespace

void MovePoint::OnDrawGizmos() {
    Gizmos::SetColor(kMagenta);
    Gizmos::DrawWireSphere(GetTransform().Position(), kRadius);
}

VELMORA_REGISTER_COMPONENT(MovePoint)

} // namespace game
