#pragma once
// A prop or character patrolling its waypoints (see WaypointPatrol): walks
// out and back along the children of `pathsGiven`, and leaves play at the end
// marker named "boxend".
#include "player/WaypointPatrol.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class CharacterMove : public WaypointPatrol {
public:
    CharacterMove() : WaypointPatrol(lifeBarChecker, timeSpawn) {}
    CharacterMove(const CharacterMove& other) = default;

    static bool lifeBarChecker; // cleared at start and whenever the probe meets anything but the end marker
    static float timeSpawn;     // set to 0 at start

    static void Describe(platform::TypeBuilder<CharacterMove>& t);
};

} // namespace game
