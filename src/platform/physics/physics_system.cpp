/*
 * Mirrors a world's colliders and rigid bodies into a physics simulation and carries the results
 * back. Registration only queues colliders; Sync builds, rebuilds or updates their bodies from the
 * scene, and each fixed step then simulates, writes poses back to transforms and delivers trigger
 * and collision hooks. Casts run the same sync first, in full once a frame and afterwards just for
 * newly queued colliders. Slot keys with a generation tie bodies and events to colliders, so a key
 * that outlives its collider resolves to nothing. The link stored in each collider and rigid body
 * remembers what the simulation was last told, and differences from it drive the updates.
 */
#include "platform/physics/physics_system.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/game_object.h"
#include "platform/core/invariant.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_system.h"

namespace platform {
namespace {

// A side of an event is gone once it or its object was handed to World::Destroy
// (an earlier handler may have done so): nothing more is delivered for it.
bool Gone(const Collider& c) {
    const GameObject& o = c.Object();
    return c.DestroyRequested() || !o.alive || o.DestroyPending();
}

// Inactive objects and objects on their way out receive no hooks.
bool Receives(const GameObject& o) { return o.alive && !o.DestroyPending() && o.ActiveInHierarchy(); }

bool SameShape(const Shape& a, const Shape& b) {
    // Exact comparison is enough, because the question is whether the inputs changed since the
    // last build, not whether two shapes are nearly alike. Fields that the shape type does not use
    // are left out, so they cannot cause a rebuild.
    if (a.type != b.type || !(a.center == b.center) || !(a.scale == b.scale)) return false;
    switch (a.type) {
    case ShapeType::Box: return a.halfExtents == b.halfExtents;
    case ShapeType::Sphere: return a.radius == b.radius;
    case ShapeType::Capsule: return a.radius == b.radius && a.height == b.height;
    case ShapeType::Mesh:
        // Meshes are compared by storage and size, not by content, which keeps the check cheap for
        // large ones. Edits in place slip through here; SyncCollider compares ShapeRevision as
        // well to catch them.
        return a.vertices.data() == b.vertices.data() && a.vertices.size() == b.vertices.size() &&
               a.indices.data() == b.indices.data() && a.indices.size() == b.indices.size();
    }
    return false;
}

bool UsableRotation(Quat q) {
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) return false;
    // The squared length must exceed 1e-12, that is, a length above about 1e-6. The quaternion
    // need not be normalized: (0, 0, 0, 2) gives 4 and passes, while all zeros fails.
    return q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w > 1e-12f;
}

// Negative axes pass, so a mirrored scale such as (-1, 1, 1) is usable; a zero on one axis is
// enough to fail.
bool UsableScale(Vec3 s) {
    return std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z) && s.x != 0 && s.y != 0 && s.z != 0;
}

// A zero axis that comes from a parent, on an object whose own scale is sound: a
// panel scaled down to nothing while it is hidden, say. Its colliders sit out
// until the parent grows again; that is not a fault of the collider.
bool CollapsedByParent(const Transform& t, Vec3 lossy) {
    // With an own scale of (1, 1, 1) and a grandparent at (0, 0, 0) the walk finds the zero and
    // returns true. A zero on the object itself returns false, and so does a non-finite scale
    // anywhere above, so Build reports those as faults.
    if (!std::isfinite(lossy.x) || !std::isfinite(lossy.y) || !std::isfinite(lossy.z)) return false;
    if (!UsableScale(t.LocalScale())) return false;
    bool zeroAbove = false;
    for (const Transform* p = t.Parent(); p; p = p->Parent()) {
        const Vec3 s = p->LocalScale();
        if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.z)) return false;
        zeroAbove = zeroAbove || s.x == 0 || s.y == 0 || s.z == 0;
    }
    return zeroAbove;
}

// The order of the keys is ignored, because a rebuild after a change of isTrigger may swap which
// side is named as the trigger.
bool SamePair(const TriggerEvent& e, uint64_t k0, uint64_t k1) {
    return (e.triggerKey == k0 && e.otherKey == k1) || (e.triggerKey == k1 && e.otherKey == k0);
}

} // namespace

PhysicsSystem::PhysicsSystem(const PhysicsSettings& settings) : settings_(settings), physics_(settings.world) {}

PhysicsSystem::~PhysicsSystem() {
    // The colliders and rigid bodies hold pointers back to this system, so they have to be
    // unlinked before it goes.
    if (world_) Uninstall(*world_);
}

PhysicsSystem* PhysicsSystem::Of(const World& world) { return world.Service<PhysicsSystem>(); }

void PhysicsSystem::Install(World& world) {
    if (world_) {
        VELMORA_INVARIANT(false, "physics: the physics system is already installed in a world; second install ignored");
        return;
    }
    world_ = &world;
    world.AddSystem(*this);
    world.SetService<PhysicsSystem>(this);
    // Picks up components that were there before the system was. Adding builds no bodies yet, so
    // it does not matter whether a collider or its rigid body turns up first.
    world.ForEachLiveComponent([this](Component& c) {
        if (c.DestroyRequested()) return;
        if (auto* collider = dynamic_cast<Collider*>(&c)) Add(*collider);
        else if (auto* body = dynamic_cast<Rigidbody*>(&c)) Add(*body);
    });
}

