#include "platform/waypoints/path_follower.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"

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
        Fault(kNoPath, "pathContainer", "is not set (or its path was destroyed); the follower stands still");
        return;
    }
    if (loopType == "none") {
        run_.loop = PathLoop::Once;
    } else if (loopType == "pingPong") {
        run_.loop = PathLoop::PingPong;
    } else {
        if (loopType != "loop") Fault(kBadLoop, "loopType", "is not one of \"none\", \"loop\", \"pingPong\"; it loops");
        run_.loop = PathLoop::Loop;
    }
    path->GetPoints(run_.points);
    run_.moving = Begin(run_.points);
}

void PathFollower::Stop() {
    if (run_.moving) Halt();
    run_.moving = false;
}

void PathFollower::Fault(FaultBit once, const char* field, const char* problem) {
    if (run_.faults & once) return;
    run_.faults |= once;
    LOG_WARN("%s on '%s': field '%s' %s", Type().name.c_str(), Object().Path().c_str(), field, problem);
}

} // namespace platform
