#pragma once
// Characters walking over a navigation mesh: each agent has a destination, a
// speed and a stopping distance, steers round walls and round other agents,
// and halts once it is within its stopping distance of where it was sent.
//
// The crowd knows nothing of scene objects. Agents are named by
// generation-checked ids; a call with a removed agent's id is a no-op that
// returns a neutral value, never a dangling access. The caller owns the clock:
// Update(dt) advances every agent by dt seconds.
#include <cstdint>
#include <memory>

#include "platform/core/math.h"

namespace platform {

class NavMesh;

/// Names an agent of one NavCrowd. Generation 0 never names an agent, so a
/// default-constructed id is null.
struct AgentId {
    uint32_t index = 0;
    uint32_t generation = 0;

    constexpr bool IsNull() const { return generation == 0; }
    constexpr bool operator==(const AgentId&) const = default;
};

/// An agent's body and gait. Sizes in metres, times in seconds.
struct NavAgentParams {
    float radius = 0.5f;            // metres; other agents keep this far from its centre
    float height = 2.0f;            // metres
    float speed = 3.5f;             // metres per second, top walking speed
    float acceleration = 8.0f;      // metres per second squared, for starting and turning
    float angularSpeed = 120.0f;    // degrees per second the facing turns toward the walking direction
    float stoppingDistance = 0.0f;  // metres: arrived (and halted) once this near the destination
    bool autoBraking = true;        // slows down over the last metre or so; false: full speed until it halts
};

struct NavCrowdSettings {
    int maxAgents = 1024;                     // fixed at creation; agents past it are refused
    float maxAgentRadius = 2.0f;              // metres; larger agents are refused
    Vec3 placementExtents{2.0f, 4.0f, 2.0f};  // metres: how far off the mesh AddAgent looks for it
    Vec3 destinationExtents{10.0f, 10.0f, 10.0f}; // metres: how far off the mesh a destination may lie
    bool logRefusals = true;  // false: refused calls only return false (a caller that names the object logs)
};

class NavCrowd {
public:
    /// A crowd walking on `mesh`, which must outlive it. Allocates every agent slot and
    /// search buffer here; later calls and frames don't allocate (a refusal's log line aside).
    explicit NavCrowd(const NavMesh& mesh, const NavCrowdSettings& settings = {});
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    /// Places an agent at the point of the mesh nearest `position`, standing still and
    /// facing +Z. Refused with one log line and a null id: a position that isn't finite
    /// or has no mesh within the placement extents, a negative or non-finite parameter,
    /// a radius over the crowd's maximum, or a full crowd.
    AgentId AddAgent(Vec3 position, const NavAgentParams& params = {});
    /// Removes the agent; its id (and every copy of it) goes stale.
    void RemoveAgent(AgentId id);
    bool IsValid(AgentId id) const;
    int AgentCount() const;
    int MaxAgents() const;

    /// Sends the agent to `destination`, or to the nearest point of the mesh when it lies
    /// off the mesh (within the destination extents). Cheap to call every frame with a
    /// moving target: a small move of the destination bends the current path instead of
    /// planning a new one, and an unchanged destination costs a comparison. Agents that
    /// are already within their stopping distance, in clear line, arrive at once.
    /// False, with one log line per agent until a destination is accepted, when the point
    /// isn't finite or has no mesh near it; the agent then keeps its old destination.
    bool SetDestination(AgentId id, Vec3 destination);
    /// Forgets the destination; the agent halts where it is.
    void ClearDestination(AgentId id);
    /// Top speed from now on, metres per second. A negative or non-finite speed is
    /// refused with one log line and the old speed stays.
    bool SetSpeed(AgentId id, float speed);
    /// Replaces every parameter, checked as AddAgent checks them (false and a log line).
    bool SetParams(AgentId id, const NavAgentParams& params);
    NavAgentParams Params(AgentId id) const;

    /// Moves the agent at once to the point of the mesh nearest `position` (within the
    /// placement extents), standing still; it keeps its destination and plans afresh from
    /// there. Refused with one log line (the agent stays) for a point that isn't finite or
    /// has no mesh near it.
    bool Warp(AgentId id, Vec3 position);
    /// Turns the agent to face along `facing`'s forward, seen from above (a rotation that
    /// looks straight up or down is ignored). The walk turns it again at its angular speed.
    void SetFacing(AgentId id, Quat facing);

    /// Halts the agent at once where it stands; it keeps its destination and path.
    void Stop(AgentId id);
    /// Walks on toward the kept destination after Stop().
    void Resume(AgentId id);
    bool IsStopped(AgentId id) const;

    Vec3 Position(AgentId id) const;
    /// Metres per second.
    Vec3 Velocity(AgentId id) const;
    /// The way the agent faces: turned about +Y toward its walking direction at its
    /// angular speed; it keeps its last facing while standing.
    Quat Facing(AgentId id) const;
    /// The destination as accepted (moved onto the mesh); zero without one.
    Vec3 Destination(AgentId id) const;
    bool HasDestination(AgentId id) const;
    /// Distance along the path to its end, metres. While a new path is still being
    /// planned (a frame or two for far destinations), the straight-line distance to the
    /// destination; after arrival, the straight-line distance left; 0 without a destination.
    /// Cost: a walk along the path's corners.
    float RemainingDistance(AgentId id) const;
    /// True once the agent came within its stopping distance of its destination and halted;
    /// false again when it is sent elsewhere.
    bool HasArrived(AgentId id) const;
    /// True when the destination can't be reached and the agent walks to the reachable
    /// point nearest it instead (where it waits, not arrived).
    bool IsPathPartial(AgentId id) const;

    /// Advances every agent by dt seconds (dt > 0; other values are ignored with a log
    /// line): path planning, steering, avoidance, movement, arrival. No allocation.
    /// Cost: about 3 microseconds per walking agent on a desktop core (500 agents in
    /// city streets: about 1.7 ms), most of it in avoidance between neighbours.
    void Update(float dt);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
