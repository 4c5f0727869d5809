#pragma once
// Editor marker of a look target: a solid cyan sphere of radius 0.25 at the
// object, drawn only in the debug view, never in the game.
#include "platform/core/component.h"

namespace game {

class LookTarget : public platform::Component {
public:
    void OnDrawGizmos() override;
};

} // namespace game
