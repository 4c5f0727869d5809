#pragma once
// Rigid bodies, trigger volumes, contacts and ray casts for one scene.
//
// The world knows nothing of scene objects: every body carries its owner's user
// key, which comes back in events and hits, and the scene glue maps it to an
// object. Bodies are named by generation-checked ids; a call on a destroyed
// body's id is a no-op that returns a neutral value, never a dangling access.
//
// The caller owns the clock: Step(dt) advances exactly one fixed step, after
// which the step's trigger and collision events can be read. Events are copied
// out of the simulation when the step ends, so destroying bodies while walking
// them is safe.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace platform {

/// Names a body of one PhysicsWorld. Generation 0 never names a body, so a
/// default-constructed id is null.
struct BodyId {
    uint32_t index = 0;
    uint32_t generation = 0;

    constexpr bool IsNull() const { return generation == 0; }
    constexpr bool operator==(const BodyId&) const = default;
};

inline constexpr int kLayerCount = 32;
inline constexpr int kIgnoreRaycastLayer = 2;     // skipped by casts unless a mask names it
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
inline constexpr uint32_t kDefaultRaycastLayers = kAllLayers & ~(1u << kIgnoreRaycastLayer);
inline constexpr uint32_t kMaxBodyGroup = 1u << 23;

enum class ShapeType : uint8_t { Box, Sphere, Capsule, Mesh };

/// One collision shape in the body's local frame. Sizes are before `scale`; a
/// sphere takes the largest scale component, a capsule's radius the larger of x
/// and z. A capsule shorter than its two caps is a sphere.
struct Shape {
    ShapeType type = ShapeType::Box;
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // box, units
    float radius = 0.5f;                 // sphere and capsule, units
    float height = 2.0f;                 // capsule, end to end along local Y, caps included
    std::span<const Vec3> vertices;      // mesh; copied when the body is created
    std::span<const uint32_t> indices;   // mesh; three per triangle
    Vec3 center;                         // shape centre relative to the body's position, local axes
    Vec3 scale = Vec3::One();            // the carrying object's scale; applies to sizes and centre

    static Shape Box(Vec3 halfExtents) { return {.type = ShapeType::Box, .halfExtents = halfExtents}; }
    static Shape Sphere(float radius) { return {.type = ShapeType::Sphere, .radius = radius}; }
    static Shape Capsule(float radius, float height) {
        return {.type = ShapeType::Capsule, .radius = radius, .height = height};
    }
    static Shape Mesh(std::span<const Vec3> vertices, std::span<const uint32_t> indices) {
        return {.type = ShapeType::Mesh, .vertices = vertices, .indices = indices};
    }
};

enum class MotionType : uint8_t {
    Static,    // never moves by simulation; SetPose moves it
    Kinematic, // moved only by SetPose, pushes dynamic bodies, ignores forces and gravity
    Dynamic,   // simulated
};

/// Rotation axes held still by the solver (world axes).
struct AxisLock {
    bool x = false, y = false, z = false;
    static constexpr AxisLock All() { return {true, true, true}; }
    constexpr bool operator==(const AxisLock&) const = default;
};

struct BodyDesc {
    std::string_view name;               // for log lines; copied
    Shape shape;
    MotionType motion = MotionType::Static;
    float mass = 1.0f;                   // kilograms; dynamic bodies only
    Vec3 position;                       // the owner's position (the shape sits at position + rotation * centre)
    Quat rotation;
    uint64_t userKey = 0;                // returned in events and hits
    int layer = 0;                       // 0..31
    // Bodies sharing a non-zero group never touch or trigger each other: the parts
    // of one rigid body. Below kMaxBodyGroup.
    uint32_t group = 0;
    bool trigger = false;                // reports overlaps, never pushes or is pushed
    bool enabled = true;                 // a disabled body is out of the simulation and of casts
    bool useGravity = true;
    AxisLock freezeRotation;
    float friction = 0.6f;
    float restitution = 0.0f;            // 0 no bounce, 1 full bounce
};

struct WorldSettings {
    Vec3 gravity{0.0f, -9.81f, 0.0f};    // units per second squared
    bool allowSleep = true;              // resting dynamic bodies stop being simulated until touched
    int solverIterations = 10;
};

enum class TriggerPhase : uint8_t { Enter, Exit };

/// A trigger overlap that began or ended. One event per pair; `other` may be a
/// trigger too. An exit is also reported when either side is disabled or destroyed
/// (its id is stale then, its key is still the owner's).
struct TriggerEvent {
    TriggerPhase phase = TriggerPhase::Enter;
    BodyId trigger;
    BodyId other;
    uint64_t triggerKey = 0;
    uint64_t otherKey = 0;
};

struct ContactPoint {
    Vec3 point;              // world position, midway between the two surfaces
    Vec3 normal;             // unit, pointing from body b towards body a
    float separation = 0;    // negative while the surfaces overlap, units
    float impulse = 0;       // impulse the solver applied at this point in the step, N*s
};

/// Two solid bodies that started touching in the last step; read its points
/// with PhysicsWorld::Points.
struct CollisionEvent {
    BodyId a, b;
    uint64_t keyA = 0, keyB = 0;
    uint32_t firstPoint = 0, pointCount = 0;
    Vec3 velocityA, velocityB; // linear velocities as the step began (zero for static bodies)
};

