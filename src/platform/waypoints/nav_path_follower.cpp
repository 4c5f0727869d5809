/*
 * Walks an agent along the path one destination at a time. Begin checks the set-up and sends the
 * agent to point 0; Update waits until it is near enough, picks the next index from the step and
 * the loop kind, and sends it on. walk_.sent tells whether the agent took the latest destination;
 * until it has, arrival is not tested.
 */
#include "platform/waypoints/nav_path_follower.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/reflect/type_registry.h"

namespace platform {

void NavPathFollower::Describe(TypeBuilder<NavPathFollower>& t) {
    DescribeShared(t);
    t.Field("reachDistance", &NavPathFollower::reachDistance);
}
VELMORA_REGISTER_COMPONENT(NavPathFollower)

bool NavPathFollower::Begin(const std::vector<Vec3>& points) {
    if (points.empty()) {
        Fault("tooFewPoints", "pathContainer", "names a path without points; the follower stands still");
        return false;
    }
    if (!std::isfinite(reachDistance) || reachDistance < 0) {
        Fault("badValue", "reachDistance", "is not a distance of 0 or more (metres); the follower stands still");
        return false;
    }
    walk_.agent = Object().GetComponent<NavMeshAgent>();
    if (!walk_.agent) {
        Fault("noAgent", "pathContainer", "cannot be walked: the object carries no NavMeshAgent; it stands still");
        return false;
    }
    walk_.index = 0;
    walk_.step = 1;
    walk_.sent = walk_.agent->SetDestination(points[0]);
    return true;
}

void NavPathFollower::Halt() {
    if (NavMeshAgent* agent = walk_.agent.Get()) agent->ResetPath();
}

void NavPathFollower::Update() {
    if (!IsMoving()) return;
    NavMeshAgent* agent = walk_.agent.Get();
    // The agent can go away during the walk. Stop still calls Halt, which copes with an empty
    // reference.
    if (!agent) {
        Stop();
        return;
    }
    const std::vector<Vec3>& points = Points();
    // An agent that could not take the point yet (its mesh not built, say) is asked again.
    if (!walk_.sent) {
        walk_.sent = agent->SetDestination(points[static_cast<size_t>(walk_.index)]);
        return;
    }
    if (!agent->HasArrived() && agent->RemainingDistance() > reachDistance) return;

    const int last = static_cast<int>(points.size()) - 1;
    int next = walk_.index + walk_.step;
    if (next > last || next < 0) {
        switch (Loop()) {
        case PathLoop::Once:
            // Finished, unlike Stop, does not call Halt, so the agent keeps its path and can cover
            // the rest of the way within reachDistance.
            Finished();
            return;
        case PathLoop::Loop: next = 0; break;
        case PathLoop::PingPong:
            // With four points, index 3 and step 1 would lead to 4, so the step becomes -1 and the
            // next index 2. A lone point has no neighbour, so it is sent to 0 again.
            walk_.step = -walk_.step;
            next = last > 0 ? walk_.index + walk_.step : 0;
            break;
        }
    }
    walk_.index = next;
    walk_.sent = agent->SetDestination(points[static_cast<size_t>(next)]);
}

} // namespace platform