void PhysicsSystem::Uninstall(World& world) {
    if (world_ != &world) return;
    // Walks the slots rather than the active list, because a disabled collider keeps its slot and
    // its body and has to be released as well.
    for (Slot& s : slots_) {
        if (!s.collider) continue;
        ColliderLink& l = s.collider->link_;
        if (!l.body.IsNull()) physics_.DestroyBody(l.body);
        l.Reset();
    }
    for (Rigidbody* r : rigidbodies_) r->link_.Reset();
    slots_.clear();
    freeSlots_.clear();
    active_.Clear();
    rigidbodies_.Clear();
    stepListeners_.Clear();
    overlaps_.clear();
    rebuilt_.clear();
    pending_.clear();
    pressed_ = nullptr;
    world.RemoveSystem(*this);
    // The service entry is cleared only while it still names this system, so a different one
    // registered since is left in place.
    if (world.Service<PhysicsSystem>() == this) world.SetService<PhysicsSystem>(nullptr);
    world_ = nullptr;
}

void PhysicsSystem::IgnoreLayerCollision(int a, int b, bool ignore) { physics_.SetLayersCollide(a, b, !ignore); }

// ---------------------------------------------------------------------------
// Registration

uint64_t PhysicsSystem::KeyOf(const Collider& c) const {
    // The collider must hold a slot, since a negative slot number would index far outside the
    // table. Slot 5 at generation 2 gives 2 * 2^32 + 5 = 8589934597; the low half is the slot and
    // the high half the generation.
    const auto slot = static_cast<uint32_t>(c.link_.slot);
    return (uint64_t{slots_[slot].generation} << 32) | slot;
}

Collider* PhysicsSystem::ColliderOf(uint64_t key) const {
    const auto slot = static_cast<uint32_t>(key);
    // Forget raises the generation of a slot when it frees it. A key made for generation 2
    // therefore finds 3 and yields null, even if another collider has moved into the slot.
    if (slot >= slots_.size() || slots_[slot].generation != static_cast<uint32_t>(key >> 32)) return nullptr;
    return slots_[slot].collider;
}

void PhysicsSystem::Add(Collider& c) {
    ColliderLink& l = c.link_;
    l.system = this;
    // A slot is taken once and kept while the collider is disabled; only Forget or Uninstall gives
    // it up. Its key thus stays the same across disabling and enabling, which the overlap records
    // depend on.
    if (l.slot < 0) {
        if (!freeSlots_.empty()) {
            l.slot = static_cast<int32_t>(freeSlots_.back());
            freeSlots_.pop_back();
        } else {
            l.slot = static_cast<int32_t>(slots_.size());
            slots_.emplace_back();
        }
        slots_[static_cast<size_t>(l.slot)].collider = &c;
    }
    // A collider that is already listed stops here, so adding it twice neither queues it again nor
    // touches its body.
    if (!active_.Add(c, l.active)) return;
    if (l.state == ColliderLink::State::Built) {
        physics_.SetEnabled(l.body, true);
        l.versionValid = false; // it may have moved while it was off
    }
    Queue(c);
}

void PhysicsSystem::Queue(Collider& c) {
    // The flag keeps a collider from entering the pending list twice. Forget erases a single entry
    // and depends on that.
    if (c.link_.queued) return;
    c.link_.queued = true;
    pending_.push_back(&c);
}

void PhysicsSystem::Remove(Collider& c) {
    ColliderLink& l = c.link_;
    // Disabling keeps the body and the slot, so enabling the collider again needs no new build
    // unless something else has changed.
    if (!active_.Remove(c, l.active)) return;
    // Out of the casts at once; its overlaps end with exits at the next step.
    if (l.state == ColliderLink::State::Built) physics_.SetEnabled(l.body, false);
}

void PhysicsSystem::Forget(Collider& c) {
    ColliderLink& l = c.link_;
    if (l.slot < 0) return;
    Remove(c);
    // Its memory goes at the end of this frame, before the next step could report
    // the exits: the other sides hear of them now, while it can still be read.
    const uint64_t key = KeyOf(c);
    for (size_t i = 0; i < overlaps_.size();) {
        // The last entry is moved into the gap and i stays put, so that entry is looked at next.
        // The record is taken out before the handler runs, and the copy in o stays good
        // afterwards.
        const Overlap o = overlaps_[i];
        if (o.triggerKey != key && o.otherKey != key) {
            ++i;
            continue;
        }
        overlaps_[i] = overlaps_.back();
        overlaps_.pop_back();
        Collider* other = ColliderOf(o.triggerKey == key ? o.otherKey : o.triggerKey);
        if (other && !Gone(*other)) DeliverTrigger(*other, c, false, true);
    }
    // The key was read above and Unbuild still needs the link, so the slot is released and the
    // link reset last.
    Unbuild(c);
    if (l.queued) std::erase(pending_, &c);
    Slot& s = slots_[static_cast<size_t>(l.slot)];
    s.collider = nullptr;
    // On wrap-around the generation skips 0 and goes on from 1.
    if (++s.generation == 0) s.generation = 1;
    freeSlots_.push_back(static_cast<uint32_t>(l.slot));
    l.Reset();
}

