#pragma once
// What CharacterMove and charterscript2 share: a walker that patrols the
// children of `pathsGiven` back and forth at `speed`, facing the waypoint it
// heads for, and leaves play (deactivated) when its forward probe, 3 units
// long from its position + `frontoffSets`, runs into an object named "boxend".
// Any other obstacle ahead does not stop it; `isCollideWithPoliceCar` holds it
// where it stands.
//
// The patrol goes 0, 1, ..., n-1, n-2, ..., 0, 1, ... over n waypoints; a
// waypoint counts as reached once it is less than 0.1 units away. A path of
// fewer than two waypoints has nowhere to walk back to: such a walker stands
// still (it still leaves at "boxend"), and the path is told once in the log.
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace game {

class WaypointPatrol : public platform::Component {
public:
    // ---- designer fields ----
    float speed = 0.0f;                  // units per second
    platform::ObjectRef pathsGiven;      // its children, in child order, are the waypoints
    platform::Vec3 frontoffSets;         // from the position to the probe's origin, world axes; keep spelling
    bool isCollideWithPoliceCar = false; // holds the walker still while true
    platform::ObjectRef temp;            // kept for the scenes that set it
    int32_t tag = 0;                     // kept for the scenes that set it

    // ---- working state ----
    std::vector<platform::ObjectRef> Targets; // the waypoints, taken at start
    int32_t counter = 0;                 // the waypoint headed for
    bool isComplete = false;             // false walking out to the last waypoint, true walking back
    platform::ObjectRef hit;             // what the probe last hit

    void Start() override;
    void Update() override;

    static constexpr float kProbeLength = 3.0f;
    static constexpr float kArrived = 0.1f;

protected:
    /// The concrete walker's own game-wide fields (each class keeps its own pair).
    WaypointPatrol(bool& lifeBarChecker, float& timeSpawn) : lifeBarChecker_(&lifeBarChecker), timeSpawn_(&timeSpawn) {}

    // Member pointers of this base are handed to the concrete type's builder as its own.
    template <class T, class B>
    static void DescribePatrol(B& t) {
        t.template Field<float>("speed", &T::speed)
            .template Field<platform::ObjectRef>("pathsGiven", &T::pathsGiven)
            .template Field<platform::Vec3>("frontoffSets", &T::frontoffSets)
            .template Field<bool>("isCollideWithPoliceCar", &T::isCollideWithPoliceCar)
            .template Field<platform::ObjectRef>("temp", &T::temp)
            .template Field<int32_t>("tag", &T::tag)
            .template Field<int32_t>("counter", &T::counter)
            .template Field<bool>("isComplete", &T::isComplete);
    }

private:
    void Move();

    bool* lifeBarChecker_;
    float* timeSpawn_;
};

} // namespace game
