#pragma once
// PathFollower: what the two path followers share: the path they walk, what
// they do at its last point, starting and stopping. SplineFollower glides its
// object along a smooth curve through the points; NavPathFollower sends the
// object's NavMeshAgent from point to point over the navigation mesh.
//
// A follower reads its path when it starts walking: before its first frame (with
// `onStart`), or when SetPath hands it a path. Spawners give each copy of a
// character a copy of a path template this way, before the copy's first frame.
// A follower without a usable path logs one line and stands still.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/waypoints/waypoint_path.h"

namespace platform {

template <class T> class TypeBuilder;

/// What a follower does at the last point of its path.
enum class PathLoop : uint8_t { Once, Loop, PingPong };

class PathFollower : public Component {
public:
    // ---- designer fields ----
    ComponentRef<WaypointPath> pathContainer; // the path walked; required to walk
    std::string loopType = "loop";            // at the last point: "none" stops, "loop" goes on from the first,
                                              // "pingPong" walks back
    bool onStart = true;                      // starts walking before its first frame

    /// Takes `path`; a follower that is walking starts over on it at once.
    void SetPath(WaypointPath* path);
    /// Starts walking from the first point (one log line, and no walk, without a usable path).
    void StartMove();
    /// Halts where it is; StartMove walks again from the first point.
    void Stop();
    bool IsMoving() const { return run_.moving; }

    void Start() override;

protected:
    /// Registers the shared fields and methods under a follower type's own name.
    template <class T>
    static void DescribeShared(TypeBuilder<T>& t);

    /// Takes up the points (world positions, in order); false, after its own log line, when they can't be walked.
    virtual bool Begin(const std::vector<Vec3>& points) = 0;
    virtual void Halt() {}

    PathLoop Loop() const { return run_.loop; }
    const std::vector<Vec3>& Points() const { return run_.points; }
    /// A walk that ends at its last point ("none") has got there.
    void Finished() { run_.moving = false; }
    /// Logs, once per follower, field and kind of fault (the world's set-up faults), that `field` `problem`.
    void Fault(const char* kind, const char* field, const char* problem);

private:
    // Per-run state: a copy (a template instantiated) starts fresh.
    struct Run {
        std::vector<Vec3> points;
        PathLoop loop = PathLoop::Loop;
        bool moving = false;
        Run() = default;
        Run(const Run&) {}
        Run& operator=(const Run&) { return *this; }
    };
    Run run_;
};

template <class T>
void PathFollower::DescribeShared(TypeBuilder<T>& t) {
    t.template Field<ComponentRef<WaypointPath>>("pathContainer", &T::pathContainer)
        .template Field<std::string>("loopType", &T::loopType)
        .template Field<bool>("onStart", &T::onStart)
        .Method("StartMove", &T::StartMove)
        .Method("Stop", &T::Stop);
}

} // namespace platform
