#include "vehicle/Vehicle.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/reflect/type_registry.h"
#include "player/CharacterMove.h"
#include "player/EnemyMembers.h"
#include "player/charterscript2.h"
#include "state/GameServices.h"
#include "vehicle/VehicleWheel.h"

namespace game {

using namespace platform;

namespace {
constexpr float kTippedUp = 0.35f;      // cosine of the tilt past which it lies on its side
constexpr float kStill = 1.0f;          // units per second under which a tipped vehicle is righted
constexpr float kRolling = 0.5f;
constexpr float kClear = 5.0f;
constexpr float kGravity = 9.81f;
constexpr float kShoveReach = 4.0f;     // units from the vehicle's centre within which a touched enemy is shoved
constexpr float kSlideMargin = 1.3f;    // how far past the tyres' hold the steering may go          // units from the vehicle at which a stopped walker goes on        // units per second over which the brakes, not the engine, answer "back"
} // namespace

void Vehicle::Describe(TypeBuilder<Vehicle>& t) {
    t.Field("motorForce", &Vehicle::motorForce)
        .Field("brakeForce", &Vehicle::brakeForce)
        .Field("topSpeed", &Vehicle::topSpeed)
        .Field("reverseSpeed", &Vehicle::reverseSpeed)
        .Field("maxSteer", &Vehicle::maxSteer)
        .Field("steerAtTopSpeed", &Vehicle::steerAtTopSpeed)
        .Field("steerSpeed", &Vehicle::steerSpeed)
        .Field("suspensionTravel", &Vehicle::suspensionTravel)
        .Field("springFrequency", &Vehicle::springFrequency)
        .Field("springDamping", &Vehicle::springDamping)
        .Field("grip", &Vehicle::grip)
        .Field("rollingResistance", &Vehicle::rollingResistance)
        .Field("gripHeight", &Vehicle::gripHeight)
        .Field("uprightTorque", &Vehicle::uprightTorque)
        .Field("righting", &Vehicle::righting)
        .Field("ramSpeed", &Vehicle::ramSpeed)
        .Field("ramDamage", &Vehicle::ramDamage)
        .Field("resetBelow", &Vehicle::resetBelow)
        .Field("throttle", &Vehicle::throttle)
        .Field("steering", &Vehicle::steering)
        .Field("handbrake", &Vehicle::handbrake)
        .Field("speed", &Vehicle::speed)
        .Field("groundedWheels", &Vehicle::groundedWheels)
        .Field("tippedFor", &Vehicle::tippedFor);
}

void Vehicle::SetInput(float throttleIn, float steeringIn, bool handbrakeIn) {
    throttle = std::isfinite(throttleIn) ? Clamp(throttleIn, -1.0f, 1.0f) : 0.0f;
    steering = std::isfinite(steeringIn) ? Clamp(steeringIn, -1.0f, 1.0f) : 0.0f;
    handbrake = handbrakeIn;
}

bool Vehicle::Upright() const { return Dot(GetTransform().Up(), Vec3::Up()) > kTippedUp; }

void Vehicle::OnEnable() {
    if (PhysicsSystem* physics = PhysicsSystem::Of(GetWorld())) physics->AddStepListener(*this);
}

void Vehicle::OnDisable() {
    if (PhysicsSystem* physics = PhysicsSystem::Of(GetWorld())) physics->RemoveStepListener(*this);
}

void Vehicle::Start() { Gather(); }

// The wheels and the body, once: a copy of a template keeps its template's lists
// until it gathers its own.
bool Vehicle::Gather() {
    if (gathered_) return !wheels_.empty() && body_;
    gathered_ = true;
    wheels_.clear();
    body_ = Object().GetComponent<Rigidbody>();
    if (!body_) {
        SetUpFault(*this, "Rigidbody", "the vehicle has no Rigidbody on its own object; it does not drive");
        return false;
    }
    const Transform& me = GetTransform();
    home_ = me.Position();
    homeRotation_ = me.Rotation();
    const float omega = 2.0f * kPi * std::max(springFrequency, 0.1f);
    // The spring's sag under the vehicle's weight, so a wheel rests where it was placed.
    const float sag = std::min(kGravity / (omega * omega), suspensionTravel * 0.8f);
    std::vector<VehicleWheel*> found;
    Object().GetComponentsInChildren<VehicleWheel>(found, true);
    for (VehicleWheel* vw : found) {
        Wheel w;
        w.wheel = vw;
        const Transform& wt = vw->GetTransform();
        if (Transform* tyre = wt.GetChild(0)) {
            w.tyre = &tyre->Owner();
            w.tyreRest = tyre->LocalRotation();
        }
        w.mount = me.InverseTransformPoint(wt.Position()) + Vec3::Up() * (suspensionTravel - sag);
        if (!(vw->radius > 0) || !std::isfinite(vw->radius)) {
            GetWorld().Faults().Report(*vw, "radius", "must be positive; the wheel is left off the vehicle");
            continue;
        }
        wheels_.push_back(w);
    }
    if (wheels_.empty()) SetUpFault(*this, "VehicleWheel", "no VehicleWheel under the vehicle; it does not drive");
    float front = 0, back = 0;
    for (const Wheel& w : wheels_) front = std::max(front, w.mount.z), back = std::min(back, w.mount.z);
    wheelbase_ = std::max(front - back, 0.5f);
    return !wheels_.empty();
}

void Vehicle::BeforePhysicsStep(float step) {
    if (step <= 0 || !Gather()) return;
    Rigidbody* body = body_.Get();
    if (!body || !body->Enabled() || body->isKinematic) return;
    const Transform& me = GetTransform();
    const Vec3 forward = me.Forward();
    speed = Dot(body->Velocity(), forward);

    // Steering: less lock at speed, turned at the wheels' own pace.
    float lock = maxSteer * LerpF(1.0f, steerAtTopSpeed, Clamp01(std::fabs(speed) / std::max(topSpeed, 0.1f)));
    // No more lock than the tyres can hold through the turn (a little over, for a slide): full
    // lock at speed would spin the vehicle round.
    if (const float v2 = speed * speed; v2 > 1.0f)
        lock = std::min(lock, std::atan(wheelbase_ * grip * kGravity * kSlideMargin / v2) * kRad2Deg);
    const float want = steering * lock;
    const float turn = steerSpeed * step;
    steerAngle_ = std::fabs(want - steerAngle_) <= turn ? want : steerAngle_ + (want > steerAngle_ ? turn : -turn);

    Vec3 centreOfMass = me.Position();
    if (const Collider* chassis = body->BodyCollider()) centreOfMass = me.TransformPoint(chassis->center);
    const float massShare = body->mass / static_cast<float>(wheels_.size());
    int driven = 0;
    for (const Wheel& w : wheels_)
        if (const VehicleWheel* vw = w.wheel.Get(); vw && vw->driven) ++driven;

    groundedWheels = 0;
    for (Wheel& w : wheels_) StepWheel(w, *body, step, massShare, driven, centreOfMass);

    // Off the ground or tipping: turn back towards upright.
    const Vec3 up = me.Up();
    if (groundedWheels < static_cast<int>(wheels_.size())) {
        const Vec3 spin = body->AngularVelocity();
        const Vec3 level = Cross(up, Vec3::Up()) * (uprightTorque * body->mass);
        const Vec3 damp = (spin - Vec3::Up() * Dot(spin, Vec3::Up())) * (0.3f * uprightTorque * body->mass);
        body->AddTorque(level - damp);
    }
    if (Dot(up, Vec3::Up()) < kTippedUp && Length(body->Velocity()) < kStill)
        tippedFor += step;
    else
        tippedFor = 0;
    // Moves are made between steps (Update), where the next step takes them in.
    if (tippedFor >= righting) move_ = Move::Right;
    if (me.Position().y < resetBelow) move_ = Move::Home;
}

// An enemy the vehicle met slowly and still pushes into with the throttle held goes
// down; one it has left behind is forgotten.
void Vehicle::ShoveTouched() {
    const Vec3 at = GetTransform().Position();
    const bool pushing = std::fabs(throttle) > 0.5f && std::fabs(speed) < ramSpeed;
    for (ObjectRef& t : touchedEnemies_) {
        GameObject* enemy = t.Get();
        if (!enemy) continue;
        if (LengthSquared(enemy->GetTransform().Position() - at) > kShoveReach * kShoveReach) {
            t = nullptr;
            continue;
        }
        if (pushing && RunDown(*enemy)) t = nullptr;
    }
}

void Vehicle::Update() {
    ShoveTouched();
    if (move_ == Move::None) return;
    Rigidbody* body = body_.Get();
    if (!body) return;
    if (move_ == Move::Right) SetBackOnWheels(*body);
    if (move_ == Move::Home) {
        GetTransform().SetPositionAndRotation(home_ + Vec3::Up() * 0.5f, homeRotation_);
        body->SetVelocity({});
        body->SetAngularVelocity({});
        tippedFor = 0;
    }
    move_ = Move::None;
}

void Vehicle::StepWheel(Wheel& w, Rigidbody& body, float step, float massShare, int drivenCount, Vec3 centreOfMass) {
    VehicleWheel* vw = w.wheel.Get();
    if (!vw) return;
    const Transform& me = GetTransform();
    const Vec3 up = me.Up();
    const Vec3 mount = me.TransformPoint(w.mount);
    const float reach = suspensionTravel + vw->radius;
    vw->steerAngle = vw->steers ? steerAngle_ : 0.0f;

    RaycastHit hit;
    const uint32_t mask = LayerMask::kEverything & ~LayerMask::Bit(Object().Layer());
    const bool onGround = Raycast(GetWorld(), {.origin = mount, .direction = up * -1.0f, .maxDistance = reach,
                                               .layerMask = mask, .hitTriggers = false},
                                  hit);
    vw->grounded = onGround;
    if (!onGround) {
        w.lastCompression = vw->compression = 0;
        // A wheel in the air winds down (or spins up under the engine).
        const float freeSpin = vw->driven ? throttle * topSpeed / vw->radius : 0.0f;
        vw->spinSpeed = LerpF(vw->spinSpeed, freeSpin, Clamp01(step * 2.0f));
        vw->spin = std::fmod(vw->spin + vw->spinSpeed * step * kRad2Deg + 360.0f, 360.0f);
        return;
    }
    ++groundedWheels;

    // The spring and damper, at the mount.
    const float compression = Clamp(reach - hit.distance, 0.0f, suspensionTravel);
    const float omega = 2.0f * kPi * std::max(springFrequency, 0.1f);
    const float stiffness = massShare * omega * omega;
    const float damper = 2.0f * springDamping * std::sqrt(stiffness * massShare);
    const float closing = (compression - w.lastCompression) / step;
    float load = stiffness * compression + damper * closing;
    // At the end of its travel the spring is solid: what is left of the fall stops here.
    if (compression >= suspensionTravel) load = std::max(load, massShare * std::max(0.0f, -Dot(body.Velocity(), up)) / step);
    load = std::max(load, 0.0f);
    w.lastCompression = vw->compression = compression;
    body.AddForceAtPosition(up * load, mount);

    // The tyre, in the ground's plane.
    const Vec3 n = hit.normal;
    Vec3 heading = me.Forward();
    if (vw->steers) heading = Quat::AngleAxis(steerAngle_, up) * heading;
    heading = heading - n * Dot(heading, n);
    if (LengthSquared(heading) < 1e-8f) return;
    heading = Normalize(heading);
    const Vec3 side = Cross(n, heading);
    const Vec3 contact = hit.point;
    const Vec3 v = body.GetPointVelocity(contact);
    const float along = Dot(v, heading);
    const float across = Dot(v, side);
    const float stopAlong = massShare * std::fabs(along) / step; // what stops the rolling in this step

    const bool rear = !vw->steers;
    float sideways = -across * massShare / step;
    float lengthways = 0;
    const bool locked = handbrake && rear;
    if (locked) {
        sideways *= 0.35f; // a locked wheel slides
        lengthways = -std::copysign(std::min(brakeForce / float(wheels_.size()) * 1.5f, stopAlong), along);
    } else if (throttle > 0 && along < -kRolling) {
        lengthways = std::min(throttle * brakeForce / float(wheels_.size()), stopAlong);
    } else if (throttle < 0 && along > kRolling) {
        lengthways = -std::min(-throttle * brakeForce / float(wheels_.size()), stopAlong);
    } else if (throttle != 0 && vw->driven && drivenCount > 0) {
        // The engine, fading out as the speed limit of the way it goes comes near.
        const float limit = throttle > 0 ? topSpeed : reverseSpeed;
        const float ahead = throttle > 0 ? along : -along;
        const float fade = Clamp01((limit - ahead) / std::max(limit * 0.15f, 0.1f));
        lengthways = throttle * (throttle > 0 ? motorForce : motorForce * 0.6f) / float(drivenCount) * fade;
    }
    if (throttle == 0 && !locked) lengthways -= std::copysign(std::min(rollingResistance * load, stopAlong), along);
    if (throttle == 0 && handbrake) lengthways = -std::copysign(std::min(brakeForce / float(wheels_.size()), stopAlong), along);

    // No more grip than the load gives.
    const float most = grip * load;
    Vec3 push = side * sideways + heading * lengthways;
    const float size = Length(push);
    if (size > most && size > 0) push = push * (most / size);
    const Vec3 at = contact + up * (Dot(centreOfMass - contact, up) * Clamp01(gripHeight));
    body.AddForceAtPosition(push, at);

    vw->spinSpeed = locked ? 0.0f : along / vw->radius;
    vw->spin = std::fmod(vw->spin + vw->spinSpeed * step * kRad2Deg + 360.0f, 360.0f);
}

// Lifted a little and set level, facing the way it faced.
void Vehicle::SetBackOnWheels(Rigidbody& body) {
    Transform& me = GetTransform();
    Vec3 f = me.Forward();
    f.y = 0;
    if (LengthSquared(f) < 1e-6f) f = me.Up() * -1.0f, f.y = 0;
    if (LengthSquared(f) < 1e-6f) f = Vec3::Forward();
    me.SetPositionAndRotation(me.Position() + Vec3::Up() * 1.0f, Quat::LookRotation(Normalize(f)));
    body.SetVelocity({});
    body.SetAngularVelocity({});
    tippedFor = 0;
}

namespace {
WaypointPatrol* PatrolOf(GameObject& o) {
    if (WaypointPatrol* p = o.GetComponent<CharacterMove>()) return p;
    return o.GetComponent<charterscript2>();
}
} // namespace

// The enemy a collider belongs to: the first object up from it tagged "Enemy" with an
// attacker on it (a zombie's head bone carries a collider of its own).
GameObject* Vehicle::EnemyOf(GameObject* o) {
    for (; o; o = o->GetTransform().Parent() ? &o->GetTransform().Parent()->Owner() : nullptr)
        if (o->CompareTag("Enemy"))
            if (Component* shooter = enemy_members::ShooterOf(*o)) return enemy_members::IsPlayerHelper(*shooter) ? nullptr : o;
    return nullptr;
}

// Hit for ramDamage; one that dies of it no longer stands in the way.
bool Vehicle::RunDown(GameObject& enemy) {
    Component* shooter = enemy_members::ShooterOf(enemy);
    if (!shooter || enemy.DestroyPending()) return false;
    enemy_members::ApplyDamage(*shooter, ramDamage);
    if (enemy_members::ShooterLives(*shooter) >= 1) return false;
    std::vector<Collider*>& solid = scratchColliders_;
    enemy.GetComponentsInChildren<Collider>(solid);
    for (Collider* c : solid)
        if (!c->isTrigger) c->SetEnabled(false);
    solid.clear();
    return true;
}

void Vehicle::OnCollisionEnter(const Collision& collision) {
    GameObject* other = collision.object.Get();
    if (!other) return;
    if (GameObject* enemy = EnemyOf(other)) {
        if (Length(collision.relativeVelocity) >= ramSpeed) {
            // Knocked down at speed: the vehicle ploughs on.
            if (RunDown(*enemy))
                if (Rigidbody* body = body_.Get()) {
                    body->SetVelocity(collision.relativeVelocity * -0.85f);
                    body->SetAngularVelocity(body->AngularVelocity() * 0.3f);
                }
        } else {
            // Met slowly: it is shoved over if the vehicle keeps pushing into it (Update).
            for (ObjectRef& t : touchedEnemies_)
                if (!t || t.Get() == enemy) {
                    t = enemy;
                    break;
                }
        }
    }
    if (WaypointPatrol* patrol = PatrolOf(*other)) {
        for (ObjectRef& held : heldWalkers_)
            if (!held || held.Get() == other) {
                held = other;
                patrol->isCollideWithPoliceCar = true;
                break;
            }
    }
}

// A stopped walker goes on once the vehicle is clear of it.
void Vehicle::ReleaseWalkers() {
    const Vec3 at = GetTransform().Position();
    for (ObjectRef& held : heldWalkers_) {
        GameObject* o = held.Get();
        if (!o) {
            held = nullptr;
            continue;
        }
        if (LengthSquared(o->GetTransform().Position() - at) < kClear * kClear) continue;
        if (WaypointPatrol* patrol = PatrolOf(*o)) patrol->isCollideWithPoliceCar = false;
        held = nullptr;
    }
}

// The wheels where the springs hold them, turned and spun.
void Vehicle::LateUpdate() {
    ReleaseWalkers();
    if (!gathered_ || wheels_.empty()) return;
    const Transform& me = GetTransform();
    const Quat rot = me.Rotation();
    for (const Wheel& w : wheels_) {
        VehicleWheel* vw = w.wheel.Get();
        if (!vw) continue;
        Transform& wt = vw->GetTransform();
        const float hang = suspensionTravel - vw->compression;
        const Vec3 centre = me.TransformPoint(w.mount - Vec3::Up() * hang);
        wt.SetPositionAndRotation(centre, rot * Quat::AngleAxis(vw->steerAngle, Vec3::Up()));
        if (GameObject* tyre = w.tyre.Get())
            tyre->GetTransform().SetLocalRotation(Quat::AngleAxis(vw->spin, Vec3::Right()) * w.tyreRest);
    }
}

VELMORA_REGISTER_COMPONENT(Vehicle)

} // namespace game
