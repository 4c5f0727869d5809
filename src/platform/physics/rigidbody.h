#pragma once
// Puts an object under the simulation's control: gravity, forces, velocities
// and contacts move it, and after every physics step its transform takes the
// body's pose. A kinematic rigid body is moved by its transform only (or by
// MovePosition) and pushes what it walks into.
//
// The body is the first enabled collider on the same object; further colliders
// on it, and colliders on child objects, are carried along as parts of the same
// body (they never touch each other). A Rigidbody with no collider on its own
// object is not simulated and says so once in the log.
//
// Changes to the designer fields take effect at the next physics step. Velocity,
// forces and impulses given before the body exists (the frame a copy is made)
// are kept and applied when it is built.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/indexed_list.h"
#include "platform/core/math.h"
#include "platform/physics/physics_world.h"

namespace platform {

class Collider;
class PhysicsSystem;
template <class T> class TypeBuilder;

enum class ForceMode : uint8_t {
    Force,          // newtons, acting over the next physics step (mass matters)
    Acceleration,   // units per second squared over the next step (mass does not matter)
    Impulse,        // N*s, at once: velocity changes by impulse / mass
    VelocityChange, // units per second, at once (mass does not matter)
};

/// The simulation's record of one rigid body. Not a designer field: a copy starts with none,
/// and a record is never assigned; the system drops it with Reset when it goes.
class RigidbodyLink {
public:
    RigidbodyLink() = default;
    RigidbodyLink(const RigidbodyLink&) {}
    RigidbodyLink& operator=(const RigidbodyLink&) = delete;

private:
    friend class PhysicsSystem;
    friend class Rigidbody;
    void Reset() {
        std::destroy_at(this);
        std::construct_at(this);
    }

    PhysicsSystem* system = nullptr;
    ListSlot active;               // place in the system's list of enabled bodies
    uint32_t group = 0;            // shared by the bodies of its colliders
    Collider* driven = nullptr;    // the collider whose body it simulates
    // settings as last applied to the body
    bool kinematic = false, gravity = true;
    AxisLock freeze;
    float mass = 1.0f;
    // given before the body existed
    bool hasVelocity = false, hasAngularVelocity = false;
    Vec3 velocity, angularVelocity, force, impulse;
    // pose the last step wrote to the transform, so a body at rest writes nothing
    Vec3 pulledPosition;
    Quat pulledRotation;
    bool pulled = false;
};

class Rigidbody : public Component {
public:
    // ---- designer fields ----
    float mass = 1.0f;            // kilograms
    bool useGravity = true;
    bool isKinematic = false;     // moved only by its transform; ignores forces and gravity
    bool freezeRotation = false;  // no rotation from contacts about any axis
    bool freezeRotationX = false; // no rotation about the world X axis (and likewise Y, Z)
    bool freezeRotationY = false;
    bool freezeRotationZ = false;

    static void Describe(TypeBuilder<Rigidbody>& t);

    /// Linear velocity, units per second. A kinematic body reports the speed of its
    /// last moves and ignores a set.
    Vec3 Velocity() const;
    void SetVelocity(Vec3 velocity);
    /// Angular velocity about the world axes, radians per second.
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(Vec3 radiansPerSecond);
    /// Pushes through the centre of mass; see ForceMode for units and timing.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    /// A force in newtons at a world point over the next step, so the body also turns
    /// about its centre of mass. Acts on a built, simulated body only (one not built
    /// yet, the frame its copy is made, ignores it).
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint);
    /// A torque in newton-metres about the world axes over the next step; a built,
    /// simulated body only.
    void AddTorque(Vec3 torque);
    /// The velocity of the body at a world point (linear plus spin), units per second.
    Vec3 GetPointVelocity(Vec3 worldPoint) const;
    /// Moves the object to a world position (rotation): a kinematic body gets there
    /// over the next step, pushing what is in the way; a simulated one is teleported
    /// and keeps its velocity.
    void MovePosition(Vec3 position);
    void MoveRotation(Quat rotation);
    /// The collider whose body this simulates, or nullptr before it is built.
    Collider* BodyCollider() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsSystem;
    AxisLock FrozenAxes() const;
    RigidbodyLink link_;
};

} // namespace platform