void PhysicsSystem::Add(Rigidbody& r) {
    RigidbodyLink& l = r.link_;
    if (!rigidbodies_.Add(r, l.active)) return;
    l.system = this;
    // Group 0 is what Build gives a collider without a rigid body, so numbering starts over at 1
    // when it nears kMaxBodyGroup. A rigid body that already has a group keeps it when it is added
    // again.
    if (l.group == 0) {
        l.group = nextGroup_;
        nextGroup_ = nextGroup_ + 1 < kMaxBodyGroup ? nextGroup_ + 1 : 1;
    }
    Reattach(r);
}

void PhysicsSystem::Remove(Rigidbody& r) {
    RigidbodyLink& l = r.link_;
    if (!rigidbodies_.Remove(r, l.active)) return;
    l.system = nullptr;
    Reattach(r);
}

// Colliders under a rigid body that came or went are rebuilt as what they are now:
// simulated, carried, or static.
void PhysicsSystem::Reattach(Rigidbody& r) {
    subtree_.clear();
    r.Object().GetComponentsInChildren<Collider>(subtree_, true);
    for (Collider* c : subtree_) {
        ColliderLink& l = c->link_;
        // Unbuilt colliders need nothing here: their first build looks up the rigid body anyway.
        // Refused ones do go through, since the change may have removed the reason.
        if (l.system != this || l.state == ColliderLink::State::Unbuilt) continue;
        const bool linked = l.rigidbody.RawComponent() == &r;
        // A collider that r did not move and whose attached rigid body is still the one it was
        // built with keeps its body. What goes on is a collider that r gains or lets go of.
        if (!linked && c->AttachedRigidbody() == l.rigidbody.Get()) continue;
        const uint64_t key = KeyOf(*c);
        Unbuild(*c);
        // The key is noted so that the old body's exit and the new body's enter can cancel in
        // RebuiltPairCancels. A disabled collider is left unbuilt and waits until it is added
        // again.
        rebuilt_.push_back(key);
        if (l.active.Listed()) Queue(*c);
    }
    // Unbuild clears this pointer only if the collider's reference to its rigid body still
    // resolves; whatever is left over is dropped here.
    if (r.link_.driven && r.link_.driven->link_.rigidbody.RawComponent() != &r) r.link_.driven = nullptr;
}

BodyId PhysicsSystem::BodyOf(const Rigidbody& r) const {
    const Collider* c = r.link_.driven;
    // A null id means that the rigid body has no simulated body at present: no collider drives it,
    // or the one that does is not built.
    return c && c->link_.state == ColliderLink::State::Built ? c->link_.body : BodyId{};
}

// ---------------------------------------------------------------------------
// Building bodies

bool PhysicsSystem::Refuse(Collider& c, const char* component, const char* problem) {
    ColliderLink& l = c.link_;
    // The state is set even when the log line is held back. SyncCollider then leaves the collider
    // alone until its pose, shape, layer or rigid body changes.
    l.state = ColliderLink::State::Refused;
    // Told once until a build succeeds again.
    if (c.GetWorld().Faults().First(c, "collider", "refused"))
        LOG_ERROR("%s on '%s': %s; collider left out of the simulation", component, c.Object().Path().c_str(),
                  problem);
    return false;
}

bool PhysicsSystem::CheckPose(const Collider& c, Vec3 p, Quat q, Vec3 s, char* problem, size_t size) const {
    // The first failing test writes the message, so a bad position hides a bad scale. On success
    // the buffer is left as it was.
    if (!IsFinite(p)) {
        std::snprintf(problem, size, "position (%g, %g, %g) of the transform is not finite", p.x, p.y, p.z);
    } else if (!UsableRotation(q)) {
        std::snprintf(problem, size, "rotation (%g, %g, %g, %g) of the transform is not usable", q.x, q.y, q.z, q.w);
    } else if (!UsableScale(s)) {
        std::snprintf(problem, size, "scale (%g, %g, %g) of the transform has a zero or non-finite axis", s.x, s.y,
                      s.z);
    } else if (!IsFinite(c.center)) {
        std::snprintf(problem, size, "center (%g, %g, %g) is not finite", c.center.x, c.center.y, c.center.z);
    } else {
        return true;
    }
    return false;
}

