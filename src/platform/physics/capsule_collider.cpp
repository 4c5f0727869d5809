/*
 * Hands a capsule's radius and full height to the simulation before scale, refuses sizes that are
 * not positive and finite, and reports a direction the shape ignores.
 */
#include "platform/physics/capsule_collider.h"

#include <cmath>
#include <cstdio>

#include "platform/reflect/type_registry.h"

namespace platform {

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
    t.Base<Collider>()
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
}
VELMORA_REGISTER_COMPONENT(CapsuleCollider)

void CapsuleCollider::DescribeShape(Shape& shape) const {
    shape.type = ShapeType::Capsule;
    shape.radius = radius;
    shape.height = height;
}

bool CapsuleCollider::CheckShape(char* problem, size_t length) const {
    // Negating the whole test catches NaN, which a plain radius <= 0 would let through.
    if (!(radius > 0 && std::isfinite(radius))) {
        std::snprintf(problem, length, "radius %g must be positive", radius);
        return false;
    }
    if (!(height > 0 && std::isfinite(height))) {
        std::snprintf(problem, length, "height %g must be positive", height);
        return false;
    }
    return true;
}

bool CapsuleCollider::NoteShape(char* note, size_t length) const {
    // DescribeShape never passes direction on, so 0 or 2 yields this note but the same shape as 1.
    if (direction == 1) return false;
    std::snprintf(note, length, "direction %d is not supported; the capsule stands along Y", direction);
    return true;
}

} // namespace platform
