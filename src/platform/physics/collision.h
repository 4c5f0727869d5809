#pragma once
// What OnCollisionEnter receives: the other side of a contact that began in the
// last physics step, seen from the receiving object.
//
// The system builds one Collision per side in storage it reuses, so a handler
// may read everything during the call but must not keep the contacts span (or
// the Collision) past it; copy what is needed.
#include <span>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace platform {

class Collider;
class Rigidbody;

struct CollisionContact {
    Vec3 point;                       // world position, midway between the two surfaces
    Vec3 normal;                      // unit, pointing from the other collider towards this one
    float separation = 0;             // negative while the surfaces overlap, units
    Collider* thisCollider = nullptr; // the receiving side's collider
    Collider* otherCollider = nullptr;
};

struct Collision {
    Collider* collider = nullptr;     // the other side's collider
    ObjectRef object;                 // the other side's object
    Rigidbody* rigidbody = nullptr;   // the rigid body moving the other side, if any
    /// The other side's velocity minus this side's, both as they were just before the
    /// step (units per second): its length is the speed of the impact.
    Vec3 relativeVelocity;
    /// Total impulse the solver applied in the step, along the contact normals (N*s).
    Vec3 impulse;
    std::span<const CollisionContact> contacts;
};

} // namespace platform
