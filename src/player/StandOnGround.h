#pragma once
// Puts a character back on its feet whenever it appears: as its object
// becomes active it looks for walkable ground up to `reach` units above or
// below where it was placed and stands on the nearest surface over its root
// (or, with none over it, the nearest one under it). A shape
// change places the new character by the old one's root, and the roots of the
// boy and the wolf do not sit at the same height (the boy comes back 5 units
// below the wolf's root); this keeps him on the street instead of under it.
// Where no ground is in reach the character stays where it was placed.
#include <vector>

#include "platform/core/component.h"
#include "platform/physics/physics.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class StandOnGround : public platform::Component {
public:
    // ---- designer fields ----
    float reach = 6.0f; // units above and below the placed root that are searched

    static void Describe(platform::TypeBuilder<StandOnGround>& t);

    void OnEnable() override;

private:
    std::vector<platform::RaycastHit> hits_;
};

} // namespace game
