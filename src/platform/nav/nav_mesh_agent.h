#pragma once
// NavMeshAgent: walks its object over the navigation mesh. When enabled it joins
// the world's NavSystem where its object stands (moved onto the nearest point of
// the mesh); each frame the system moves the object to the agent's position and
// turns it toward its walk. It leaves when disabled or destroyed.
//
//   NavMeshAgent* agent = Object().GetComponent<NavMeshAgent>();
//   agent->SetDestination(player->GetTransform().Position());
//   agent->speed = distance >= 100 ? 20.0f : 10.0f;   // takes effect this frame
//   if (agent->RemainingDistance() <= agent->stoppingDistance) ...
//
// Moving the object by other code warps the agent there. Without a mesh (a scene
// without NavMeshGeometry) the agent stays put and logs that once; bad field values
// or a position that isn't finite log one line and leave the agent out.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/indexed_list.h"
#include "platform/core/math.h"
#include "platform/nav/nav_crowd.h"

namespace platform {

template <class T> class TypeBuilder;
class NavSystem;

class NavMeshAgent : public Component {
public:
    // ---- designer fields (read every frame: changes apply to the walk in progress) ----
    float speed = 3.5f;             // metres per second, top walking speed
    float angularSpeed = 120.0f;    // degrees per second the object turns toward its walk
    float acceleration = 8.0f;      // metres per second squared, for starting, turning and braking
    float stoppingDistance = 0.0f;  // metres: arrives, and halts, this near its destination
    float radius = 0.5f;            // metres; other agents keep this far from its centre
    float height = 2.0f;            // metres
    bool autoBraking = true;        // slows over the last metre; false: full speed until it halts

    static void Describe(TypeBuilder<NavMeshAgent>& t);

    // ---- walking ----
    /// Sends the agent to `target`, or to the nearest point of the mesh when `target`
    /// lies off it. Cheap to call every frame with a moving target. False, with one log
    /// line until a destination is accepted, for a point that isn't finite or has no mesh
    /// near it (the old destination stays), and for an agent that isn't walking (disabled,
    /// no mesh, left out). Before the scene's mesh is built the destination is kept and
    /// taken up once the agent joins.
    bool SetDestination(Vec3 target);
    /// The destination as accepted (on the mesh); the object's own position without one.
    Vec3 Destination() const;
    /// Metres along the path to the destination; the straight-line distance while the path
    /// is being planned, or after arrival; 0 without a destination.
    float RemainingDistance() const;
    /// True from an accepted SetDestination until the agent arrives or ResetPath().
    bool HasPath() const;
    /// Always false: paths are planned within the frame they are asked for (the remaining
    /// distance reads as the straight line meanwhile), so there is nothing to wait for.
    bool PathPending() const { return false; }
    /// True once the agent came within its stopping distance of its destination and halted.
    bool HasArrived() const;
    /// True when the destination can't be reached and the agent heads for the nearest point.
    bool IsPathPartial() const;
    /// Forgets the destination; the agent halts where it is.
    void ResetPath();

    /// A stopped agent halts at once and keeps its destination; un-stopping walks on.
    bool IsStopped() const { return run_.stopped; }
    void SetStopped(bool stopped);
    /// Metres per second; zero while not walking.
    Vec3 Velocity() const;
    /// Moves the agent and its object at once to the mesh point nearest `position`; the
    /// destination stays and is planned for afresh. False (one log line, nothing moves) for
    /// a point that isn't finite or has no mesh near it.
    bool Warp(Vec3 position);

    /// True while the agent is in the crowd, walking or standing on the mesh.
    bool IsOnNavMesh() const { return run_.state == State::Walking; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavSystem;

    enum class State : uint8_t {
        Off,      // not enabled, or the world has no navigation system
        Waiting,  // enabled; joins once the scene's mesh is built
        Walking,  // in the crowd
        NoMesh,   // the scene has no mesh; stands where it is
        LeftOut,  // bad values or a position off the mesh; stands where it is
    };
    enum Warning : uint16_t {
        kNoSystem = 1, kNoMesh = 2, kBadField = 4, kBadPosition = 8, kOffMesh = 16, kFull = 32,
        kBadDestination = 64, kNotWalking = 128, kBadWarp = 256, kMovedOffMesh = 512,
    };

    // Per-run state: a copy (a template instantiated) starts fresh.
    struct Run {
        State state = State::Off;
        NavSystem* system = nullptr;  // while registered with one
        ListSlot slot;         // place in the system's agent list
        AgentId id;
        bool stopped = false;
        bool hasPending = false;   // a destination given while waiting for the mesh
        Vec3 pending;
        NavAgentParams sent;       // the fields as last handed to the crowd (or refused)
        uint32_t version = 0;      // the transform's version when the system last wrote or read it
        Vec3 written;              // the placement the system last wrote
        Quat writtenFacing;
        uint16_t warned = 0;
        Run() = default;
        Run(const Run&) {}
        Run& operator=(const Run&) { return *this; }
    };

    NavAgentParams Params() const;
    /// The name of the first field that can't be used, or nullptr; fills its value and why not.
    const char* BadField(float maxRadius, float& value, const char*& why) const;
    bool WarnOnce(Warning w);
    NavSystem* System() const;

    Run run_;
};

} // namespace platform
