#pragma once
// Puts the vehicle chosen on the vehicle screen into the level: a copy of
// `models[n - 1]` for the chosen model n (excavatorselectionscript.bus, 1..4;
// 1 when the screen was never opened) at this object's place, handed the
// level's walking character and the walking controls it puts away while
// driving. A choice with no model falls back to the first one there is.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class VehicleSpawner : public platform::Component {
public:
    // ---- designer fields ----
    std::vector<platform::ObjectRef> models;          // templates, in the vehicle screen's order
    platform::ObjectRef player;                       // the walking character
    std::vector<platform::ObjectRef> walkingControls; // the walker's on-screen controls

    // ---- working state ----
    platform::ObjectRef spawned;                      // the vehicle put in the level
    int32_t model = 0;                                // which of models it is, 1..4

    static void Describe(platform::TypeBuilder<VehicleSpawner>& t);

    void Start() override;
};

} // namespace game
