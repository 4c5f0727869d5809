#pragma once
// The scene's physics: keeps a PhysicsWorld in step with a World's colliders
// and rigid bodies, and calls the contact and pointer hooks of components.
//
//   PhysicsSystem physics;
//   physics.Install(world);   // once per world, before or after the scene is built
//
// Each fixed step (the clock's FixedDeltaTime, so slow motion shortens it):
//  1. colliders enabled since the last step are built; colliders whose object
//     moved (Transform::Version), changed layer, size or trigger flag are brought
//     up to date; rigid-body settings, velocities and forces given since are applied;
//  2. the world steps;
//  3. simulated bodies write their pose to their transforms (bodies at rest write nothing);
//  4. the step's events are delivered, never from inside the simulation: trigger
//     exits, then enters (OnTriggerExit/OnTriggerEnter with the other collider),
//     then contacts that began (OnCollisionEnter, seen from each side), each to
//     every component of both objects (and of the rigid body's object, when the
//     collider sits on a child of it), disabled components included, so a handler
//     can switch its component on. A pair is skipped once either side was handed to
//     World::Destroy, which an earlier handler may have done; an enter cut short
//     that way is never followed by an exit.
//
// Objects that are inactive receive nothing. A collider destroyed while it
// overlaps triggers is taken out at the end of that frame, and the other side
// of each overlap gets OnTriggerExit at once, while the destroyed collider can
// still be read (its object's DestroyPending() is true). Disabling a collider or
// deactivating its object ends its overlaps with exits at the next step. Every
// enter that was delivered gets exactly one exit.
//
// In BeginFrame, when the primary pointer went down, the system casts from the
// main camera through the pointer and calls OnMouseDown on every component of the
// object hit; when it goes up, OnMouseUp on that same object. A press on an
// interface control (UiSystem::SelectableAt) belongs to the control and reaches
// nothing in the world.
//
// Nothing in a running scene allocates: lists and event storage keep their capacity.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/frame_system.h"
#include "platform/core/indexed_list.h"
#include "platform/core/handle.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"

namespace platform {

class Collider;
class Component;
class GameObject;
class Rigidbody;
class World;

/// Code that acts in every fixed step, just before the world steps: forces that
/// must be given exactly once a step (a vehicle's springs and tyres), whatever the
/// frame rate. Casts made from it see the scene as of this step. Components add
/// themselves on enable and take themselves off on disable.
class PhysicsStepListener {
public:
    virtual ~PhysicsStepListener() = default;
    virtual void BeforePhysicsStep(float step) = 0;
    ListSlot physicsStepSlot;
};

struct PhysicsSettings {
    WorldSettings world;          // gravity, sleeping, solver iterations
    bool pointerEvents = true;    // OnMouseDown / OnMouseUp through the main camera
};

class PhysicsSystem final : public FrameSystem {
public:
    explicit PhysicsSystem(const PhysicsSettings& settings = {});
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;
    /// Uninstalls; must go before its world.
    ~PhysicsSystem() override;

    /// Registers with the world (as a frame system and as the service PhysicsSystem)
    /// and adopts the colliders and rigid bodies already enabled in it (the one scan
    /// of the scene, at install time). One world per system.
    void Install(World& world);
    void Uninstall(World& world);
    /// The world's physics system, or nullptr when none was installed.
    static PhysicsSystem* Of(const World& world);

    /// The simulation itself: gravity, the layer matrix, bodies by id.
    PhysicsWorld& Simulation() { return physics_; }
    const PhysicsWorld& Simulation() const { return physics_; }

    /// Keeps layers a and b from touching and triggering each other (or lets them again).
    /// A set-up call: it re-files every body.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);

    /// Listeners called in every fixed step before the world steps (a second add does nothing).
    void AddStepListener(PhysicsStepListener& listener);
    void RemoveStepListener(PhysicsStepListener& listener);

    /// Brings the simulation up to date with the whole scene now. Every fixed step
    /// does this, and so does the first cast of a frame; later casts in the frame only
    /// take in the colliders enabled since (see physics.h).
    void Sync();

    // ---- casts (physics.h calls these) ----
    bool Raycast(const RaycastOptions& options, RaycastHit& hit);
    size_t RaycastAll(const RaycastOptions& options, std::vector<RaycastHit>& hits);

    /// Colliders enabled on active objects.
    size_t ColliderCount() const { return active_.Size(); }
    /// Bodies in the simulation, switched-off ones included (refused colliders have none).
    size_t BodyCount() const { return physics_.BodyCount(); }
    /// The object that got the last OnMouseDown and has not had its OnMouseUp yet.
    GameObject* PressedObject() const { return pressed_.Get(); }

    // ---- FrameSystem ----
    void BeginFrame(World& world) override;
    void FixedStep(World& world, float step) override;

    // ---- called by the components ----
    void Add(Collider& c);
    void Remove(Collider& c);
    void Forget(Collider& c);
    void Add(Rigidbody& r);
    void Remove(Rigidbody& r);
    /// The body a rigid body simulates; null before it is built.
    BodyId BodyOf(const Rigidbody& r) const;

private:
    struct Slot {
        Collider* collider = nullptr;
        uint32_t generation = 1;
    };
    struct Overlap {
        uint64_t triggerKey = 0, otherKey = 0;
    };

    uint64_t KeyOf(const Collider& c) const;
    Collider* ColliderOf(uint64_t key) const;
    void Build(Collider& c);
    void Unbuild(Collider& c);
    void Rebuild(Collider& c);
    bool Refuse(Collider& c, const char* component, const char* problem);
    bool CheckPose(const Collider& c, Vec3 position, Quat rotation, Vec3 scale, char* problem, size_t size) const;
    void Reattach(Rigidbody& r);
    void Queue(Collider& c);
    void SyncForCast();
    void SyncCollider(Collider& c);
    void SyncRigidbody(Rigidbody& r);
    void PullPoses();
    bool RebuiltPairCancels(size_t index) const;
    void DeliverTriggers();
    void DeliverTrigger(Collider& receiver, Collider& other, bool enter, bool otherMayBeGone);
    void DeliverCollisions();
    void DeliverCollision(Collider& receiver, const Collision& collision);
    bool HitFromBody(const BodyHit& body, RaycastHit& hit) const;
    void SendPointer(GameObject& object, bool down);

    PhysicsSettings settings_;
    PhysicsWorld physics_;
    World* world_ = nullptr;

    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    IndexedList<Collider> active_;        // enabled on active objects
    IndexedList<Rigidbody> rigidbodies_;  // enabled on active objects
    IndexedList<PhysicsStepListener> stepListeners_;
    std::vector<Collider*> pending_;      // enabled or rebuilt since the last full sync
    uint64_t syncedFrame_ = UINT64_MAX;   // the clock's frame count at the last full sync
    uint32_t nextGroup_ = 1;

    // Trigger pairs whose enter was delivered and whose exit was not yet.
    std::vector<Overlap> overlaps_;
    // Keys of colliders rebuilt since the last step: their exit-and-enter is no news.
    std::vector<uint64_t> rebuilt_;

    // scratch, kept for its capacity
    std::vector<CollisionContact> contacts_;
    std::vector<BodyHit> bodyHits_;
    std::vector<Collider*> subtree_;
    ObjectRef pressed_;
};

} // namespace platform