void PhysicsSystem::Build(Collider& c) {
    // The collider must not own a body here, as l.body is overwritten further down. SyncCollider
    // calls this for unbuilt and refused colliders, and Rebuild calls Unbuild first.
    ColliderLink& l = c.link_;
    Transform& t = c.GetTransform();
    const Vec3 position = t.Position();
    const Quat rotation = t.Rotation();
    Shape shape;
    c.DescribeShape(shape);
    shape.center = c.center;
    shape.scale = t.LossyScale();
    // Remember what was tried, so a refused collider is tried again only once it changes.
    l.shape = shape;
    l.revision = c.ShapeRevision();
    l.builtTrigger = c.isTrigger;
    l.layer = c.Object().Layer();
    l.version = t.Version();
    l.versionValid = true;
    // Cleared before the checks, so that the returns below leave no stale rigid body behind; the
    // link is set again only after a body exists. The tried fields keep what a refusal was based
    // on, for SyncCollider to compare.
    l.rigidbody = nullptr;
    l.driven = false;
    Rigidbody* rb = c.AttachedRigidbody();
    l.triedBody = rb;
    l.triedMass = rb ? rb->mass : 0.0f;
    l.triedKinematic = rb && rb->isKinematic;

    const char* type = c.Type().name.c_str();
    char problem[240];
    if (!c.CheckShape(problem, sizeof problem)) {
        Refuse(c, type, problem);
        return;
    }
    if (!CheckPose(c, position, rotation, shape.scale, problem, sizeof problem)) {
        // CheckPose reports just its first finding, so the other inputs are tested again here. The
        // collider stays out without a log line only if the collapsed scale is the sole fault.
        if (IsFinite(position) && UsableRotation(rotation) && IsFinite(c.center) && CollapsedByParent(t, shape.scale))
            l.state = ColliderLink::State::Refused; // out until the parent has a size again; tried on every move
        else
            Refuse(c, type, problem);
        return;
    }
    if (c.NoteShape(problem, sizeof problem) && c.GetWorld().Faults().First(c, "collider", "note"))
        LOG_WARN("%s on '%s': %s", type, c.Object().Path().c_str(), problem);

    MotionType motion = MotionType::Static;
    bool driven = false;
    if (rb) {
        RigidbodyLink& rl = rb->link_;
        // The first collider on the rigid body's own object is its body; the rest ride along.
        driven = &rb->Object() == &c.Object() && (!rl.driven || rl.driven == &c);
        // With a simulated rigid body, the first collider built on its object becomes Dynamic,
        // while a second one there or one on a child becomes Kinematic and follows its transform.
        // Without a rigid body the collider stays Static.
        motion = driven && !rb->isKinematic ? MotionType::Dynamic : MotionType::Kinematic;
        // Written as a negated test so that NaN fails too, since NaN > 0 is false. Colliders that
        // merely ride along do not use the mass and are not refused for it.
        if (driven && !(rb->mass > 0 && std::isfinite(rb->mass))) {
            std::snprintf(problem, sizeof problem, "mass %g must be positive", rb->mass);
            Refuse(c, "Rigidbody", problem);
            return;
        }
        if (motion == MotionType::Dynamic && shape.type == ShapeType::Mesh) {
            Refuse(c, "Rigidbody", "isKinematic is false, and a triangle mesh cannot be simulated; make it kinematic");
            return;
        }
    }

    BodyDesc d;
    d.name = c.Object().Name();
    d.shape = shape;
    d.motion = motion;
    d.mass = driven ? rb->mass : 1.0f;
    d.position = position;
    d.rotation = rotation;
    d.userKey = KeyOf(c);
    d.layer = l.layer;
    d.group = rb ? rb->link_.group : 0;
    d.trigger = c.isTrigger;
    // A disabled collider can get here through a mass change in SyncRigidbody; its new body must
    // then start switched off, or casts would hit it.
    d.enabled = l.active.Listed();
    d.useGravity = driven && rb->useGravity;
    if (driven) d.freezeRotation = rb->FrozenAxes();
    l.body = physics_.CreateBody(d);
    if (l.body.IsNull()) { // the world has said why
        l.state = ColliderLink::State::Refused;
        // The return value is ignored on purpose: the call marks the fault as told, so a later
        // Refuse does not log it again before a build succeeds.
        c.GetWorld().Faults().First(c, "collider", "refused");
        return;
    }
    l.state = ColliderLink::State::Built;
    c.GetWorld().Faults().Forget(c, "collider", "refused");
    l.rigidbody = rb;
    l.motion = motion;
    l.driven = driven;
    if (!driven) return;

    RigidbodyLink& rl = rb->link_;
    rl.driven = &c;
    rb->GetWorld().Faults().Forget(*rb, "collider", "none");
    rl.kinematic = rb->isKinematic;
    rl.gravity = rb->useGravity;
    rl.freeze = d.freezeRotation;
    rl.mass = rb->mass;
    rl.pulled = false;
    // Motion kept in the link goes to the new body and is then cleared, so that another rebuild
    // cannot apply the same impulse twice. A body falling at (0, -3, 0) when its mass changes
    // keeps that velocity: Unbuild stored it, and this hands it on.
    if (rl.hasVelocity) physics_.SetVelocity(l.body, rl.velocity);
    if (rl.hasAngularVelocity) physics_.SetAngularVelocity(l.body, rl.angularVelocity);
    if (!(rl.force == Vec3{})) physics_.AddForce(l.body, rl.force);
    if (!(rl.impulse == Vec3{})) physics_.AddImpulse(l.body, rl.impulse);
    rl.hasVelocity = rl.hasAngularVelocity = false;
    rl.force = rl.impulse = Vec3{};
}

