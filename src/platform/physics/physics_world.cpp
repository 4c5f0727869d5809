#include "platform/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <string>

#include "platform/core/invariant.h"
#include "platform/core/log.h"

namespace platform {
namespace {

// Each collision object carries its slot in the user index and these bits in the
// second user index, so Bullet's filters can decide without a look-up.
constexpr int kLayerBits = 0x1F;
constexpr int kTriggerBit = 1 << 5;
constexpr int kDynamicBit = 1 << 6;
constexpr int kGroupShift = 8; // the body group takes the bits above
static_assert(kMaxBodyGroup <= (1u << (31 - kGroupShift)), "groups must fit the second user index");

constexpr float kMaxMargin = 0.04f; // Bullet's usual convex margin, units

std::atomic<uint64_t> gBulletAllocations{0};

// Bullet's broadphase moves a body's node from one tree to the other when the body
// starts or stops moving (a crate falling asleep, a sleeper woken), freeing a node
// and taking another, and it keeps only one spare. Small blocks are therefore kept
// on free lists by size and handed out again, so a scene whose bodies sleep and
// wake takes no new memory once warm. Class c holds blocks of at least c * 16 bytes.
constexpr size_t kBlockGrain = 16;
constexpr size_t kSmallClasses = 16; // blocks up to 256 bytes
struct FreeBlock {
    FreeBlock* next;
};
std::mutex gBlockMutex;
FreeBlock* gFreeBlocks[kSmallClasses + 1] = {};

void* CountingAlloc(size_t size) {
    const size_t c = (size + kBlockGrain - 1) / kBlockGrain;
    if (c <= kSmallClasses) {
        {
            std::lock_guard<std::mutex> lock(gBlockMutex);
            if (FreeBlock* b = gFreeBlocks[c]) {
                gFreeBlocks[c] = b->next;
                return b;
            }
        }
        size = std::max<size_t>(c, 1) * kBlockGrain;
    }
    gBulletAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}

void CountingFree(void* block) {
    if (!block) return;
    // Blocks taken before the counter was installed come back here too; their
    // usable size says which class they can serve.
    const size_t c = malloc_usable_size(block) / kBlockGrain;
    if (c >= 1 && c <= kSmallClasses) {
        std::lock_guard<std::mutex> lock(gBlockMutex);
        auto* b = static_cast<FreeBlock*>(block);
        b->next = gFreeBlocks[c];
        gFreeBlocks[c] = b;
        return;
    }
    std::free(block);
}

void InstallAllocationCounter() {
    // Bullet's default functions are malloc and free too, so blocks taken before
    // this call are still freed correctly.
    static const bool installed = [] {
        btAlignedAllocSetCustom(CountingAlloc, CountingFree);
        return true;
    }();
    (void)installed;
}

btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

bool IsUsableRotation(Quat q) {
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) return false;
    return q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w > 1e-12f;
}

bool IsPositive(float v) { return v > 0 && std::isfinite(v); }

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

uint64_t PairKey(uint32_t lo, uint32_t hi) { return (uint64_t{lo} << 32) | hi; }

bool LayerMaskHas(uint32_t mask, int flags) { return (mask >> (flags & kLayerBits)) & 1u; }

// Decides which broadphase pairs exist at all: the layer matrix, and no pairs
// between two solid bodies that can never be pushed.
struct PairFilter final : btOverlapFilterCallback {
    const uint32_t* layerMatrix = nullptr;

    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        int fa = static_cast<const btCollisionObject*>(p0->m_clientObject)->getUserIndex2();
        int fb = static_cast<const btCollisionObject*>(p1->m_clientObject)->getUserIndex2();
        if (!LayerMaskHas(layerMatrix[fa & kLayerBits], fb)) return false;
        if ((fa >> kGroupShift) != 0 && (fa >> kGroupShift) == (fb >> kGroupShift)) return false;
        return ((fa | fb) & (kTriggerBit | kDynamicBit)) != 0;
    }
};

// Bullet skips pairs whose bodies are both asleep or static. A trigger must keep
// seeing a resting body inside it, and static triggers must see static bodies,
// so trigger pairs are always tested.
class Dispatcher final : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;

    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if ((a->getUserIndex2() | b->getUserIndex2()) & kTriggerBit) return true;
        return btCollisionDispatcher::needsCollision(a, b);
    }
};

bool AcceptsForCast(const btBroadphaseProxy* proxy, uint32_t layerMask, bool hitTriggers) {
    int f = static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex2();
    if (!LayerMaskHas(layerMask, f)) return false;
    return hitTriggers || !(f & kTriggerBit);
}

// Exact ray tests against the primitive shapes, in the shape's own frame (centred,
// capsule along Y). `d` is unit length; a hit counts only at a distance in
// [0, maxT], and a ray that starts inside a shape does not hit it. These are
// several times cheaper than Bullet's general convex cast.
bool RayBox(Vec3 o, Vec3 d, Vec3 half, float maxT, float& t, Vec3& normal) {
    const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z}, hs[3] = {half.x, half.y, half.z};
    float tNear = -std::numeric_limits<float>::infinity(), tFar = maxT;
    int axis = -1;
    float side = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(ds[i]) < 1e-12f) {
            if (std::fabs(os[i]) > hs[i]) return false; // parallel to this slab, outside it
            continue;
        }
        const float inv = 1.0f / ds[i];
        float t0 = (-hs[i] - os[i]) * inv, t1 = (hs[i] - os[i]) * inv;
        float s = -1.0f; // entering through the face on the negative side
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1.0f;
        }
        if (t0 > tNear) {
            tNear = t0;
            axis = i;
            side = s;
        }
        tFar = std::min(tFar, t1);
        if (tNear > tFar) return false;
    }
    if (axis < 0 || tNear < 0) return false; // starts inside, or the box is behind
    t = tNear;
    normal = {axis == 0 ? side : 0.0f, axis == 1 ? side : 0.0f, axis == 2 ? side : 0.0f};
    return true;
}

