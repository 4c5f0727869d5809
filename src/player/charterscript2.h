#pragma once
// The second patrolling walker the scenes use: the same walk as CharacterMove
// (see WaypointPatrol) with its own game-wide pair and a `playerCar` the
// scenes fill. It answers contacts and does nothing with them.
#include "platform/core/handle.h"
#include "player/WaypointPatrol.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class charterscript2 : public WaypointPatrol {
public:
    charterscript2() : WaypointPatrol(lifeBarChecker, timeSpawn) {}
    charterscript2(const charterscript2& other) = default;

    platform::ObjectRef playerCar; // kept for the scenes that set it

    static bool lifeBarChecker;
    static float timeSpawn;

    static void Describe(platform::TypeBuilder<charterscript2>& t);

    void OnCollisionEnter(const platform::Collision& collision) override;
};

} // namespace game