struct RaycastQuery {
    Vec3 origin;
    Vec3 direction = Vec3::Forward();     // need not be unit length
    float maxDistance = std::numeric_limits<float>::infinity();
    uint32_t layerMask = kDefaultRaycastLayers;
    // Triggers are hit by default, so a tap finds an in-world button whether or not
    // its volume is a trigger. Line-of-sight probes pass false.
    bool hitTriggers = true;
};
// A ray that starts inside a box, sphere or capsule does not hit that shape.

struct BodyHit {
    BodyId body;
    uint64_t userKey = 0;
    Vec3 point;
    Vec3 normal;             // unit, surface normal at the hit
    float distance = 0;      // from the origin, units
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(const WorldSettings& settings = {});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // --- bodies ---

    /// Creates a body. Bad input (a size that is zero, negative or not finite, a
    /// non-finite pose, a dynamic body without positive mass or with a mesh, a
    /// layer outside 0..31) logs one line naming the body and returns a null id.
    BodyId CreateBody(const BodyDesc& desc);
    /// Removes a body; its trigger overlaps end with exit events in the next step.
    void DestroyBody(BodyId id);
    bool IsValid(BodyId id) const;
    size_t BodyCount() const;

    /// A disabled body leaves the simulation and the casts; its trigger overlaps end.
    void SetEnabled(BodyId id, bool enabled);
    bool IsEnabled(BodyId id) const;

    /// Moves a body to the owner's pose. Cheap enough for every frame; an unchanged
    /// pose costs a comparison. A dynamic body is teleported and keeps its velocity.
    void SetPose(BodyId id, Vec3 position, Quat rotation);
    Vec3 GetPosition(BodyId id) const;
    Quat GetRotation(BodyId id) const;

    uint64_t UserKey(BodyId id) const;
    /// The debug name given at creation; empty for a stale id.
    std::string_view Name(BodyId id) const;
    MotionType GetMotionType(BodyId id) const;
    bool IsTrigger(BodyId id) const;
    /// Moves a body to another layer; re-files it, so not a per-frame call.
    void SetLayer(BodyId id, int layer);
    int GetLayer(BodyId id) const;

    // --- rigid bodies ---
    // Forces and velocities act on dynamic bodies only; the gravity flag and frozen
    // axes of a kinematic body are kept for when it turns dynamic.

    /// Linear velocity, units per second. Kinematic bodies report the speed of their
    /// last SetPose moves and ignore a set; static bodies report zero.
    void SetVelocity(BodyId id, Vec3 velocity);
    Vec3 GetVelocity(BodyId id) const;
    /// Angular velocity about the world axes, radians per second.
    void SetAngularVelocity(BodyId id, Vec3 radiansPerSecond);
    Vec3 GetAngularVelocity(BodyId id) const;
    void SetGravityEnabled(BodyId id, bool enabled);
    /// A force in newtons acting through the centre over the next step only.
    void AddForce(BodyId id, Vec3 force);
    /// An instant change of momentum (N*s): velocity changes by impulse / mass now.
    void AddImpulse(BodyId id, Vec3 impulse);
    /// A force in newtons at a world point over the next step: it pushes and turns
    /// the body about its centre of mass (a wheel's grip, a spring at its mount).
    void AddForceAtPosition(BodyId id, Vec3 force, Vec3 worldPoint);
    /// A torque in newton-metres about the world axes over the next step.
    void AddTorque(BodyId id, Vec3 torque);
    /// The velocity of the body's material at a world point: linear plus the spin's
    /// share (units per second). Zero for static bodies.
    Vec3 GetPointVelocity(BodyId id, Vec3 worldPoint) const;
    void SetFreezeRotation(BodyId id, AxisLock axes);
    /// Switches a dynamic body to kinematic and back; a kinematic body stays where
    /// it is until SetPose moves it. Static bodies are refused with a log line.
    void SetKinematic(BodyId id, bool kinematic);

    // --- layers ---

    /// Whether bodies on layers a and b touch and trigger each other (both ways).
    /// Everything collides by default. Re-files every body: a set-up call, not per frame.
    void SetLayersCollide(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;

    // --- simulation ---

    void SetGravity(Vec3 gravity);
    Vec3 Gravity() const;
    /// Advances one step of dt seconds and fills the event lists below.
    void Step(float dt);

    /// Trigger enters and exits of the last step, in a stable order. Valid until
    /// the next Step.
    std::span<const TriggerEvent> TriggerEvents() const;
    /// Pairs of solid bodies that started touching in the last step, with every
    /// contact point. Valid until the next Step.
    std::span<const CollisionEvent> CollisionEvents() const;
    std::span<const ContactPoint> Points(const CollisionEvent& event) const;
    /// Dynamic bodies the last step simulated (the awake ones), in no particular order:
    /// the only ones whose pose can have changed. Valid until the next Step.
    std::span<const BodyId> MovedBodies() const;

    // --- casts (enabled bodies only) ---

    /// The nearest body along the ray, if any.
    std::optional<BodyHit> Raycast(const RaycastQuery& query) const;
    /// The nearest body on the segment from `from` to `to`.
    std::optional<BodyHit> Linecast(Vec3 from, Vec3 to, uint32_t layerMask = kDefaultRaycastLayers,
                                       bool hitTriggers = true) const;
    /// Every body along the ray, nearest first, one hit per body, into `hits`
    /// (cleared first; its capacity is reused). Returns the count.
    size_t RaycastAll(const RaycastQuery& query, std::vector<BodyHit>& hits) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// Heap blocks the physics library has taken since the first world was made (small
/// blocks it gave back are kept and reused, and not counted again): the debug
/// overlay's allocation counter, and the check that a running scene takes none.
uint64_t PhysicsAllocationCount();

} // namespace platform