bool RaySphere(Vec3 o, Vec3 d, Vec3 centre, float radius, float maxT, float& t) {
    const Vec3 oc = o - centre;
    const float b = Dot(oc, d), c = Dot(oc, oc) - radius * radius;
    if (c <= 0 || b > 0) return false; // starts inside, or points away
    const float disc = b * b - c;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    return t <= maxT;
}

bool RayCapsule(Vec3 o, Vec3 d, float halfSegment, float radius, float maxT, float& t, Vec3& normal) {
    const float h = halfSegment;
    auto onAxis = [h](Vec3 p) { return Vec3{0, Clamp(p.y, -h, h), 0}; };
    if (LengthSquared(o - onAxis(o)) <= radius * radius) return false;
    // The capsule is the union of its two end spheres and the side between them,
    // so its first hit is the nearest first hit of the three.
    float best = std::numeric_limits<float>::infinity(), s = 0;
    if (RaySphere(o, d, {0, -h, 0}, radius, maxT, s)) best = s;
    if (RaySphere(o, d, {0, h, 0}, radius, maxT, s)) best = std::min(best, s);
    const float qa = d.x * d.x + d.z * d.z;
    if (qa > 1e-12f) {
        const float qb = o.x * d.x + o.z * d.z, qc = o.x * o.x + o.z * o.z - radius * radius;
        const float disc = qb * qb - qa * qc;
        if (disc >= 0) {
            s = (-qb - std::sqrt(disc)) / qa;
            const float y = o.y + d.y * s;
            if (s >= 0 && s <= maxT && y >= -h && y <= h) best = std::min(best, s);
        }
    }
    if (!(best <= maxT)) return false;
    t = best;
    const Vec3 p = o + d * t;
    normal = Normalize(p - onAxis(p));
    return true;
}

// A query made finite and unit: what the casts walk.
struct CastRay {
    Vec3 origin, direction;
    float length = 0;
    uint32_t layerMask = kDefaultRaycastLayers;
    bool hitTriggers = true;
};

// Sizes of a body's shape after scale, for building it and for exact ray tests.
struct ShapeSize {
    ShapeType type = ShapeType::Box;
    Vec3 half;               // box
    float radius = 0;        // sphere, capsule
    float halfSegment = 0;   // capsule: half the distance between the end centres
};

ShapeSize SizeOf(const Shape& s) {
    const Vec3 scale = Abs(s.scale);
    ShapeSize size;
    size.type = s.type;
    switch (s.type) {
    case ShapeType::Box: size.half = Scale(s.halfExtents, scale); break;
    case ShapeType::Sphere: size.radius = s.radius * std::max({scale.x, scale.y, scale.z}); break;
    case ShapeType::Capsule:
        size.radius = s.radius * std::max(scale.x, scale.z);
        size.halfSegment = std::max(s.height * scale.y - 2.0f * size.radius, 0.0f) * 0.5f;
        break;
    case ShapeType::Mesh: break;
    }
    return size;
}

struct MeshData {
    std::vector<btScalar> vertices; // x, y, z per vertex, scale applied
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
};

struct Body {
    uint32_t generation = 1;
    bool alive = false;
    bool enabled = false;
    bool inWorld = false;
    bool trigger = false;
    bool useGravity = true;
    bool warned = false; // a bad call on this body was already reported
    MotionType motion = MotionType::Static;
    int layer = 0;
    uint32_t group = 0;
    float mass = 1.0f;
    uint64_t userKey = 0;
    AxisLock freeze;
    Vec3 offset;         // shape centre in local axes, scaled
    ShapeSize size;
    Vec3 position;       // last pose given; the live pose of static and kinematic bodies
    Quat rotation;
    Vec3 stepStartVelocity; // linear velocity when the last step began
    btVector3 inertia{0, 0, 0};
    std::string name;
    std::unique_ptr<MeshData> mesh;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btRigidBody> rigid;
};

// A pair of bodies in contact or overlap, lower slot first.
struct PairRecord {
    uint64_t key = 0;
    BodyId a, b;
    uint64_t keyA = 0, keyB = 0;
    bool aIsTrigger = false;  // else b is; when both are, a reports as the trigger
    uint32_t firstSample = 0; // into this step's samples; only meaningful during the step
};

// One manifold seen after a step.
struct ManifoldSample {
    uint64_t key = 0;
    int manifold = 0;
    bool trigger = false;
    bool touching = false;
};

// Answers "is this key in the list?" for keys asked in ascending order, in one
// pass over the sorted list.
class SortedCursor {
public:
    explicit SortedCursor(const std::vector<PairRecord>& list) : list_(list) {}
    bool Has(uint64_t key) {
        while (at_ < list_.size() && list_[at_].key < key) ++at_;
        return at_ < list_.size() && list_[at_].key == key;
    }

private:
    const std::vector<PairRecord>& list_;
    size_t at_ = 0;
};

