#pragma once
// Chooses, when a scene starts, which group of non-player characters is in it:
// every group is switched off and the one of the stored game type switched on
// (nothing writes that key, so it is always the first group). Then it switches
// itself off. The scene provides at least three groups in NpcGroups.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class MainMenu : public platform::Component {
public:
    // ---- designer fields ----
    std::vector<platform::ObjectRef> NpcGroups; // one group per game type; the first three must be set

    static void Describe(platform::TypeBuilder<MainMenu>& t);

    void Start() override;
};

} // namespace game
