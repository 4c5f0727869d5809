/*
 * Defines the two statics that the constructor hands to the patrol base, and describes the
 * patrol's fields together with them under this type.
 */
#include "player/CharacterMove.h"

#include "platform/reflect/type_registry.h"

namespace game {

using namespace platform;

bool CharacterMove::lifeBarChecker = false;
float CharacterMove::timeSpawn = 0.0f;

void CharacterMove::Describe(TypeBuilder<CharacterMove>& t) {
    DescribePatrol<CharacterMove>(t);
    t.Static("lifeBarChecker", &CharacterMove::lifeBarChecker).Static("timeSpawn", &CharacterMove::timeSpawn);
}

VELMORA_REGISTER_COMPONENT(CharacterMove)

} // namespace game