// Writes why a description cannot make a body into `out`; empty when it can.
void DescribeProblem(const BodyDesc& d, char* out, size_t size) {
    out[0] = '\0';
    const Shape& s = d.shape;
    const Vec3 p = d.position;
    const Quat q = d.rotation;
    if (!IsFinite(p)) {
        std::snprintf(out, size, "position (%g, %g, %g) is not finite", p.x, p.y, p.z);
    } else if (!IsUsableRotation(q)) {
        std::snprintf(out, size, "rotation (%g, %g, %g, %g) is not a finite, non-zero quaternion", q.x, q.y, q.z, q.w);
    } else if (!IsPositive(std::fabs(s.scale.x)) || !IsPositive(std::fabs(s.scale.y)) ||
               !IsPositive(std::fabs(s.scale.z))) {
        std::snprintf(out, size, "scale (%g, %g, %g) has a zero or non-finite component", s.scale.x, s.scale.y,
                      s.scale.z);
    } else if (!IsFinite(s.center)) {
        std::snprintf(out, size, "shape centre (%g, %g, %g) is not finite", s.center.x, s.center.y, s.center.z);
    } else if (s.type == ShapeType::Box && !(IsPositive(s.halfExtents.x) && IsPositive(s.halfExtents.y) &&
                                             IsPositive(s.halfExtents.z))) {
        std::snprintf(out, size, "box half extents (%g, %g, %g) must be positive", s.halfExtents.x, s.halfExtents.y,
                      s.halfExtents.z);
    } else if (s.type == ShapeType::Sphere && !IsPositive(s.radius)) {
        std::snprintf(out, size, "sphere radius %g must be positive", s.radius);
    } else if (s.type == ShapeType::Capsule && !(IsPositive(s.radius) && IsPositive(s.height))) {
        std::snprintf(out, size, "capsule radius %g and height %g must be positive", s.radius, s.height);
    } else if (s.type == ShapeType::Mesh && (s.indices.empty() || s.indices.size() % 3 != 0)) {
        std::snprintf(out, size, "mesh has %zu indices; it needs a positive multiple of 3", s.indices.size());
    } else if (s.type == ShapeType::Mesh && d.motion == MotionType::Dynamic) {
        std::snprintf(out, size, "a triangle mesh cannot be dynamic; make the body static or kinematic");
    } else if (d.motion != MotionType::Static && !IsPositive(d.mass)) {
        std::snprintf(out, size, "mass %g must be positive", d.mass);
    } else if (d.layer < 0 || d.layer >= kLayerCount) {
        std::snprintf(out, size, "layer %d is outside 0..31", d.layer);
    } else if (d.group >= kMaxBodyGroup) {
        std::snprintf(out, size, "group %u is not below %u", d.group, kMaxBodyGroup);
    } else if (!std::isfinite(d.friction) || !std::isfinite(d.restitution)) {
        std::snprintf(out, size, "friction %g or restitution %g is not finite", d.friction, d.restitution);
    }
    if (out[0] != '\0' || s.type != ShapeType::Mesh) return;
    for (size_t i = 0; i < s.vertices.size(); ++i) {
        if (!IsFinite(s.vertices[i])) {
            std::snprintf(out, size, "mesh vertex %zu is not finite", i);
            return;
        }
    }
    for (uint32_t index : s.indices) {
        if (index >= s.vertices.size()) {
            std::snprintf(out, size, "mesh index %u is out of range (%zu vertices)", index, s.vertices.size());
            return;
        }
    }
}

std::unique_ptr<btCollisionShape> MakeShape(const Shape& s, const ShapeSize& size, MeshData* mesh) {
    switch (s.type) {
    case ShapeType::Box: {
        auto box = std::make_unique<btBoxShape>(ToBt(size.half));
        // The margin lies inside the box; small boxes need a smaller one.
        box->setMargin(std::min(kMaxMargin, 0.2f * std::min({size.half.x, size.half.y, size.half.z})));
        return box;
    }
    case ShapeType::Sphere: return std::make_unique<btSphereShape>(size.radius);
    case ShapeType::Capsule: return std::make_unique<btCapsuleShape>(size.radius, 2.0f * size.halfSegment);
    case ShapeType::Mesh: {
        // Signed scale: a mirrored object mirrors its mesh.
        mesh->vertices.reserve(s.vertices.size() * 3);
        for (Vec3 v : s.vertices) {
            Vec3 w = Scale(v, s.scale);
            mesh->vertices.insert(mesh->vertices.end(), {w.x, w.y, w.z});
        }
        mesh->indices.assign(s.indices.begin(), s.indices.end());
        mesh->array = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(mesh->indices.size() / 3), mesh->indices.data(), static_cast<int>(3 * sizeof(int)),
            static_cast<int>(s.vertices.size()), mesh->vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
        return std::make_unique<btBvhTriangleMeshShape>(mesh->array.get(), true);
    }
    }
    return nullptr;
}

} // namespace

struct PhysicsWorld::Impl {
    WorldSettings settings;
    uint32_t layerMatrix[kLayerCount];
    bool warnedStep = false;
    bool warnedCast = false;

    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    PairFilter filter;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    std::vector<Body> bodies;
    std::vector<uint32_t> freeSlots;
    size_t liveCount = 0;

    // Overlapping trigger pairs and touching solid pairs, sorted by key; the
    // next-step copies and the samples are scratch kept for their capacity.
    std::vector<PairRecord> overlaps, contacts, nextOverlaps, nextContacts;
    std::vector<ManifoldSample> samples;
    std::vector<TriggerEvent> pendingExits; // overlaps ended by disable or destroy
    std::vector<TriggerEvent> triggerEvents;
    std::vector<CollisionEvent> collisionEvents;
    std::vector<BodyId> moved; // dynamic bodies awake in the last step
    std::vector<ContactPoint> points;

    explicit Impl(const WorldSettings& s) : settings(s) {
        std::fill(std::begin(layerMatrix), std::end(layerMatrix), kAllLayers);
        filter.layerMatrix = layerMatrix;
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(ToBt(s.gravity));
        world.getSolverInfo().m_numIterations = std::max(1, s.solverIterations);
        // Bodies that were not simulated keep their bounds; SetPose refreshes them.
        world.setForceUpdateAllAabbs(false);
    }

    ~Impl() {
        for (Body& b : bodies)
            if (b.inWorld) world.removeRigidBody(b.rigid.get());
    }

    Body* Get(BodyId id) {
        if (id.index >= bodies.size()) return nullptr;
        Body& b = bodies[id.index];
        return b.alive && b.generation == id.generation ? &b : nullptr;
    }
    const Body* Get(BodyId id) const { return const_cast<Impl*>(this)->Get(id); }
    // A body a call changes: writing through the id of a body that is gone is a bug in
    // the caller (an empty id is not: it names no body).
    Body* Write(BodyId id) {
        Body* b = Get(id);
        VELMORA_INVARIANT(b || id.IsNull() || id.index >= bodies.size(),
                          "physics: a call changes a body through the id of a destroyed body");
        return b;
    }

    BodyId IdOf(uint32_t slot) const { return {slot, bodies[slot].generation}; }

    static btTransform BodyTransform(const Body& b, Vec3 position, Quat rotation) {
        return btTransform(ToBt(rotation), ToBt(position + rotation * b.offset));
    }

    // Logs the first bad call on a body; later ones would only repeat it every frame.
    void WarnOnce(Body& b, const char* what) {
        if (b.warned) return;
        b.warned = true;
        LOG_WARN("physics body '%s': %s; call ignored", b.name.c_str(), what);
    }

