#pragma once
// Base of the collision shapes a scene puts on its objects: BoxCollider,
// SphereCollider, CapsuleCollider and MeshCollider.
//
// A collider takes part in the simulation while it is enabled on an active
// object and a PhysicsSystem is installed in its world; disabling it,
// deactivating its object or destroying it takes it out (overlapping triggers
// get their exit). It sits on its object's layer and takes the object's world
// pose and lossy scale. Without a Rigidbody on its object or a parent it is
// static: moving its transform moves it, which is how triggers on moving objects
// work. Bad sizes or a bad pose leave it out of the simulation with one log line.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/core/component.h"
#include "platform/core/indexed_list.h"
#include "platform/core/math.h"
#include "platform/physics/physics_world.h"

namespace platform {

class PhysicsSystem;
class Rigidbody;
template <class T> class TypeBuilder;

/// The simulation's record of one collider. Not a designer field: a copy (a
/// template instantiated) starts with none, and a record is never assigned; the
/// system drops it with Reset when the collider leaves or the system goes.
class ColliderLink {
public:
    ColliderLink() = default;
    ColliderLink(const ColliderLink&) {}
    ColliderLink& operator=(const ColliderLink&) = delete;

private:
    friend class PhysicsSystem;
    friend class Collider;
    void Reset() {
        std::destroy_at(this);
        std::construct_at(this);
    }
    enum class State : uint8_t { Unbuilt, Built, Refused };

    PhysicsSystem* system = nullptr;
    int32_t slot = -1;         // names the collider in event keys; kept while it exists
    ListSlot active;           // place in the system's list of enabled colliders
    BodyId body;
    State state = State::Unbuilt;
    bool versionValid = false;
    bool queued = false;       // in the system's list of colliders to build before a cast
    bool driven = false;       // the body its rigid body simulates (else carried along)
    bool builtTrigger = false;
    MotionType motion = MotionType::Static;
    int layer = 0;
    uint32_t version = 0;      // the transform version last pushed
    uint32_t revision = 0;     // the shape revision last built
    ComponentRef<Rigidbody> rigidbody; // attached when built; empty once that body is gone
    const Rigidbody* triedBody = nullptr; // what the last build found, to retry a refusal on change
    float triedMass = 0;
    bool triedKinematic = false;
    Shape shape;               // as last built (or refused)
};

class Collider : public Component {
public:
    // ---- designer fields ----
    bool isTrigger = false;    // reports overlaps (OnTriggerEnter/Exit), never pushes or is pushed
    Vec3 center;               // shape centre in the object's local axes, before scale

    static void Describe(TypeBuilder<Collider>& t);

    /// The rigid body that moves this collider: the first enabled Rigidbody on its
    /// object or a parent; nullptr for a static collider.
    Rigidbody* AttachedRigidbody() const;
    /// The object's layer, which the collider sits on.
    int Layer() const;
    /// True while the collider is in the simulation (built, enabled, not refused).
    bool InSimulation() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    /// Writes the shape type and sizes, before the object's scale; the base adds the
    /// centre and the scale.
    virtual void DescribeShape(Shape& shape) const = 0;
    /// False, with what is wrong in `problem` (starting with the field's name), when
    /// the sizes cannot make a shape.
    virtual bool CheckShape(char* problem, size_t size) const = 0;
    /// Changes whenever DescribeShape would give new data behind the same spans.
    virtual uint32_t ShapeRevision() const { return 0; }
    /// True, with a note in `note`, when a field is odd but usable (a capsule's
    /// unsupported direction); logged once.
    virtual bool NoteShape(char* /*note*/, size_t /*size*/) const { return false; }

private:
    friend class PhysicsSystem;
    ColliderLink link_;
};

} // namespace platform