// Takes the body out of the simulation; a simulated body's motion is kept for the
// body that replaces it.
void PhysicsSystem::Unbuild(Collider& c) {
    ColliderLink& l = c.link_;
    if (!l.body.IsNull()) {
        if (Rigidbody* rb = l.rigidbody.Get(); l.driven && rb) {
            RigidbodyLink& rl = rb->link_;
            // The velocities have to be read before DestroyBody makes the id useless. A kinematic
            // body stores nothing, so values already waiting in the link are left alone.
            if (l.motion == MotionType::Dynamic) {
                rl.hasVelocity = rl.hasAngularVelocity = true;
                rl.velocity = physics_.GetVelocity(l.body);
                rl.angularVelocity = physics_.GetAngularVelocity(l.body);
            }
            if (rl.driven == &c) rl.driven = nullptr;
        }
        physics_.DestroyBody(l.body);
    }
    l.body = {};
    l.state = ColliderLink::State::Unbuilt;
    l.rigidbody = nullptr;
    l.driven = false;
}

void PhysicsSystem::Rebuild(Collider& c) {
    const uint64_t key = KeyOf(c);
    Unbuild(c);
    // The slot is unchanged, so the old and new bodies share this key. If Build refuses the
    // collider, an exit finds no matching enter and is delivered as usual.
    rebuilt_.push_back(key);
    Build(c);
}

// ---------------------------------------------------------------------------
// Keeping the simulation in step with the scene

void PhysicsSystem::SyncCollider(Collider& c) {
    ColliderLink& l = c.link_;
    if (l.state == ColliderLink::State::Unbuilt) return Build(c);
    Transform& t = c.GetTransform();
    // The version number stands in for comparing poses. versionValid is lowered when a collider is
    // enabled again, which forces its pose to be sent once even if the number matches.
    const bool moved = !l.versionValid || t.Version() != l.version;

    Shape shape;
    c.DescribeShape(shape);
    shape.center = c.center;
    shape.scale = moved ? t.LossyScale() : l.shape.scale;
    const bool reshaped =
        !SameShape(shape, l.shape) || c.ShapeRevision() != l.revision || c.isTrigger != l.builtTrigger;
    if (l.state == ColliderLink::State::Refused) {
        // Tried again once something it was refused for may have changed.
        const Rigidbody* rb = c.AttachedRigidbody();
        // The mass and kinematic flag are compared with those of the failed attempt. After a
        // refusal over mass 0, setting the mass to 2 is enough to bring on another try.
        const bool bodyChanged = rb != l.triedBody || (rb && (rb->mass != l.triedMass || rb->isKinematic != l.triedKinematic));
        if (moved || reshaped || bodyChanged || c.Object().Layer() != l.layer) Build(c);
        return;
    }
    // Re-parenting may have put it under another rigid body, or none.
    if (reshaped || (moved && !l.driven && c.AttachedRigidbody() != l.rigidbody.Get())) return Rebuild(c);

    const int layer = c.Object().Layer();
    // A layer change goes to the existing body, without a rebuild, so its contacts and motion are
    // not disturbed by a new one.
    if (layer != l.layer) {
        physics_.SetLayer(l.body, layer);
        l.layer = layer;
    }
    if (!moved) return;
    const Vec3 position = t.Position();
    const Quat rotation = t.Rotation();
    if (!IsFinite(position) || !UsableRotation(rotation)) return Rebuild(c); // refused, with its log line
    physics_.SetPose(l.body, position, rotation);
    l.version = t.Version();
    l.versionValid = true;
}

void PhysicsSystem::SyncRigidbody(Rigidbody& r) {
    RigidbodyLink& rl = r.link_;
    Collider* c = rl.driven;
    if (!c) {
        if (!r.Object().GetComponent<Collider>() && r.GetWorld().Faults().First(r, "collider", "none"))
            LOG_WARN("Rigidbody on '%s': no collider on its object; it is not simulated",
                     r.Object().Path().c_str());
        return;
    }
    if (c->link_.state != ColliderLink::State::Built) return;
    // The link holds the values last sent to the body, and only a setting that differs is sent.
    // Mass comes first because it replaces the body, and the id used below has to be that of the
    // new one.
    if (r.mass != rl.mass) {
        Rebuild(*c); // a new mass needs a new body; a bad one is refused there
        // Rebuild may have refused the collider or left it no longer driving this rigid body, and
        // then there is no body to update.
        if (rl.driven != c || c->link_.state != ColliderLink::State::Built) return;
    }
    const BodyId body = c->link_.body;
    if (r.isKinematic != rl.kinematic) {
        physics_.SetKinematic(body, r.isKinematic); // a mesh stays kinematic, and the world says so
        rl.kinematic = r.isKinematic;
        // Read back rather than assumed, since the world may keep another motion type; Unbuild
        // relies on this value when it decides whether to save velocities.
        c->link_.motion = physics_.GetMotionType(body);
        rl.pulled = false;
    }
    if (r.useGravity != rl.gravity) {
        physics_.SetGravityEnabled(body, r.useGravity);
        rl.gravity = r.useGravity;
    }
    const AxisLock freeze = r.FrozenAxes();
    if (!(freeze == rl.freeze)) {
        physics_.SetFreezeRotation(body, freeze);
        rl.freeze = freeze;
    }
}