    int FilterBits(const Body& b) const {
        return b.layer | (b.trigger ? kTriggerBit : 0) | (b.motion == MotionType::Dynamic ? kDynamicBit : 0) |
               static_cast<int>(b.group << kGroupShift);
    }

    // Sets Bullet's flags, mass and gravity from the body's record. The body must be
    // out of the world, because Bullet files bodies by motion type when they are added.
    void ApplyMotion(Body& b) {
        btRigidBody* r = b.rigid.get();
        const bool dynamic = b.motion == MotionType::Dynamic;
        r->setMassProps(dynamic ? b.mass : 0.0f, dynamic ? b.inertia : btVector3(0, 0, 0));
        int flags = r->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT |
                                               btCollisionObject::CF_KINEMATIC_OBJECT |
                                               btCollisionObject::CF_NO_CONTACT_RESPONSE);
        if (b.motion == MotionType::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
        if (b.motion == MotionType::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        if (b.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        r->setCollisionFlags(flags);

        if (b.motion == MotionType::Static) r->forceActivationState(ISLAND_SLEEPING);
        else if (b.motion == MotionType::Kinematic || !settings.allowSleep) r->forceActivationState(DISABLE_DEACTIVATION);
        else r->forceActivationState(ACTIVE_TAG);

        ApplyGravity(b);
        ApplyFreeze(b);
        r->updateInertiaTensor();
        r->setUserIndex2(FilterBits(b));
    }

    void ApplyGravity(Body& b) {
        btRigidBody* r = b.rigid.get();
        if (b.motion == MotionType::Dynamic && b.useGravity) {
            r->setFlags(r->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            r->setGravity(world.getGravity());
        } else {
            r->setFlags(r->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            r->setGravity(btVector3(0, 0, 0));
        }
    }

    void ApplyFreeze(Body& b) {
        btVector3 factor(b.freeze.x ? 0.0f : 1.0f, b.freeze.y ? 0.0f : 1.0f, b.freeze.z ? 0.0f : 1.0f);
        b.rigid->setAngularFactor(factor);
        b.rigid->setAngularVelocity(b.rigid->getAngularVelocity() * factor);
    }

    void AddToWorld(Body& b) {
        world.addRigidBody(b.rigid.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        b.inWorld = true;
    }

    void RemoveFromWorld(Body& b) {
        if (!b.inWorld) return;
        world.removeRigidBody(b.rigid.get());
        b.inWorld = false;
    }

    // Takes a body out and puts it back so Bullet re-files it and the broadphase
    // re-evaluates its pairs (after a change of motion type, layer or matrix).
    void Refile(Body& b) {
        const bool was = b.inWorld;
        RemoveFromWorld(b);
        ApplyMotion(b);
        if (!was) return;
        AddToWorld(b);
        if (b.motion == MotionType::Dynamic) b.rigid->activate(true);
    }

    // Ends every overlap and contact of a body leaving the simulation. The trigger
    // exits are reported with the next step's events, so a caller walking the
    // current events is not disturbed.
    void EndPairs(uint32_t slot) {
        auto involves = [slot](const PairRecord& r) { return r.a.index == slot || r.b.index == slot; };
        for (const PairRecord& r : overlaps) {
            if (!involves(r)) continue;
            pendingExits.push_back(TriggerRecordEvent(r, TriggerPhase::Exit));
        }
        std::erase_if(overlaps, involves);
        std::erase_if(contacts, involves);
    }

    static TriggerEvent TriggerRecordEvent(const PairRecord& r, TriggerPhase phase) {
        if (r.aIsTrigger) return {phase, r.a, r.b, r.keyA, r.keyB};
        return {phase, r.b, r.a, r.keyB, r.keyA};
    }

    PairRecord MakeRecord(uint64_t key, uint32_t firstSample) const {
        const auto lo = static_cast<uint32_t>(key >> 32), hi = static_cast<uint32_t>(key);
        return {key, IdOf(lo), IdOf(hi), bodies[lo].userKey, bodies[hi].userKey, bodies[lo].trigger, firstSample};
    }

    bool LayersCollide(int a, int b) const { return (layerMatrix[a] >> b) & 1u; }

    bool MakeRay(const RaycastQuery& q, CastRay& ray);
    bool RayHitsBody(const btCollisionObject& object, const CastRay& ray, float maxT, float& t, Vec3& normal) const;
    void CastThrough(const CastRay& ray, std::vector<BodyHit>* all, std::optional<BodyHit>& nearest);

    // Bullet keeps a manifold's old points while the bodies sink deeper into each
    // other: right for solids, which never sink far, but it would hold a body
    // "inside" a trigger long after it passed through. Trigger pairs start every
    // step from fresh points instead.
    void ForgetTriggerPoints() {
        const int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            if ((m->getBody0()->getUserIndex2() | m->getBody1()->getUserIndex2()) & kTriggerBit) m->clearManifold();
        }
    }

    void CollectEvents();
    void AppendPoints(const PairRecord& r, CollisionEvent& e);
};

// After the step, every manifold says which pairs are touching. The sets of the
// last step and this one are compared to find enters and exits. A pair starts
// touching once its surfaces meet (or the solver pushed them apart) and stays so
// while its manifold keeps points, which Bullet does until the surfaces are a
// contact threshold apart: resting contacts and grazing overlaps do not flicker.
void PhysicsWorld::Impl::CollectEvents() {
    triggerEvents.clear();
    collisionEvents.clear();
    points.clear();
    triggerEvents.insert(triggerEvents.end(), pendingExits.begin(), pendingExits.end());
    pendingExits.clear();

    samples.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        if (count == 0) continue;
        const auto s0 = static_cast<uint32_t>(m->getBody0()->getUserIndex());
        const auto s1 = static_cast<uint32_t>(m->getBody1()->getUserIndex());
        ManifoldSample sample;
        sample.key = PairKey(std::min(s0, s1), std::max(s0, s1));
        sample.manifold = i;
        sample.trigger = ((m->getBody0()->getUserIndex2() | m->getBody1()->getUserIndex2()) & kTriggerBit) != 0;
        for (int j = 0; j < count && !sample.touching; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            sample.touching = p.getDistance() <= 0 || p.getAppliedImpulse() > 0;
        }
        samples.push_back(sample);
    }
    std::sort(samples.begin(), samples.end(), [](const ManifoldSample& x, const ManifoldSample& y) {
        return x.key != y.key ? x.key < y.key : x.manifold < y.manifold;
    });

    nextOverlaps.clear();
    nextContacts.clear();
    SortedCursor wasOverlapping(overlaps), wasTouching(contacts);
    for (size_t i = 0; i < samples.size();) {
        size_t end = i;
        bool touching = false;
        while (end < samples.size() && samples[end].key == samples[i].key) touching |= samples[end++].touching;
        const uint64_t key = samples[i].key;
        const bool trigger = samples[i].trigger;
        const bool was = trigger ? wasOverlapping.Has(key) : wasTouching.Has(key);
        if (touching || was) (trigger ? nextOverlaps : nextContacts).push_back(MakeRecord(key, static_cast<uint32_t>(i)));
        i = end;
    }

    // Exits first, then enters, each in key order.
    SortedCursor stillOverlapping(nextOverlaps), overlappedBefore(overlaps), touchedBefore(contacts);
    for (const PairRecord& r : overlaps)
        if (!stillOverlapping.Has(r.key)) triggerEvents.push_back(TriggerRecordEvent(r, TriggerPhase::Exit));
    for (const PairRecord& r : nextOverlaps)
        if (!overlappedBefore.Has(r.key)) triggerEvents.push_back(TriggerRecordEvent(r, TriggerPhase::Enter));
    for (const PairRecord& r : nextContacts) {
        if (touchedBefore.Has(r.key)) continue;
        CollisionEvent e{r.a, r.b, r.keyA, r.keyB, static_cast<uint32_t>(points.size()), 0,
                         bodies[r.a.index].stepStartVelocity, bodies[r.b.index].stepStartVelocity};
        AppendPoints(r, e);
        collisionEvents.push_back(e);
    }
    overlaps.swap(nextOverlaps);
    contacts.swap(nextContacts);
}

void PhysicsWorld::Impl::AppendPoints(const PairRecord& r, CollisionEvent& e) {
    for (size_t s = r.firstSample; s < samples.size() && samples[s].key == r.key; ++s) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(samples[s].manifold);
        // Bullet's normal points from body 1 to body 0; ours from b to a.
        const float sign = static_cast<uint32_t>(m->getBody0()->getUserIndex()) == r.a.index ? 1.0f : -1.0f;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            ContactPoint c;
            c.point = FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
            c.normal = FromBt(p.m_normalWorldOnB) * sign;
            c.separation = p.getDistance();
            c.impulse = p.getAppliedImpulse();
            points.push_back(c);
            ++e.pointCount;
        }
    }
}

PhysicsWorld::PhysicsWorld(const WorldSettings& settings) {
    InstallAllocationCounter();
    impl_ = std::make_unique<Impl>(settings);
}

PhysicsWorld::~PhysicsWorld() = default;

BodyId PhysicsWorld::CreateBody(const BodyDesc& desc) {
    const std::string_view name = desc.name.empty() ? std::string_view("(unnamed)") : desc.name;
    char problem[200];
    DescribeProblem(desc, problem, sizeof problem);
    if (problem[0] != '\0') {
        LOG_ERROR("physics body '%.*s': %s; body not created", static_cast<int>(name.size()), name.data(), problem);
        return {};
    }

    Impl& w = *impl_;
    uint32_t slot;
    if (!w.freeSlots.empty()) {
        slot = w.freeSlots.back();
        w.freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(w.bodies.size());
        w.bodies.emplace_back();
    }
    Body& b = w.bodies[slot];
    b.alive = true;
    b.enabled = desc.enabled;
    b.trigger = desc.trigger;
    b.useGravity = desc.useGravity;
    b.warned = false;
    b.motion = desc.motion;
    b.layer = desc.layer;
    b.group = desc.group;
    b.mass = desc.motion == MotionType::Static ? 0.0f : desc.mass;
    b.userKey = desc.userKey;
    b.freeze = desc.freezeRotation;
    b.offset = Scale(desc.shape.center, desc.shape.scale);
    b.position = desc.position;
    b.rotation = Normalize(desc.rotation);
    b.stepStartVelocity = {};
    b.name.assign(name);
    if (desc.shape.type == ShapeType::Mesh) b.mesh = std::make_unique<MeshData>();
    b.size = SizeOf(desc.shape);
    b.shape = MakeShape(desc.shape, b.size, b.mesh.get());
    b.inertia = btVector3(0, 0, 0);
    if (b.mass > 0 && desc.shape.type != ShapeType::Mesh) b.shape->calculateLocalInertia(b.mass, b.inertia);

    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, b.shape.get());
    info.m_startWorldTransform = Impl::BodyTransform(b, b.position, b.rotation);
    info.m_friction = desc.friction;
    info.m_restitution = desc.restitution;
    b.rigid = std::make_unique<btRigidBody>(info);
    b.rigid->setUserIndex(static_cast<int>(slot));
    // Gyroscopic terms keep long, fast-spinning bodies honest; the game has none,
    // and they cost a 3x3 solve per body per step.
    b.rigid->setFlags(b.rigid->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    w.ApplyMotion(b);
    if (b.enabled) w.AddToWorld(b);
    ++w.liveCount;
    return {slot, b.generation};
}

void PhysicsWorld::DestroyBody(BodyId id) {
    Impl& w = *impl_;
    Body* b = w.Get(id);
    if (!b) return;
    w.EndPairs(id.index);
    w.RemoveFromWorld(*b);
    b->rigid.reset();
    b->shape.reset();
    b->mesh.reset();
    b->alive = false;
    if (++b->generation == 0) b->generation = 1;
    w.freeSlots.push_back(id.index);
    --w.liveCount;
}

bool PhysicsWorld::IsValid(BodyId id) const { return impl_->Get(id) != nullptr; }

size_t PhysicsWorld::BodyCount() const { return impl_->liveCount; }

void PhysicsWorld::SetEnabled(BodyId id, bool enabled) {
    Impl& w = *impl_;
    Body* b = w.Write(id);
    if (!b || b->enabled == enabled) return;
    b->enabled = enabled;
    if (enabled) {
        w.AddToWorld(*b);
        if (b->motion == MotionType::Dynamic) b->rigid->activate(true);
    } else {
        w.EndPairs(id.index);
        w.RemoveFromWorld(*b);
    }
}

bool PhysicsWorld::IsEnabled(BodyId id) const {
    const Body* b = impl_->Get(id);
    return b && b->enabled;
}

void PhysicsWorld::SetPose(BodyId id, Vec3 position, Quat rotation) {
    Impl& w = *impl_;
    Body* b = w.Write(id);
    if (!b) return;
    if (!IsFinite(position) || !IsUsableRotation(rotation)) {
        w.WarnOnce(*b, "SetPose given a non-finite position or rotation");
        return;
    }
    rotation = Normalize(rotation);
    if (b->motion != MotionType::Dynamic && position == b->position && rotation == b->rotation) return;
    b->position = position;
    b->rotation = rotation;
    const btTransform t = Impl::BodyTransform(*b, position, rotation);
    b->rigid->setWorldTransform(t);
    // A kinematic body keeps its previous transform for interpolation: the step
    // derives its velocity from the move, so it pushes what it walks into.
    if (b->motion != MotionType::Kinematic) b->rigid->setInterpolationWorldTransform(t);
    if (b->motion == MotionType::Dynamic) b->rigid->activate(true);
    if (b->inWorld) w.world.updateSingleAabb(b->rigid.get());
}

Vec3 PhysicsWorld::GetPosition(BodyId id) const {
    const Body* b = impl_->Get(id);
    if (!b) return {};
    if (b->motion != MotionType::Dynamic) return b->position;
    const btTransform& t = b->rigid->getWorldTransform();
    return FromBt(t.getOrigin()) - FromBt(t.getRotation()) * b->offset;
}

Quat PhysicsWorld::GetRotation(BodyId id) const {
    const Body* b = impl_->Get(id);
    if (!b) return {};
    if (b->motion != MotionType::Dynamic) return b->rotation;
    return FromBt(b->rigid->getWorldTransform().getRotation());
}

uint64_t PhysicsWorld::UserKey(BodyId id) const {
    const Body* b = impl_->Get(id);
    return b ? b->userKey : 0;
}

std::string_view PhysicsWorld::Name(BodyId id) const {
    const Body* b = impl_->Get(id);
    return b ? std::string_view(b->name) : std::string_view();
}

MotionType PhysicsWorld::GetMotionType(BodyId id) const {
    const Body* b = impl_->Get(id);
    return b ? b->motion : MotionType::Static;
}

bool PhysicsWorld::IsTrigger(BodyId id) const {
    const Body* b = impl_->Get(id);
    return b && b->trigger;
}

void PhysicsWorld::SetLayer(BodyId id, int layer) {
    Impl& w = *impl_;
    Body* b = w.Write(id);
    if (!b || b->layer == layer) return;
    if (layer < 0 || layer >= kLayerCount) {
        LOG_WARN("physics body '%s': layer %d is outside 0..31; layer kept", b->name.c_str(), layer);
        return;
    }
    b->layer = layer;
    w.Refile(*b);
}

int PhysicsWorld::GetLayer(BodyId id) const {
    const Body* b = impl_->Get(id);
    return b ? b->layer : 0;
}

void PhysicsWorld::SetVelocity(BodyId id, Vec3 velocity) {
    Impl& w = *impl_;
    Body* b = w.Write(id);
    if (!b || b->motion != MotionType::Dynamic) return;
    if (!IsFinite(velocity)) return w.WarnOnce(*b, "SetVelocity given a non-finite velocity");
    b->rigid->setLinearVelocity(ToBt(velocity));
    b->rigid->activate(true);
}

Vec3 PhysicsWorld::GetVelocity(BodyId id) const {
    const Body* b = impl_->Get(id);
    if (!b || b->motion == MotionType::Static) return {};
    return FromBt(b->rigid->getLinearVelocity());
}

void PhysicsWorld::SetAngularVelocity(BodyId id, Vec3 radiansPerSecond) {
    Impl& w = *impl_;
    Body* b = w.Write(id);
    if (!b || b->motion != MotionType::Dynamic) return;
    if (!IsFinite(radiansPerSecond)) return w.WarnOnce(*b, "SetAngularVelocity given a non-finite velocity");
    b->rigid->setAngularVelocity(ToBt(radiansPerSecond) * b->rigid->getAngularFactor());
    b->rigid->activate(true);
}

Vec3 PhysicsWorld::GetAngularVelocity(BodyId id) const {
    const Body* b = impl_->Get(id);
    if (!b || b->motion == MotionType::Static) return {};
    return FromBt(b->rigid->getAngularVelocity());
}

void PhysicsWorld::SetGravityEnabled(BodyId id, bool enabled) {
    Impl& w = *impl_;
    Body* b = w.Write(id);
    if (!b || b->useGravity == enabled) return;
    b->useGravity = enabled;
    w.ApplyGravity(*b);
    if (b->motion == MotionType::Dynamic) b->rigid->activate(true);
}

void PhysicsWorld::AddForce(BodyId id, Vec3 force) {
    Impl& w = *impl_;
    Body* b = w.Write(id);
    if (!b || b->motion != MotionType::Dynamic) return;
    if (!IsFinite(force)) return w.WarnOnce(*b, "AddForce given a non-finite force");
    // Bullet clears accumulated forces at the end of every step.
    b->rigid->applyCentralForce(ToBt(force));
    b->rigid->activate(true);
}

void PhysicsWorld::AddImpulse(BodyId id, Vec3 impulse) {
    Impl& w = *impl_;
    Body* b = w.Write(id);
    if (!b || b->motion != MotionType::Dynamic) return;
    if (!IsFinite(impulse)) return w.WarnOnce(*b, "AddImpulse given a non-finite impulse");
    b->rigid->applyCentralImpulse(ToBt(impulse));
    b->rigid->activate(true);
}

void PhysicsWorld::AddForceAtPosition(BodyId id, Vec3 force, Vec3 worldPoint) {
    Impl& w = *impl_;
    Body* b = w.Write(id);
    if (!b || b->motion != MotionType::Dynamic) return;
    if (!IsFinite(force) || !IsFinite(worldPoint))
        return w.WarnOnce(*b, "AddForceAtPosition given a non-finite force or point");
    b->rigid->applyForce(ToBt(force), ToBt(worldPoint) - b->rigid->getCenterOfMassPosition());
    b->rigid->activate(true);
}

void PhysicsWorld::AddTorque(BodyId id, Vec3 torque) {
    Impl& w = *impl_;
    Body* b = w.Write(id);
    if (!b || b->motion != MotionType::Dynamic) return;
    if (!IsFinite(torque)) return w.WarnOnce(*b, "AddTorque given a non-finite torque");
    b->rigid->applyTorque(ToBt(torque));
    b->rigid->activate(true);
}

Vec3 PhysicsWorld::GetPointVelocity(BodyId id, Vec3 worldPoint) const {
    const Body* b = impl_->Get(id);
    if (!b || b->motion == MotionType::Static || !IsFinite(worldPoint)) return {};
    return FromBt(b->rigid->getVelocityInLocalPoint(ToBt(worldPoint) - b->rigid->getCenterOfMassPosition()));
}

void PhysicsWorld::SetFreezeRotation(BodyId id, AxisLock axes) {
    Impl& w = *impl_;
    Body* b = w.Write(id);
    if (!b || b->freeze == axes) return;
    b->freeze = axes;
    w.ApplyFreeze(*b);
}

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
    Impl& w = *impl_;
    Body* b = w.Write(id);
    if (!b) return;
    if (b->motion == MotionType::Static) {
        LOG_WARN("physics body '%s': SetKinematic on a static body; create it kinematic or dynamic", b->name.c_str());
        return;
    }
    const MotionType target = kinematic ? MotionType::Kinematic : MotionType::Dynamic;
    if (b->motion == target) return;
    if (target == MotionType::Dynamic && b->mesh) {
        LOG_WARN("physics body '%s': a triangle mesh cannot be dynamic; body stays kinematic", b->name.c_str());
        return;
    }
    if (target == MotionType::Kinematic) {
        // Hold it exactly where the simulation left it, at rest.
        const btTransform& t = b->rigid->getWorldTransform();
        b->rotation = FromBt(t.getRotation());
        b->position = FromBt(t.getOrigin()) - b->rotation * b->offset;
        b->rigid->setInterpolationWorldTransform(t);
        b->rigid->setLinearVelocity(btVector3(0, 0, 0));
        b->rigid->setAngularVelocity(btVector3(0, 0, 0));
    }
    b->motion = target;
    w.Refile(*b);
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
    Impl& w = *impl_;
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        LOG_WARN("physics: SetLayersCollide(%d, %d) names a layer outside 0..31; matrix kept", a, b);
        return;
    }
    if (w.LayersCollide(a, b) == collide) return;
    if (collide) {
        w.layerMatrix[a] |= 1u << b;
        w.layerMatrix[b] |= 1u << a;
    } else {
        w.layerMatrix[a] &= ~(1u << b);
        w.layerMatrix[b] &= ~(1u << a);
    }
    for (Body& body : w.bodies)
        if (body.alive && body.inWorld) w.Refile(body);
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return impl_->LayersCollide(a, b);
}

