/*
 * Forwards velocity, force and torque calls to the simulation once the component has a body there,
 * and until then keeps velocities, forces and impulses in link_. These calls look the body up
 * afresh through link_.system, so having no system and having no built body end in the same
 * null-id branch. MovePosition and MoveRotation write the transform instead and leave the
 * simulation alone. OnEnable hands the component to the physics system and OnDisable takes it out
 * again.
 */
#include "platform/physics/rigidbody.h"

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/physics_system.h"
#include "platform/reflect/type_registry.h"

namespace platform {

void Rigidbody::Describe(TypeBuilder<Rigidbody>& t) {
    t.Field("mass", &Rigidbody::mass)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("freezeRotation", &Rigidbody::freezeRotation)
        .Field("freezeRotationX", &Rigidbody::freezeRotationX)
        .Field("freezeRotationY", &Rigidbody::freezeRotationY)
        .Field("freezeRotationZ", &Rigidbody::freezeRotationZ);
}
VELMORA_REGISTER_COMPONENT(Rigidbody)

AxisLock Rigidbody::FrozenAxes() const {
    // freezeRotation wins over the axis flags: with it set all three axes lock, while
    // freezeRotationY alone gives {false, true, false}.
    return {freezeRotation || freezeRotationX, freezeRotation || freezeRotationY, freezeRotation || freezeRotationZ};
}

Vec3 Rigidbody::Velocity() const {
    const BodyId body = link_.system ? link_.system->BodyOf(*this) : BodyId{};
    if (!body.IsNull()) return link_.system->Simulation().GetVelocity(body);
    return link_.hasVelocity ? link_.velocity : Vec3{};
}

void Rigidbody::SetVelocity(Vec3 velocity) {
    const BodyId body = link_.system ? link_.system->BodyOf(*this) : BodyId{};
    if (!body.IsNull()) return link_.system->Simulation().SetVelocity(body, velocity);
    if (isKinematic) return;
    // The flag tells a velocity set to zero apart from one never set; the vector alone could not.
    link_.hasVelocity = true;
    link_.velocity = velocity;
}

Vec3 Rigidbody::AngularVelocity() const {
    const BodyId body = link_.system ? link_.system->BodyOf(*this) : BodyId{};
    if (!body.IsNull()) return link_.system->Simulation().GetAngularVelocity(body);
    return link_.hasAngularVelocity ? link_.angularVelocity : Vec3{};
}

void Rigidbody::SetAngularVelocity(Vec3 radiansPerSecond) {
    const BodyId body = link_.system ? link_.system->BodyOf(*this) : BodyId{};
    if (!body.IsNull()) return link_.system->Simulation().SetAngularVelocity(body, radiansPerSecond);
    if (isKinematic) return;
    link_.hasAngularVelocity = true;
    link_.angularVelocity = radiansPerSecond;
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    // Everything becomes a force over the next step or an impulse now.
    const bool overStep = mode == ForceMode::Force || mode == ForceMode::Acceleration;
    // The modes that ignore mass are scaled by it here, because the simulation divides by it
    // again: an Acceleration of 10 on mass 2 goes in as a force of 20.
    const Vec3 amount = mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange ? force * mass : force;
    const BodyId body = link_.system ? link_.system->BodyOf(*this) : BodyId{};
    if (!body.IsNull()) {
        PhysicsWorld& w = link_.system->Simulation();
        if (overStep) w.AddForce(body, amount);
        else w.AddImpulse(body, amount);
        return;
    }
    // Pending amounts add up in link_, so one NaN or infinity let in here would spoil every later
    // sum.
    if (isKinematic || !IsFinite(amount)) return;
    (overStep ? link_.force : link_.impulse) += amount;
}

// Without a body the force is dropped: link_ has no place for a point of application, nor for a
// torque.
void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 worldPoint) {
    const BodyId body = link_.system ? link_.system->BodyOf(*this) : BodyId{};
    if (!body.IsNull()) link_.system->Simulation().AddForceAtPosition(body, force, worldPoint);
}

void Rigidbody::AddTorque(Vec3 torque) {
    const BodyId body = link_.system ? link_.system->BodyOf(*this) : BodyId{};
    if (!body.IsNull()) link_.system->Simulation().AddTorque(body, torque);
}

Vec3 Rigidbody::GetPointVelocity(Vec3 worldPoint) const {
    const BodyId body = link_.system ? link_.system->BodyOf(*this) : BodyId{};
    // With no body to turn, the answer is the pending linear velocity, the same for any point.
    if (body.IsNull()) return Velocity();
    return link_.system->Simulation().GetPointVelocity(body, worldPoint);
}

void Rigidbody::MovePosition(Vec3 position) { GetTransform().SetPosition(position); }

void Rigidbody::MoveRotation(Quat rotation) { GetTransform().SetRotation(rotation); }

Collider* Rigidbody::BodyCollider() const { return link_.driven; }

void Rigidbody::OnEnable() {
    // A world without a physics system leaves the component unlinked, which the other methods
    // accept.
    if (PhysicsSystem* physics = PhysicsSystem::Of(GetWorld())) physics->Add(*this);
}

void Rigidbody::OnDisable() {
    if (link_.system) link_.system->Remove(*this);
}

} // namespace platform
