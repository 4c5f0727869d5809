#pragma once
// NavPathFollower: sends the NavMeshAgent on its object from point to point of
// its path over the navigation mesh, taking the next point once the agent is
// within `reachDistance` of the one it heads for (or has arrived). The agent's
// own fields (speed, stopping distance) govern the walk. With "pingPong" the
// points are taken 0, 1, ..., n-1, n-2, ..., 0, 1, ...; "loop" goes on from the
// first after the last; "none" stops at the last. The object must carry a
// NavMeshAgent.
#include <vector>

#include "platform/core/handle.h"
#include "platform/waypoints/path_follower.h"

namespace platform {

class NavMeshAgent;

class NavPathFollower : public PathFollower {
public:
    // ---- designer fields ----
    float reachDistance = 0.5f;  // metres: a point this near counts as reached

    static void Describe(TypeBuilder<NavPathFollower>& t);

    void Update() override;

    /// Index of the point the agent heads for.
    int CurrentPoint() const { return walk_.index; }

protected:
    bool Begin(const std::vector<Vec3>& points) override;
    void Halt() override;

private:
    // Per-run state: a copy starts fresh.
    struct Walk {
        ComponentRef<NavMeshAgent> agent;
        int index = 0;
        int step = 1;       // +1 or -1 (ping-pong on the way back)
        bool sent = false;  // the agent took the destination
        Walk() = default;
        Walk(const Walk&) {}
        Walk& operator=(const Walk&) { return *this; }
    };
    Walk walk_;
};

} // namespace platform
