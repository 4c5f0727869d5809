/*
 * Gives the simulation a box's half extents and turns down sizes that cannot form a box, saying
 * why in the caller's buffer.
 */
#include "platform/physics/box_collider.h"

#include <cmath>
#include <cstdio>

#include "platform/reflect/type_registry.h"

namespace platform {

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) { t.Base<Collider>().Field("size", &BoxCollider::size); }
VELMORA_REGISTER_COMPONENT(BoxCollider)

void BoxCollider::DescribeShape(Shape& shape) const {
    shape.type = ShapeType::Box;
    shape.halfExtents = size * 0.5f;
}

bool BoxCollider::CheckShape(char* problem, size_t length) const {
    // NaN fails v > 0 and infinity fails isfinite, so (1, 0, 1) and (1, inf, 1) are both refused.
    auto positive = [](float v) { return v > 0 && std::isfinite(v); };
    if (positive(size.x) && positive(size.y) && positive(size.z)) return true;
    std::snprintf(problem, length, "size (%g, %g, %g) must be positive on every axis", size.x, size.y, size.z);
    return false;
}

} // namespace platform
