#pragma once
// Editor marker of a point a camera or character looks at: a cyan wire sphere
// of radius 0.25 at the object, drawn only in the debug view, never in the game.
#include "platform/core/component.h"

namespace game {

class LookPoint : public platform::Component {
public:
    void OnDrawGizmos() override;
};

} // namespace game
