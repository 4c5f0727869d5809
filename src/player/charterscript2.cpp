/*
 * Gives the patrol walk of WaypointPatrol its own registered type and its own pair of statics,
 * which the constructor hands to the base and the base's Start clears.
 */
#include "player/charterscript2.h"

#include "platform/reflect/type_registry.h"

namespace game {

using namespace platform;

bool charterscript2::lifeBarChecker = false;
float charterscript2::timeSpawn = 0.0f;

void charterscript2::Describe(TypeBuilder<charterscript2>& t) {
    DescribePatrol<charterscript2>(t);
    t.Field("playerCar", &charterscript2::playerCar)
        .Static("lifeBarChecker", &charterscript2::lifeBarChecker)
        .Static("timeSpawn", &charterscript2::timeSpawn);
}

void charterscript2::OnCollisionEnter(const Collision& /*collision*/) {}

VELMORA_REGISTER_COMPONENT(charterscript2)

} // namespace game