void PhysicsWorld::SetGravity(Vec3 gravity) {
    Impl& w = *impl_;
    if (!IsFinite(gravity)) {
        LOG_WARN("physics: SetGravity given (%g, %g, %g); gravity kept", gravity.x, gravity.y, gravity.z);
        return;
    }
    w.settings.gravity = gravity;
    // Bullet hands the new gravity to every body that has not opted out.
    w.world.setGravity(ToBt(gravity));
}

Vec3 PhysicsWorld::Gravity() const { return impl_->settings.gravity; }

void PhysicsWorld::Step(float dt) {
    Impl& w = *impl_;
    if (!(dt > 0) || !std::isfinite(dt)) {
        if (!w.warnedStep) LOG_WARN("physics: Step given dt %g; step skipped", dt);
        w.warnedStep = true;
        w.triggerEvents.clear();
        w.collisionEvents.clear();
        w.points.clear();
        w.moved.clear();
        return;
    }
    w.ForgetTriggerPoints();
    // Sleeping bodies keep the velocity they had when they stopped (next to nothing).
    const btAlignedObjectArray<btRigidBody*>& moving = w.world.getNonStaticRigidBodies();
    for (int i = 0; i < moving.size(); ++i)
        if (moving[i]->isActive())
            w.bodies[static_cast<uint32_t>(moving[i]->getUserIndex())].stepStartVelocity =
                FromBt(moving[i]->getLinearVelocity());
    // No sub-steps: the caller runs the fixed-step loop.
    w.world.stepSimulation(dt, 0);
    w.moved.clear();
    for (int i = 0; i < moving.size(); ++i)
        if (moving[i]->isActive() && !moving[i]->isStaticOrKinematicObject())
            w.moved.push_back(w.IdOf(static_cast<uint32_t>(moving[i]->getUserIndex())));
    w.CollectEvents();
}

