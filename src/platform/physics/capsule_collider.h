#pragma once
// A capsule-shaped collider standing along the object's Y axis: a cylinder with
// a half-sphere at each end. The larger of the X and Z scales scales the radius,
// the Y scale the height.
#include <cstdint>

#include "platform/physics/collider.h"

namespace platform {

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;     // units, before scale
    float height = 2.0f;     // end to end, caps included, units, before scale; below 2 x radius it is a sphere
    int32_t direction = 1;   // axis of the capsule: 0 X, 1 Y, 2 Z; only Y is supported (others stand along Y, with a warning)

    static void Describe(TypeBuilder<CapsuleCollider>& t);

protected:
    void DescribeShape(Shape& shape) const override;
    bool CheckShape(char* problem, size_t size) const override;
    bool NoteShape(char* note, size_t size) const override;
};

} // namespace platform
