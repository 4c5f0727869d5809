/*
 * Turns the designer fields into a walk. StartMove ends any current walk, resolves the path and
 * the loop kind, fills run_.points and lets the derived Begin decide whether the follower is
 * moving.
 */
#include "platform/waypoints/path_follower.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace platform {

void PathFollower::Start() {
    if (onStart) StartMove();
}

void PathFollower::SetPath(WaypointPath* path) {
    pathContainer = path;
    if (run_.moving) StartMove();
}

void PathFollower::StartMove() {
    Stop();
    WaypointPath* path = pathContainer.Get();
    if (!path) {
        Fault("noPath", "pathContainer", "is not set (or its path was destroyed); the follower stands still");
        return;
    }
    // Settled before Begin, which may ask Loop(): SplineFollower closes its curve by it.
    if (loopType == "none") {
        run_.loop = PathLoop::Once;
    } else if (loopType == "pingPong") {
        run_.loop = PathLoop::PingPong;
    } else {
        if (loopType != "loop") Fault("badLoop", "loopType", "is not one of \"none\", \"loop\", \"pingPong\"; it loops");
        run_.loop = PathLoop::Loop;
    }
    path->GetPoints(run_.points);
    run_.moving = Begin(run_.points);
}

void PathFollower::Stop() {
    // Halt runs only for a walk under way, so StartMove can call Stop every time.
    if (run_.moving) Halt();
    run_.moving = false;
}

void PathFollower::Fault(const char* kind, const char* field, const char* problem) {
    GetWorld().Faults().Report(*this, field, problem, kind);
}

} // namespace platform
