#include "platform/nav/nav_crowd.h"

#include "platform/core/det_math.h"
#include "platform/core/invariant.h"
#include "platform/core/log.h"
#include "platform/nav/nav_detail.h"
#include "platform/nav/nav_mesh.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace platform {
namespace {

// Detour's proximity grid names agents with 16-bit numbers.
constexpr int kMaxCrowdAgents = 65535;
// Under this distance the crowd's own slow-down has brought the agent home, even
// with a stopping distance of zero.
constexpr float kArriveEpsilon = 0.05f;
// A destination that moves less than this bends the current path's end instead of
// planning anew (a character chasing a moving target sets it every frame).
constexpr float kRetargetRange = 4.0f;
constexpr int kMaxCorners = 64;    // remaining-distance walk; longer paths add the straight rest
constexpr int kCorridorPolys = 256;  // Detour's crowd keeps corridors of this many polygons
constexpr int kQueryNodes = 512;

const float* F(const Vec3& v) { return &v.x; }
Vec3 V(const float* f) { return {f[0], f[1], f[2]}; }

float DeltaAngle(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

bool PathPlanned(const dtCrowdAgent& ag) { return ag.targetState == DT_CROWDAGENT_TARGET_VALID; }
bool PathPending(const dtCrowdAgent& ag) {
    return ag.targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// Empty when the parameters can be used; else what is wrong with them.
std::string ParamsProblem(const NavAgentParams& p, float maxRadius) {
    char buf[160];
    auto say = [&](const char* name, float v, const char* rule) {
        std::snprintf(buf, sizeof buf, "%s %g %s", name, double(v), rule);
        return std::string(buf);
    };
    auto bad = [](float v) { return !std::isfinite(v) || v < 0; };
    if (!std::isfinite(p.radius) || p.radius <= 0 || p.radius > maxRadius) {
        std::snprintf(buf, sizeof buf, "radius %g is outside (0, %g] m", double(p.radius), double(maxRadius));
        return buf;
    }
    if (!std::isfinite(p.height) || p.height <= 0) return say("height", p.height, "is not a positive length");
    if (bad(p.speed)) return say("speed", p.speed, "is negative or not a number");
    if (bad(p.acceleration)) return say("acceleration", p.acceleration, "is negative or not a number");
    if (bad(p.angularSpeed)) return say("angular speed", p.angularSpeed, "is negative or not a number");
    if (bad(p.stoppingDistance)) return say("stopping distance", p.stoppingDistance, "is negative or not a number");
    return {};
}

// `finalApproach` drops avoidance for the last stretch: Detour's avoidance keeps an
// agent a radius away from the mesh edge, so a destination on the edge (a clamped
// one, say) could never be reached and the agent would shuffle beside it.
// `speedFactor` lifts the top speed to undo Detour's own slow-down for agents that don't brake.
dtCrowdAgentParams ToDetour(const NavAgentParams& p, bool stopped, bool finalApproach, float speedFactor = 1.0f) {
    dtCrowdAgentParams d{};
    d.radius = p.radius;
    d.height = p.height;
    d.maxAcceleration = p.acceleration;
    d.maxSpeed = stopped ? 0.0f : p.speed * speedFactor;
    d.collisionQueryRange = p.radius * 12.0f;
    d.pathOptimizationRange = p.radius * 30.0f;
    d.separationWeight = 2.0f;
    d.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
    if (!finalApproach) d.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    d.obstacleAvoidanceType = 0;
    d.queryFilterType = 0;
    return d;
}

void Halt(dtCrowdAgent& ag) {
    dtVset(ag.vel, 0, 0, 0);
    dtVset(ag.nvel, 0, 0, 0);
    dtVset(ag.dvel, 0, 0, 0);
}

} // namespace

struct NavCrowd::Impl {
    struct Slot {
        uint32_t generation = 1;  // the id of the agent living here carries it; bumped on removal
        bool alive = false;
        NavAgentParams params;
        Vec3 destination;
        bool hasDestination = false;
        bool arrived = false;
        bool stopped = false;
        bool retargetPending = false;   // destination moved a little while the path was still being planned
        bool finalApproach = false;     // within the last stretch: walking straight in, no avoidance
        bool warnedDestination = false; // one log line per run of refused destinations
        float speedFactor = 1;          // above 1 while a non-braking agent cancels Detour's slow-down
        float yaw = 0;                  // facing, degrees about +Y; 0 faces +Z
    };

    NavCrowdSettings settings;
    dtCrowd* crowd = nullptr;
    dtNavMeshQuery* query = nullptr;  // our own: destination look-ups, casts, distances
    std::vector<Slot> slots;
    int count = 0;
    bool warnedDt = false;
    mutable std::vector<float> cornerVerts = std::vector<float>(3 * kMaxCorners);
    std::vector<dtPolyRef> corridorCopy = std::vector<dtPolyRef>(kCorridorPolys);

    ~Impl() {
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
    }

    Slot* Live(AgentId id) {
        if (id.index >= slots.size()) return nullptr;
        Slot& s = slots[id.index];
        return s.alive && s.generation == id.generation ? &s : nullptr;
    }
    // An agent a call changes: writing through the id of a removed agent is a bug in the
    // caller (an empty id is not: it names no agent).
    Slot* Write(AgentId id) {
        Slot* s = Live(id);
        VELMORA_INVARIANT(s || id.IsNull() || id.index >= slots.size(),
                          "navigation: a call changes an agent through the id of a removed agent");
        return s;
    }
    dtCrowdAgent& Agent(AgentId id) { return *crowd->getEditableAgent(int(id.index)); }
    const dtQueryFilter* Filter() const { return crowd->getFilter(0); }

    dtPolyRef Nearest(Vec3 p, Vec3 extents, float* out) const {
        dtPolyRef ref = 0;
        query->findNearestPoly(F(p), F(extents), Filter(), &ref, out);
        return ref;
    }

    void PushParams(AgentId id, const Slot& s) {
        const dtCrowdAgentParams d = ToDetour(s.params, s.stopped, s.finalApproach, s.speedFactor);
        crowd->updateAgentParameters(int(id.index), &d);
    }

    void Arrive(AgentId id, Slot& s) {
        crowd->resetMoveTarget(int(id.index));
        Halt(Agent(id));
        s.arrived = true;
        s.retargetPending = false;
    }

    // Within stopping distance with nothing in between: the path would be this straight line.
    bool AlreadyThere(const dtCrowdAgent& ag, const Slot& s, Vec3 target) const {
        const float reach = std::max(s.params.stoppingDistance, kArriveEpsilon);
        if (Distance(V(ag.npos), target) > reach) return false;
        const dtPolyRef from = ag.corridor.getFirstPoly();
        if (!from) return false;
        float t = 0, normal[3];
        int visited = 0;
        query->raycast(from, ag.npos, F(target), Filter(), &t, normal, nullptr, &visited, 0);
        return t == FLT_MAX;
    }

    // Slides the end of a planned path to a nearby new target; false when the target
    // can't be reached that way and needs a new plan.
    bool MoveTarget(dtCrowdAgent& ag, Vec3 target) {
        if (!PathPlanned(ag) || ag.partial || Distance(V(ag.corridor.getTarget()), target) > kRetargetRange)
            return false;
        if (!ag.corridor.moveTargetPosition(F(target), query, Filter())) return false;
        if (dtVdist2DSqr(ag.corridor.getTarget(), F(target)) > 0.01f * 0.01f) return false;
        // The slide keeps the old height; put the end exactly on the target.
        const int n = ag.corridor.getPathCount();
        std::copy_n(ag.corridor.getPath(), n, corridorCopy.begin());
        ag.corridor.setCorridor(F(target), corridorCopy.data(), n);
        ag.targetRef = ag.corridor.getLastPoly();
        dtVcopy(ag.targetPos, F(target));
        return true;
    }

    // Length of the path from the agent to the end of its corridor.
    float PathLength(const dtCrowdAgent& ag) const {
        int n = 0;
        const float* end = ag.corridor.getTarget();
        const dtStatus st = query->findStraightPath(ag.npos, end, ag.corridor.getPath(), ag.corridor.getPathCount(),
                                                    cornerVerts.data(), nullptr, nullptr, &n,
                                                    kMaxCorners);
        if (dtStatusFailed(st) || n == 0) return dtVdist(ag.npos, end);
        float length = 0;
        const float* prev = ag.npos;
        for (int i = 0; i < n; ++i) {
            length += dtVdist(prev, &cornerVerts[size_t(3 * i)]);
            prev = &cornerVerts[size_t(3 * i)];
        }
        return length + dtVdist(prev, end);  // zero unless the corner buffer ran out
    }

    // Distance left through the corners the crowd found this frame (at most four);
    // the full walk only when those don't reach the end but are already short.
    float DistanceToEnd(const dtCrowdAgent& ag, float within) const {
        if (ag.ncorners == 0) return dtVdist(ag.npos, ag.corridor.getTarget());
        float length = dtVdist(ag.npos, ag.cornerVerts);
        for (int i = 1; i < ag.ncorners; ++i) length += dtVdist(&ag.cornerVerts[3 * (i - 1)], &ag.cornerVerts[3 * i]);
        const bool reachesEnd = ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END;
        if (reachesEnd || length > within) return length;
        return PathLength(ag);
    }

    // Detour slows every agent over the last two radii before the end of its path, in
    // proportion to the distance left. An agent that doesn't brake gets its top speed
    // raised by the inverse of that, so it walks in at full speed (and halts on arrival).
    float NoBrakeFactor(const Slot& s, dtCrowdAgent& ag) const {
        if (s.params.autoBraking || s.stopped || !s.hasDestination || s.arrived || !PathPlanned(ag)) return 1;
        float verts[3 * DT_CROWDAGENT_MAX_CORNERS];
        unsigned char flags[DT_CROWDAGENT_MAX_CORNERS];
        dtPolyRef polys[DT_CROWDAGENT_MAX_CORNERS];
        const int n = ag.corridor.findCorners(verts, flags, polys, DT_CROWDAGENT_MAX_CORNERS, query, Filter());
        if (n == 0 || !(flags[n - 1] & DT_STRAIGHTPATH_END)) return 1;
        const float slowDown = 2.0f * s.params.radius;
        const float left = dtVdist2D(ag.npos, &verts[3 * (n - 1)]);
        return left >= slowDown ? 1.0f : slowDown / std::max(left, 0.01f);
    }

    void UpdateFacing(Slot& s, const dtCrowdAgent& ag, float dt) {
        const float vx = ag.vel[0], vz = ag.vel[2];
        if (vx * vx + vz * vz < 1e-4f) return;
        const float want = detmath::Atan2(vx, vz) * kRad2Deg;
        const float turn = DeltaAngle(s.yaw, want);
        const float step = s.params.angularSpeed * dt;
        s.yaw = std::fabs(turn) <= step ? want : s.yaw + std::copysign(step, turn);
    }
};

NavCrowd::NavCrowd(const NavMesh& mesh, const NavCrowdSettings& settings) : impl_(std::make_unique<Impl>()) {
    InstallNavAllocators();
    Impl& m = *impl_;
    m.settings = settings;
    if (settings.maxAgents < 1 || settings.maxAgents > kMaxCrowdAgents) {
        m.settings.maxAgents = std::clamp(settings.maxAgents, 1, kMaxCrowdAgents);
        LOG_WARN("NavCrowd: maxAgents %d is outside 1..%d; using %d", settings.maxAgents, kMaxCrowdAgents,
                 m.settings.maxAgents);
    }
    if (!std::isfinite(settings.maxAgentRadius) || settings.maxAgentRadius <= 0) {
        m.settings.maxAgentRadius = NavCrowdSettings{}.maxAgentRadius;
        LOG_WARN("NavCrowd: maxAgentRadius %g is not a positive length; using %g", double(settings.maxAgentRadius),
                 double(m.settings.maxAgentRadius));
    }
    dtNavMesh* nav = NavMeshAccess::Detour(mesh);
    m.crowd = dtAllocCrowd();
    m.query = dtAllocNavMeshQuery();
    if (!m.crowd || !m.query || !m.crowd->init(m.settings.maxAgents, m.settings.maxAgentRadius, nav) ||
        dtStatusFailed(m.query->init(nav, kQueryNodes))) {
        LOG_ERROR("NavCrowd: could not set up a crowd of %d agents; every agent will be refused", m.settings.maxAgents);
        dtFreeCrowd(m.crowd);
        m.crowd = nullptr;
        return;
    }
    // Medium-quality avoidance: a few dozen velocity samples per agent and frame.
    dtObstacleAvoidanceParams avoid = *m.crowd->getObstacleAvoidanceParams(0);
    avoid.velBias = 0.5f;
    avoid.adaptiveDivs = 5;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 2;
    m.crowd->setObstacleAvoidanceParams(0, &avoid);
    m.slots.resize(size_t(m.settings.maxAgents));
}

NavCrowd::~NavCrowd() = default;

AgentId NavCrowd::AddAgent(Vec3 position, const NavAgentParams& params) {
    Impl& m = *impl_;
    auto refuse = [&](const std::string& why) {
        if (m.settings.logRefusals)
            LOG_WARN("NavCrowd: agent at (%g, %g, %g) refused: %s", double(position.x), double(position.y),
                     double(position.z), why.c_str());
        return AgentId{};
    };
    if (!m.crowd) return refuse("the crowd could not be set up");
    if (!IsFinite(position)) return refuse("the position is not finite");
    if (std::string why = ParamsProblem(params, m.settings.maxAgentRadius); !why.empty()) return refuse(why);
    float snapped[3];
    const Vec3 e = m.settings.placementExtents;
    if (!m.Nearest(position, e, snapped)) {
        char buf[120];
        std::snprintf(buf, sizeof buf, "no navigation mesh within (%g, %g, %g) m of it", double(e.x), double(e.y),
                      double(e.z));
        return refuse(buf);
    }
    const dtCrowdAgentParams d = ToDetour(params, false, false);
    const int index = m.crowd->addAgent(snapped, &d);
    if (index < 0) return refuse("the crowd is full (" + std::to_string(m.settings.maxAgents) + " agents)");

    Impl::Slot& s = m.slots[size_t(index)];
    const uint32_t generation = s.generation;
    s = Impl::Slot{};
    s.generation = generation;
    s.alive = true;
    s.params = params;
    ++m.count;
    return {uint32_t(index), generation};
}

void NavCrowd::RemoveAgent(AgentId id) {
    Impl::Slot* s = impl_->Live(id);
    if (!s) return;
    impl_->crowd->removeAgent(int(id.index));
    s->alive = false;
    if (++s->generation == 0) s->generation = 1;
    --impl_->count;
}

bool NavCrowd::IsValid(AgentId id) const { return impl_->Live(id) != nullptr; }
int NavCrowd::AgentCount() const { return impl_->count; }
int NavCrowd::MaxAgents() const { return impl_->settings.maxAgents; }

bool NavCrowd::SetDestination(AgentId id, Vec3 destination) {
    Impl& m = *impl_;
    Impl::Slot* s = m.Write(id);
    if (!s) return false;
    auto refuse = [&](const char* why) {
        if (!s->warnedDestination && m.settings.logRefusals)
            LOG_WARN("NavCrowd: agent %u destination (%g, %g, %g) refused: %s; it keeps its old destination", id.index,
                     double(destination.x), double(destination.y), double(destination.z), why);
        s->warnedDestination = true;
        return false;
    };
    if (!IsFinite(destination)) return refuse("not a finite position");
    float onMesh[3];
    const dtPolyRef ref = m.Nearest(destination, m.settings.destinationExtents, onMesh);
    if (!ref) return refuse("no navigation mesh near it");
    s->warnedDestination = false;

    const Vec3 target = V(onMesh);
    if (s->hasDestination && LengthSquared(target - s->destination) < 1e-8f) return true;
    s->destination = target;
    s->hasDestination = true;
    s->arrived = false;
    s->retargetPending = false;

    dtCrowdAgent& ag = m.Agent(id);
    if (m.AlreadyThere(ag, *s, target)) {
        m.Arrive(id, *s);
        return true;
    }
    if (m.MoveTarget(ag, target)) return true;
    if (PathPending(ag) && Distance(V(ag.targetPos), target) <= kRetargetRange) {
        // Replanning every frame would never let a long search finish; bend the end once it has.
        s->retargetPending = true;
        return true;
    }
    m.crowd->requestMoveTarget(int(id.index), ref, onMesh);
    return true;
}

void NavCrowd::ClearDestination(AgentId id) {
    Impl::Slot* s = impl_->Write(id);
    if (!s) return;
    impl_->crowd->resetMoveTarget(int(id.index));
    Halt(impl_->Agent(id));
    s->hasDestination = false;
    s->arrived = false;
    s->retargetPending = false;
}

bool NavCrowd::Warp(AgentId id, Vec3 position) {
    Impl& m = *impl_;
    Impl::Slot* s = m.Write(id);
    if (!s) return false;
    auto refuse = [&](const char* why) {
        if (m.settings.logRefusals)
            LOG_WARN("NavCrowd: agent %u warp to (%g, %g, %g) refused: %s; it stays where it is", id.index,
                     double(position.x), double(position.y), double(position.z), why);
        return false;
    };
    if (!IsFinite(position)) return refuse("not a finite position");
    float snapped[3];
    const dtPolyRef ref = m.Nearest(position, m.settings.placementExtents, snapped);
    if (!ref) return refuse("no navigation mesh near it");

    // What Detour's addAgent sets up, done in place so the id stays.
    dtCrowdAgent& ag = m.Agent(id);
    m.crowd->resetMoveTarget(int(id.index));
    ag.corridor.reset(ref, snapped);
    ag.boundary.reset();
    ag.partial = false;
    ag.topologyOptTime = 0;
    ag.targetReplanTime = 0;
    ag.nneis = 0;
    ag.ncorners = 0;
    ag.desiredSpeed = 0;
    dtVcopy(ag.npos, snapped);
    Halt(ag);
    ag.state = DT_CROWDAGENT_STATE_WALKING;
    s->finalApproach = false;
    s->speedFactor = 1;
    s->retargetPending = false;
    m.PushParams(id, *s);
    // The old path starts where the agent no longer is: plan again from here.
    if (s->hasDestination) {
        s->hasDestination = false;
        SetDestination(id, s->destination);
    }
    return true;
}

void NavCrowd::SetFacing(AgentId id, Quat facing) {
    Impl::Slot* s = impl_->Write(id);
    if (!s) return;
    const Vec3 forward = facing * Vec3::Forward();
    if (!IsFinite(forward) || forward.x * forward.x + forward.z * forward.z < 1e-8f) return;
    s->yaw = detmath::Atan2(forward.x, forward.z) * kRad2Deg;
}

bool NavCrowd::SetSpeed(AgentId id, float speed) {
    Impl::Slot* s = impl_->Write(id);
    if (!s) return false;
    NavAgentParams p = s->params;
    p.speed = speed;
    return SetParams(id, p);
}

bool NavCrowd::SetParams(AgentId id, const NavAgentParams& params) {
    Impl& m = *impl_;
    Impl::Slot* s = m.Write(id);
    if (!s) return false;
    if (std::string why = ParamsProblem(params, m.settings.maxAgentRadius); !why.empty()) {
        if (m.settings.logRefusals)
            LOG_WARN("NavCrowd: agent %u parameters refused: %s; the old ones stay", id.index, why.c_str());
        return false;
    }
    s->params = params;
    m.PushParams(id, *s);
    return true;
}

NavAgentParams NavCrowd::Params(AgentId id) const {
    const Impl::Slot* s = impl_->Live(id);
    return s ? s->params : NavAgentParams{};
}

void NavCrowd::Stop(AgentId id) {
    Impl& m = *impl_;
    Impl::Slot* s = m.Write(id);
    if (!s || s->stopped) return;
    s->stopped = true;
    m.PushParams(id, *s);
    Halt(m.Agent(id));
}

void NavCrowd::Resume(AgentId id) {
    Impl& m = *impl_;
    Impl::Slot* s = m.Write(id);
    if (!s || !s->stopped) return;
    s->stopped = false;
    m.PushParams(id, *s);
}

bool NavCrowd::IsStopped(AgentId id) const {
    const Impl::Slot* s = impl_->Live(id);
    return s && s->stopped;
}

Vec3 NavCrowd::Position(AgentId id) const {
    return impl_->Live(id) ? V(impl_->Agent(id).npos) : Vec3{};
}

Vec3 NavCrowd::Velocity(AgentId id) const {
    return impl_->Live(id) ? V(impl_->Agent(id).vel) : Vec3{};
}

Quat NavCrowd::Facing(AgentId id) const {
    const Impl::Slot* s = impl_->Live(id);
    return s ? Quat::AngleAxis(s->yaw, Vec3::Up()) : Quat{};
}

Vec3 NavCrowd::Destination(AgentId id) const {
    const Impl::Slot* s = impl_->Live(id);
    return s && s->hasDestination ? s->destination : Vec3{};
}

bool NavCrowd::HasDestination(AgentId id) const {
    const Impl::Slot* s = impl_->Live(id);
    return s && s->hasDestination;
}

float NavCrowd::RemainingDistance(AgentId id) const {
    const Impl::Slot* s = impl_->Live(id);
    if (!s || !s->hasDestination) return 0;
    const dtCrowdAgent& ag = impl_->Agent(id);
    if (s->arrived || !PathPlanned(ag)) return Distance(V(ag.npos), s->destination);
    return impl_->PathLength(ag);
}

bool NavCrowd::HasArrived(AgentId id) const {
    const Impl::Slot* s = impl_->Live(id);
    return s && s->arrived;
}

bool NavCrowd::IsPathPartial(AgentId id) const {
    const Impl::Slot* s = impl_->Live(id);
    if (!s || !s->hasDestination || s->arrived) return false;
    const dtCrowdAgent& ag = impl_->Agent(id);
    return PathPlanned(ag) && ag.partial;
}

void NavCrowd::Update(float dt) {
    Impl& m = *impl_;
    if (!m.crowd) return;
    if (!(dt > 0) || !std::isfinite(dt)) {
        if (!m.warnedDt)
            LOG_WARN("NavCrowd: Update(%g) ignored: the frame time must be a positive number of seconds", double(dt));
        m.warnedDt = true;
        return;
    }

    for (size_t i = 0; i < m.slots.size(); ++i) {
        Impl::Slot& s = m.slots[i];
        if (!s.alive) continue;
        const AgentId id{uint32_t(i), s.generation};
        dtCrowdAgent& ag = m.Agent(id);
        // A destination that moved while its path was being planned: bend the path now
        // that it exists (or plan again if it can't be bent that far).
        if (s.retargetPending && !PathPending(ag)) {
            s.retargetPending = false;
            float onMesh[3];
            if (!m.MoveTarget(ag, s.destination)) {
                if (const dtPolyRef ref = m.Nearest(s.destination, m.settings.destinationExtents, onMesh))
                    m.crowd->requestMoveTarget(int(i), ref, onMesh);
            }
        }
        const float zone = s.params.stoppingDistance + 2.0f * s.params.radius;
        const bool near = s.hasDestination && !s.arrived && PathPlanned(ag) && !ag.partial &&
                          m.DistanceToEnd(ag, zone) <= zone;
        const float factor = near ? m.NoBrakeFactor(s, ag) : 1.0f;
        if (near != s.finalApproach || factor != s.speedFactor) {
            s.finalApproach = near;
            s.speedFactor = factor;
            m.PushParams(id, s);
        }
    }

    m.crowd->update(dt, nullptr);

    for (size_t i = 0; i < m.slots.size(); ++i) {
        Impl::Slot& s = m.slots[i];
        if (!s.alive) continue;
        const AgentId id{uint32_t(i), s.generation};
        dtCrowdAgent& ag = m.Agent(id);
        if (s.hasDestination && !s.arrived && PathPlanned(ag) && !ag.partial) {
            float reach = std::max(s.params.stoppingDistance, kArriveEpsilon);
            // Without braking it would walk past the end next frame: it halts here instead.
            if (!s.params.autoBraking) reach = std::max(reach, dtVlen(ag.vel) * dt);
            if (m.DistanceToEnd(ag, reach) <= reach) m.Arrive(id, s);
        }
        m.UpdateFacing(s, ag, dt);
    }
}

} // namespace platform
