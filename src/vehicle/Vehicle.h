#pragma once
// A four-wheeled vehicle on ray-cast suspension: a rigid body (the Rigidbody and
// the chassis collider on this object) held up by a spring and damper at every
// VehicleWheel under it, pushed and steered through the tyres' grip.
//
// Every physics step, each wheel casts down from its mount; where it meets the
// ground the spring pushes the body up at the mount, and the tyre's grip acts at
// the contact: sideways it cancels sliding up to what the load allows, along
// the wheel the engine drives (the driven wheels), the brakes hold, and rolling
// resistance slows. The front wheels turn less the faster the vehicle goes; near
// `topSpeed` (or `reverseSpeed` backwards) the engine stops pushing. The
// steering never asks for a tighter turn than the tyres can hold at the speed
// (a little more, so it can slide), so full lock at speed does not spin it. A vehicle
// with one or more wheels off the ground is turned back towards upright, and one
// left on its side or roof for `righting` seconds is set back on its wheels; one
// that falls off the world comes back where it began.
//
// The vehicle's own colliders must sit on a layer of their own (the templates use
// layer 10): the wheels' rays skip that layer and every trigger.
//
// Running into an enemy at `ramSpeed` or more hits it for `ramDamage` through
// its own ApplyDamage (so a kill counts as any other, and a police officer run
// down fails the level as one shot would); allies are spared. One met more
// slowly is shoved over the same way if the vehicle keeps pushing into it. A patrolling
// walker the vehicle runs into stands still (isCollideWithPoliceCar) until the
// vehicle is clear of it again.
//
// Input comes through SetInput (VehicleControls while someone drives); with no
// one driving, the parking brake holds it.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/physics/physics_system.h"

namespace platform {
template <class T> class TypeBuilder;
class Collider;
class GameObject;
class Rigidbody;
}

namespace game {

class VehicleWheel;

class Vehicle : public platform::Component, public platform::PhysicsStepListener {
public:
    // ---- designer fields ----
    float motorForce = 9000.0f;       // newtons at the driven wheels, pulling away
    float brakeForce = 12000.0f;      // newtons over all wheels
    float topSpeed = 22.0f;           // units per second forwards
    float reverseSpeed = 7.0f;        // units per second backwards
    float maxSteer = 34.0f;           // degrees the front wheels turn at a standstill
    float steerAtTopSpeed = 0.3f;     // share of maxSteer left at top speed
    float steerSpeed = 160.0f;        // degrees per second the front wheels turn
    float suspensionTravel = 0.35f;   // units the wheel moves on its spring
    float springFrequency = 1.8f;     // hertz the loaded body bounces at
    float springDamping = 0.5f;       // share of critical damping
    float grip = 1.2f;                // tyre friction: the largest force over the load
    float rollingResistance = 0.015f; // share of the load that rolling costs
    float gripHeight = 0.6f;          // where tyre forces act: 0 at the ground, 1 at the centre of mass (less roll)
    float uprightTorque = 8.0f;       // turning back towards upright with a wheel off the ground, per kilogram
    float righting = 2.5f;            // seconds on its side before it is set back on its wheels
    float ramSpeed = 3.0f;            // units per second of impact from which an enemy is run down
    float ramDamage = 100.0f;         // what running into an enemy does
    float resetBelow = -25.0f;        // a vehicle that falls off the world under this height comes back where it began

    // ---- input ----
    float throttle = 0;               // -1..1: forwards; against the motion it brakes, then reverses
    float steering = 0;               // -1..1: + to the right
    bool handbrake = false;           // locks the rear wheels (and parks it)

    // ---- working state ----
    float speed = 0;                  // along its forward axis, units per second (negative backwards)
    int groundedWheels = 0;           // wheels on the ground in the last step
    float tippedFor = 0;              // seconds it has lain on its side or roof

    static void Describe(platform::TypeBuilder<Vehicle>& t);

    void SetInput(float throttleIn, float steeringIn, bool handbrakeIn);
    /// The wheels found under this object (after the first physics step or Start).
    size_t WheelCount() const { return wheels_.size(); }
    bool Upright() const;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnCollisionEnter(const platform::Collision& collision) override;
    void BeforePhysicsStep(float step) override;

private:
    struct Wheel {
        platform::ComponentRef<VehicleWheel> wheel;
        platform::ObjectRef tyre;      // first child: the part that spins
        platform::Quat tyreRest;       // its placed local rotation
        platform::Vec3 mount;          // top of the spring, vehicle space
        float lastCompression = 0;
    };

    bool Gather();
    void StepWheel(Wheel& w, platform::Rigidbody& body, float step, float massShare, int drivenCount,
                   platform::Vec3 centreOfMass);
    void SetBackOnWheels(platform::Rigidbody& body);

    void ReleaseWalkers();
    static platform::GameObject* EnemyOf(platform::GameObject* o);
    bool RunDown(platform::GameObject& enemy);
    void ShoveTouched();

    std::vector<Wheel> wheels_;
    std::array<platform::ObjectRef, 4> heldWalkers_;    // patrols stopped by running into them
    std::array<platform::ObjectRef, 4> touchedEnemies_; // enemies met too slowly to run down
    std::vector<platform::Collider*> scratchColliders_; // kept for its capacity
    platform::ComponentRef<platform::Rigidbody> body_;
    bool gathered_ = false;
    float steerAngle_ = 0;             // degrees, the front wheels' present turn
    float wheelbase_ = 2.5f;           // units from the rearmost wheel to the foremost
    enum class Move : uint8_t { None, Right, Home };
    Move move_ = Move::None;           // set back on its wheels or brought home before the next step
    platform::Vec3 home_;              // where it began
    platform::Quat homeRotation_;
};

} // namespace game