void PhysicsSystem::Sync() {
    // Nothing here adds to or removes from the lists, so plain index loops hold.
    for (size_t i = 0; i < active_.Size(); ++i) SyncCollider(*active_[i]);
    // Rigid bodies come second because Build fills in rl.driven, which SyncRigidbody reads.
    for (size_t i = 0; i < rigidbodies_.Size(); ++i) SyncRigidbody(*rigidbodies_[i]);
    for (Collider* c : pending_) c->link_.queued = false;
    pending_.clear();
    // Casts later in the same frame see this number and skip the full pass.
    if (world_) syncedFrame_ = world_->GetClock().FrameCount();
}

// Looking at every collider costs a cache miss or two each; a frame's casts share
// one such pass, and afterwards only take in the colliders enabled since.
void PhysicsSystem::SyncForCast() {
    // If the clock shows frame 12 and the last full pass was in frame 11, the first cast runs
    // Sync. Later casts in frame 12 take the short path below.
    if (!world_ || world_->GetClock().FrameCount() != syncedFrame_) return Sync();
    for (size_t i = 0; i < pending_.size(); ++i) {
        Collider& c = *pending_[i];
        c.link_.queued = false;
        // A collider disabled since it was queued is skipped, but its flag is lowered all the
        // same, so that enabling it can queue it again.
        if (c.link_.active.Listed()) SyncCollider(c);
    }
    pending_.clear();
}

// Only bodies the step simulated can have moved: a pile at rest costs nothing here.
void PhysicsSystem::PullPoses() {
    for (const BodyId body : physics_.MovedBodies()) {
        Collider* c = ColliderOf(physics_.UserKey(body));
        // Only the driving collider writes to the scene. For the others the transform is the
        // source, and copying their pose back would reverse that.
        if (!c || !c->link_.driven || !c->link_.active.Listed()) continue;
        Rigidbody* r = c->link_.rigidbody.Get();
        if (!r) continue;
        RigidbodyLink& rl = r->link_;
        const Vec3 position = physics_.GetPosition(body);
        const Quat rotation = physics_.GetRotation(body);
        // An unchanged pose is not written again, so the transform's version does not go up for
        // nothing.
        if (rl.pulled && position == rl.pulledPosition && rotation == rl.pulledRotation) continue;
        Transform& t = c->GetTransform();
        t.SetPositionAndRotation(position, rotation);
        rl.pulledPosition = position;
        rl.pulledRotation = rotation;
        rl.pulled = true;
        // The version is taken after the write. Otherwise the next SyncCollider would see the
        // simulation's own result as a move and send it back as a new pose.
        c->link_.version = t.Version();
        c->link_.versionValid = true;
    }
}

// ---------------------------------------------------------------------------
// The step and its events

void PhysicsSystem::AddStepListener(PhysicsStepListener& listener) {
    stepListeners_.Add(listener, listener.physicsStepSlot);
}

void PhysicsSystem::RemoveStepListener(PhysicsStepListener& listener) {
    stepListeners_.Remove(listener, listener.physicsStepSlot);
}

void PhysicsSystem::FixedStep(World& /*world*/, float step) {
    // The order matters: the scene goes in first, listeners then act on current bodies, and poses
    // are written back before any hook runs, so handlers see transforms from after the step. The
    // rebuilt keys are dropped last because DeliverTriggers still compares events with them.
    Sync();
    // By index: a listener may take itself off (or another add itself) while it acts.
    for (size_t i = 0; i < stepListeners_.Size(); ++i) stepListeners_.Items()[i]->BeforePhysicsStep(step);
    physics_.Step(step);
    PullPoses();
    DeliverTriggers();
    DeliverCollisions();
    rebuilt_.clear();
}