std::span<const BodyId> PhysicsWorld::MovedBodies() const { return impl_->moved; }

std::span<const TriggerEvent> PhysicsWorld::TriggerEvents() const { return impl_->triggerEvents; }

std::span<const CollisionEvent> PhysicsWorld::CollisionEvents() const { return impl_->collisionEvents; }

std::span<const ContactPoint> PhysicsWorld::Points(const CollisionEvent& event) const {
    const std::vector<ContactPoint>& p = impl_->points;
    if (event.firstPoint > p.size() || event.pointCount > p.size() - event.firstPoint) return {};
    return std::span<const ContactPoint>(p).subspan(event.firstPoint, event.pointCount);
}

// Turns a query into a finite ray. An unlimited ray is cut where it leaves the
// bounds of everything in the world.
bool PhysicsWorld::Impl::MakeRay(const RaycastQuery& q, CastRay& ray) {
    if (!IsFinite(q.origin) || !IsFinite(q.direction) || LengthSquared(q.direction) < 1e-12f ||
        std::isnan(q.maxDistance)) {
        if (!warnedCast)
            LOG_WARN("physics: ray cast from (%g, %g, %g) along (%g, %g, %g), max %g is not a usable ray; no hit",
                     q.origin.x, q.origin.y, q.origin.z, q.direction.x, q.direction.y, q.direction.z, q.maxDistance);
        warnedCast = true;
        return false;
    }
    if (!(q.maxDistance > 0)) return false;
    btVector3 lo, hi;
    broadphase.getBroadphaseAabb(lo, hi);
    const Vec3 centre = FromBt((lo + hi) * 0.5f);
    const float reach = Distance(q.origin, centre) + Length(FromBt(hi - lo)) * 0.5f + 1.0f;
    ray.origin = q.origin;
    ray.direction = Normalize(q.direction);
    ray.length = std::min(q.maxDistance, reach);
    ray.layerMask = q.layerMask;
    ray.hitTriggers = q.hitTriggers;
    return true;
}

