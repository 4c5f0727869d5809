/*
 * Walks an object along a list of waypoints, with a forward ray that can take it out of play.
 * Start copies the waypoints into Targets once; each Update casts the ray and, unless it ends the
 * walk, calls Move, which steps towards Targets[counter] and picks the next waypoint on arrival.
 */
#include "player/WaypointPatrol.h"

#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

void WaypointPatrol::Start() {
    *lifeBarChecker_ = false;
    *timeSpawn_ = 0.0f;
    Targets.clear();
    if (const GameObject* path = pathsGiven.Get()) {
        const Transform& t = path->GetTransform();
        Targets.reserve(t.ChildCount());
        for (size_t i = 0; i < t.ChildCount(); ++i) Targets.push_back(ObjectRef(&t.GetChild(i)->Owner()));
    }
    // A counter supplied by the scene is overwritten here; the walk begins at the first waypoint.
    counter = 0;
    if (!pathsGiven.Get())
        SetUpFault(*this, "pathsGiven", "is not set; the walker stands still");
    else if (Targets.size() < 2)
        SetUpFault(*this, "pathsGiven", "has fewer than two waypoints; the walker stands still");
}

void WaypointPatrol::Update() {
    Transform& self = GetTransform();
    const Vec3 forward = self.Forward();
    const Vec3 origin = self.Position() + frontoffSets;
    RaycastHit h;
    if (!Raycast(GetWorld(), {.origin = origin, .direction = forward, .maxDistance = kProbeLength}, h) || !h.object) {
        Move();
        return;
    }
    hit = h.object;
    if (h.object->Name() == "boxend") {
        Object().SetActive(false);
        return;
    }
    Move();
    *lifeBarChecker_ = false;
}

void WaypointPatrol::Move() {
    if (isCollideWithPoliceCar) return;
    const int32_t n = static_cast<int32_t>(Targets.size());
    if (n < 2 || counter < 0 || counter >= n) return;
    const GameObject* waypoint = Targets[static_cast<size_t>(counter)].Get();
    if (!waypoint) {
        GetWorld().Faults().Report(*this, "pathsGiven", "lost a waypoint during play; the walker stands still", "lost");
        return;
    }
    Transform& self = GetTransform();
    const Vec3 w = waypoint->GetTransform().Position();
    const Vec3 p = MoveTowards(self.Position(), w, speed * Time().DeltaTime());
    self.SetPosition(p);
    // Aims at the waypoint's x and z but at the walker's own height, so it turns without tilting.
    self.LookAt({w.x, p.y, w.z});
    const bool arrived = Distance(w, p) < kArrived;
    if (!isComplete) {
        if (arrived && counter == n - 1)
            isComplete = true;
        else if (arrived)
            ++counter;
        return;
    }
    if (arrived) {
        // With three waypoints, arriving at 2 only sets isComplete; the next frame lowers counter
        // to 1. Arriving at 1 clears the flag and heads for 0, so the arrival there already counts
        // upwards again.
        if (counter == 1) isComplete = false;
        --counter;
    }
}

} // namespace game
