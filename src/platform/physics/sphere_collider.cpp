/*
 * Gives the collider base a sphere to build from and refuses a radius that cannot make one.
 */
#include "platform/physics/sphere_collider.h"

#include <cmath>
#include <cstdio>

#include "platform/reflect/type_registry.h"

namespace platform {

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
    t.Base<Collider>().Field("radius", &SphereCollider::radius);
}
VELMORA_REGISTER_COMPONENT(SphereCollider)

void SphereCollider::DescribeShape(Shape& shape) const {
    shape.type = ShapeType::Sphere;
    shape.radius = radius;
}

bool SphereCollider::CheckShape(char* problem, size_t length) const {
    // NaN fails the comparison and infinity the second test, so both are reported like zero or a
    // negative radius.
    if (radius > 0 && std::isfinite(radius)) return true;
    std::snprintf(problem, length, "radius %g must be positive", radius);
    return false;
}

} // namespace platform