// A rebuilt collider's old body reports an exit and its new one an enter for the
// same pair in the same step; that is no news, so neither is delivered.
bool PhysicsSystem::RebuiltPairCancels(size_t index) const {
    const std::span<const TriggerEvent> events = physics_.TriggerEvents();
    const TriggerEvent& e = events[index];
    // A trigger rebuilt while something stays inside it yields one exit and one enter for the
    // pair. Each finds the other as its partner, both are dropped, and the overlap record stays.
    // If the new shape no longer touches, the exit stands alone and is delivered.
    const bool rebuilt = std::find(rebuilt_.begin(), rebuilt_.end(), e.triggerKey) != rebuilt_.end() ||
                         std::find(rebuilt_.begin(), rebuilt_.end(), e.otherKey) != rebuilt_.end();
    if (!rebuilt) return false;
    const TriggerPhase partner = e.phase == TriggerPhase::Exit ? TriggerPhase::Enter : TriggerPhase::Exit;
    for (const TriggerEvent& f : events)
        if (f.phase == partner && SamePair(f, e.triggerKey, e.otherKey)) return true;
    return false;
}

void PhysicsSystem::DeliverTriggers() {
    const std::span<const TriggerEvent> events = physics_.TriggerEvents();
    for (size_t i = 0; i < events.size(); ++i) {
        const TriggerEvent e = events[i];
        if (!rebuilt_.empty() && RebuiltPairCancels(i)) continue;
        Collider* trigger = ColliderOf(e.triggerKey);
        Collider* other = ColliderOf(e.otherKey);
        // A destroyed side is handled by Forget; one destroyed since keeps its overlap for then.
        if (!trigger || !other || Gone(*trigger) || Gone(*other)) continue;
        if (e.phase == TriggerPhase::Enter) {
            // Recorded before the handlers run. The record means that an enter was sent out, and
            // an exit without one is dropped below.
            overlaps_.push_back({e.triggerKey, e.otherKey});
        } else {
            auto it = std::find_if(overlaps_.begin(), overlaps_.end(), [&e](const Overlap& o) {
                return (o.triggerKey == e.triggerKey && o.otherKey == e.otherKey) ||
                       (o.triggerKey == e.otherKey && o.otherKey == e.triggerKey);
            });
            if (it == overlaps_.end()) continue; // its enter was never delivered
            *it = overlaps_.back();
            overlaps_.pop_back();
        }
        const bool enter = e.phase == TriggerPhase::Enter;
        // The trigger's side hears first. The second call checks both colliders again, so it
        // delivers nothing if the first handler destroyed one of them.
        DeliverTrigger(*trigger, *other, enter, false);
        DeliverTrigger(*other, *trigger, enter, false);
        // An enter cut short by a handler destroying a side gets no exit: part of it
        // was never heard, and the destroyed side is going anyway.
        if (enter && (Gone(*trigger) || Gone(*other))) {
            auto it = std::find_if(overlaps_.begin(), overlaps_.end(), [&e](const Overlap& o) {
                return o.triggerKey == e.triggerKey && o.otherKey == e.otherKey;
            });
            if (it != overlaps_.end()) {
                *it = overlaps_.back();
                overlaps_.pop_back();
            }
        }
    }
}

void PhysicsSystem::DeliverTrigger(Collider& receiver, Collider& other, bool enter, bool otherMayBeGone) {
    // Hooks go to the collider's own object and also to the object of its rigid body when that is
    // a different one, so a parent body hears of hits on its child colliders.
    GameObject* targets[2] = {&receiver.Object(), nullptr};
    if (Rigidbody* rb = receiver.link_.rigidbody.Get(); rb && &rb->Object() != targets[0]) targets[1] = &rb->Object();
    for (GameObject* object : targets) {
        if (!object) continue;
        // The count is fixed up front to leave out components added by handlers, and the current
        // size is checked as well in case the list shrinks.
        const size_t n = object->Components().size();
        // Handlers may add components (they first hear of the next event) or destroy anything.
        for (size_t i = 0; i < n && i < object->Components().size(); ++i) {
            // Checked again before every component, since the previous handler may have destroyed
            // a side. An inactive object merely ends its own turn, and the rigid body's object
            // still gets its calls. Forget passes otherMayBeGone because there the other side is
            // already leaving.
            if (Gone(receiver) || (!otherMayBeGone && Gone(other))) return;
            if (!Receives(*object)) break;
            Component* c = object->Components()[i];
            if (c->DestroyRequested()) continue;
            if (enter) c->OnTriggerEnter(other);
            else c->OnTriggerExit(other);
        }
    }
}

void PhysicsSystem::DeliverCollisions() {
    for (const CollisionEvent& e : physics_.CollisionEvents()) {
        Collider* a = ColliderOf(e.keyA);
        Collider* b = ColliderOf(e.keyB);
        if (!a || !b) continue;
        const std::span<const ContactPoint> points = physics_.Points(e);
        // The world's normals point from b towards a: side a takes them as they are.
        for (int side = 0; side < 2; ++side) {
            Collider& self = side == 0 ? *a : *b;
            Collider& other = side == 0 ? *b : *a;
            // Side a's handlers may have destroyed either collider, in which case side b is not
            // told.
            if (Gone(self) || Gone(other)) break;
            const float sign = side == 0 ? 1.0f : -1.0f;
            contacts_.clear();
            Vec3 impulse;
            for (const ContactPoint& p : points) {
                contacts_.push_back({p.point, p.normal * sign, p.separation, &self, &other});
                // For a normal of (0, 1, 0) and an impulse of 5, side a gets (0, 5, 0) and side b
                // gets (0, -5, 0). The sum over the points is thus the push on the receiver.
                impulse += p.normal * (sign * p.impulse);
            }
            Collision collision;
            collision.collider = &other;
            collision.object = &other.Object();
            collision.rigidbody = other.link_.rigidbody.Get();
            // The other side's velocity as seen by the receiver: if a falls at (0, -4, 0) onto a
            // resting b, a gets (0, 4, 0) and b gets (0, -4, 0).
            collision.relativeVelocity = side == 0 ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
            collision.impulse = impulse;
            collision.contacts = contacts_;
            DeliverCollision(self, collision);
        }
    }
}