bool PhysicsWorld::Impl::RayHitsBody(const btCollisionObject& object, const CastRay& ray, float maxT, float& t,
                                     Vec3& normal) const {
    const ShapeSize& size = bodies[static_cast<uint32_t>(object.getUserIndex())].size;
    const btTransform& frame = object.getWorldTransform();
    if (size.type == ShapeType::Mesh) {
        const btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + ray.direction * maxT);
        btCollisionWorld::ClosestRayResultCallback nearest(from, to);
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                        btTransform(btQuaternion::getIdentity(), to),
                                        const_cast<btCollisionObject*>(&object), object.getCollisionShape(), frame,
                                        nearest);
        if (!nearest.hasHit()) return false;
        t = nearest.m_closestHitFraction * maxT;
        normal = Normalize(FromBt(nearest.m_hitNormalWorld));
        return true;
    }
    const Vec3 o = FromBt(frame.invXform(ToBt(ray.origin)));
    const Vec3 d = FromBt(ToBt(ray.direction) * frame.getBasis()); // into the shape's axes
    Vec3 local;
    bool hit = false;
    switch (size.type) {
    case ShapeType::Box: hit = RayBox(o, d, size.half, maxT, t, local); break;
    case ShapeType::Sphere:
        hit = RaySphere(o, d, {}, size.radius, maxT, t);
        if (hit) local = Normalize(o + d * t);
        break;
    case ShapeType::Capsule: hit = RayCapsule(o, d, size.halfSegment, size.radius, maxT, t, local); break;
    case ShapeType::Mesh: break;
    }
    if (!hit) return false;
    normal = FromBt(frame.getBasis() * ToBt(local));
    return true;
}

