#pragma once
// Clears two game-wide hit flags before its first frame: the player health
// system's mycounter and the attackers' isPlayerHitted, so a level entered
// after a hit does not start as if the player had just been struck. Placed
// once in a level. The flags are reached by name, so this works whichever of
// the two systems a build carries.
#include "platform/core/component.h"

namespace game {

class asdasdasd : public platform::Component {
public:
    void Start() override;
};

} // namespace game