void PhysicsSystem::DeliverCollision(Collider& receiver, const Collision& collision) {
    GameObject* targets[2] = {&receiver.Object(), nullptr};
    if (Rigidbody* rb = receiver.link_.rigidbody.Get(); rb && &rb->Object() != targets[0]) targets[1] = &rb->Object();
    for (GameObject* object : targets) {
        if (!object) continue;
        const size_t n = object->Components().size();
        for (size_t i = 0; i < n && i < object->Components().size(); ++i) {
            // The rules match those in DeliverTrigger, except that the other side must always
            // still be there.
            if (Gone(receiver) || Gone(*collision.collider)) return;
            if (!Receives(*object)) break;
            Component* c = object->Components()[i];
            if (!c->DestroyRequested()) c->OnCollisionEnter(collision);
        }
    }
}

// ---------------------------------------------------------------------------
// Casts and the pointer

bool PhysicsSystem::HitFromBody(const BodyHit& body, RaycastHit& hit) const {
    Collider* c = ColliderOf(body.userKey);
    // A key without a collider leaves the hit untouched, which lets Raycast keep the caller's
    // result unchanged on a miss.
    if (!c) return false;
    hit.collider = c;
    hit.object = &c->Object();
    hit.transform = &c->GetTransform();
    hit.rigidbody = c->link_.rigidbody.Get();
    hit.point = body.point;
    hit.normal = body.normal;
    hit.distance = body.distance;
    return true;
}

bool PhysicsSystem::Raycast(const RaycastOptions& o, RaycastHit& hit) {
    SyncForCast();
    const std::optional<BodyHit> body = physics_.Raycast(
        {.origin = o.origin, .direction = o.direction, .maxDistance = o.maxDistance, .layerMask = o.layerMask,
         .hitTriggers = o.hitTriggers});
    return body && HitFromBody(*body, hit);
}

size_t PhysicsSystem::RaycastAll(const RaycastOptions& o, std::vector<RaycastHit>& hits) {
    hits.clear();
    SyncForCast();
    physics_.RaycastAll({.origin = o.origin, .direction = o.direction, .maxDistance = o.maxDistance,
                         .layerMask = o.layerMask, .hitTriggers = o.hitTriggers},
                        bodyHits_);
    // The order of the world's results is kept. bodyHits_ is a member, so its storage can be
    // reused from call to call.
    for (const BodyHit& b : bodyHits_) {
        RaycastHit h;
        if (HitFromBody(b, h)) hits.push_back(h);
    }
    return hits.size();
}

void PhysicsSystem::SendPointer(GameObject& object, bool down) {
    const size_t n = object.Components().size();
    for (size_t i = 0; i < n && i < object.Components().size(); ++i) {
        // Checked before each component, because a handler may deactivate or destroy the object,
        // and the rest of its components then hear nothing.
        if (!Receives(object)) return;
        Component* c = object.Components()[i];
        if (c->DestroyRequested()) continue;
        if (down) c->OnMouseDown();
        else c->OnMouseUp();
    }
}

void PhysicsSystem::BeginFrame(World& world) {
    if (!settings_.pointerEvents) return;
    const InputState& input = world.Input();
    if (input.PointerDown()) {
        // The old press is forgotten first, so a press that lands on a control or on nothing
        // leaves no object to receive the release.
        pressed_ = nullptr;
        // A press on an interface control is the control's alone: nothing behind it hears it.
        UiSystem* ui = UiSystem::Of(world);
        if (ui && ui->SelectableAt(input.PointerPosition())) return;
        if (Camera* camera = Camera::Main(world)) {
            const Ray ray = camera->ScreenPointToRay(input.PointerPosition());
            RaycastHit hit;
            if (Raycast({.origin = ray.origin, .direction = ray.direction}, hit)) {
                pressed_ = hit.object;
                SendPointer(*hit.object, true);
            }
        }
    }
    // Handled after the press, so a press and release within one frame both arrive, in that order.
    // The release goes to the object that was pressed, wherever the pointer is by then, and to no
    // one if that object can no longer be found.
    if (input.PointerUp()) {
        GameObject* object = pressed_.Get();
        pressed_ = nullptr;
        if (object) SendPointer(*object, false);
    }
}

} // namespace platform
