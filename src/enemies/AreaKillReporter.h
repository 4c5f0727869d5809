#pragma once
// Reports every enemy kill the level timer counts to the level's Target, one
// checkClearArea per kill, so a level fought area by area moves on as enemies
// die. It stands in for the kill handler of the level's game manager: put it on
// the object named "GP_Manager" of such a level.
//
// The scene provides a Target (in `target`, or else the first one in the scene).
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class Target;

class AreaKillReporter : public platform::Component {
public:
    // ---- designer fields ----
    platform::ComponentRef<Target> target;  // the areas told of each kill; empty: the scene's first Target

    static void Describe(platform::TypeBuilder<AreaKillReporter>& t);

    void Start() override;
    void Update() override;

private:
    int32_t reported_ = 0;  // kills told so far, as TimeController.enemyCounter counted them
};

} // namespace game
