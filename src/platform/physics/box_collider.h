#pragma once
// A box-shaped collider, centred on `center` in the object's axes.
#include "platform/physics/collider.h"

namespace platform {

class BoxCollider : public Collider {
public:
    Vec3 size{1, 1, 1}; // full edge lengths along the object's axes, before scale

    static void Describe(TypeBuilder<BoxCollider>& t);

protected:
    void DescribeShape(Shape& shape) const override;
    bool CheckShape(char* problem, size_t size) const override;
};

} // namespace platform
