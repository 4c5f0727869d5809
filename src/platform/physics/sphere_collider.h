#pragma once
// A sphere-shaped collider; the object's largest scale axis scales the radius.
#include "platform/physics/collider.h"

namespace platform {

class SphereCollider : public Collider {
public:
    float radius = 0.5f; // units, before scale

    static void Describe(TypeBuilder<SphereCollider>& t);

protected:
    void DescribeShape(Shape& shape) const override;
    bool CheckShape(char* problem, size_t size) const override;
};

} // namespace platform