// Walks the broadphase along the ray and tests every accepted body it crosses:
// all hits into `all`, or, without it, the nearest into `nearest`.
void PhysicsWorld::Impl::CastThrough(const CastRay& ray, std::vector<BodyHit>* all,
                                     std::optional<BodyHit>& nearest) {
    struct Visitor final : btBroadphaseRayCallback {
        const Impl* world = nullptr;
        const CastRay* ray = nullptr;
        std::vector<BodyHit>* all = nullptr;
        std::optional<BodyHit>* nearest = nullptr;

        bool process(const btBroadphaseProxy* proxy) override {
            if (!AcceptsForCast(proxy, ray->layerMask, ray->hitTriggers)) return true;
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            // Past the nearest hit so far nothing can win.
            const float maxT = !all && nearest->has_value() ? (*nearest)->distance : ray->length;
            float t = 0;
            Vec3 normal;
            if (!world->RayHitsBody(*object, *ray, maxT, t, normal)) return true;
            const auto slot = static_cast<uint32_t>(object->getUserIndex());
            const BodyHit hit{world->IdOf(slot), world->bodies[slot].userKey, ray->origin + ray->direction * t,
                                 normal, t};
            if (all) all->push_back(hit);
            else *nearest = hit;
            return true;
        }
    } visitor;
    visitor.world = this;
    visitor.ray = &ray;
    visitor.all = all;
    visitor.nearest = &nearest;
    const Vec3 d = ray.direction;
    visitor.m_rayDirectionInverse = btVector3(d.x == 0 ? BT_LARGE_FLOAT : 1 / d.x, d.y == 0 ? BT_LARGE_FLOAT : 1 / d.y,
                                              d.z == 0 ? BT_LARGE_FLOAT : 1 / d.z);
    for (int i = 0; i < 3; ++i) visitor.m_signs[i] = visitor.m_rayDirectionInverse[i] < 0;
    visitor.m_lambda_max = ray.length;
    broadphase.rayTest(ToBt(ray.origin), ToBt(ray.origin + d * ray.length), visitor);
}

std::optional<BodyHit> PhysicsWorld::Raycast(const RaycastQuery& query) const {
    std::optional<BodyHit> nearest;
    CastRay ray;
    if (impl_->MakeRay(query, ray)) impl_->CastThrough(ray, nullptr, nearest);
    return nearest;
}

std::optional<BodyHit> PhysicsWorld::Linecast(Vec3 from, Vec3 to, uint32_t layerMask, bool hitTriggers) const {
    const float length = Distance(from, to);
    if (!(length > 0)) return std::nullopt; // a point crosses nothing (and NaN falls out here too)
    return Raycast({.origin = from, .direction = to - from, .maxDistance = length, .layerMask = layerMask,
                    .hitTriggers = hitTriggers});
}

size_t PhysicsWorld::RaycastAll(const RaycastQuery& query, std::vector<BodyHit>& hits) const {
    hits.clear();
    std::optional<BodyHit> unused;
    CastRay ray;
    if (!impl_->MakeRay(query, ray)) return 0;
    impl_->CastThrough(ray, &hits, unused);
    std::sort(hits.begin(), hits.end(), [](const BodyHit& a, const BodyHit& b) { return a.distance < b.distance; });
    return hits.size();
}

uint64_t PhysicsAllocationCount() { return gBulletAllocations.load(std::memory_order_relaxed); }

} // namespace platform
