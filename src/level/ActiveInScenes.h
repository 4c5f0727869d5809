#pragma once
// Keeps its object only in the scenes listed: in any other scene it switches
// the object off as it wakes, before anything on it starts. Lets one shared
// level scene carry the pieces only some levels have (level 1's story panels,
// the intro models of levels 6, 13 and 15) until each level has its own scene.
#include <cstdint>
#include <vector>

#include "platform/core/component.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class ActiveInScenes : public platform::Component {
public:
    // ---- designer fields ----
    std::vector<int32_t> sceneIndices; // build indices of the scenes that keep the object

    static void Describe(platform::TypeBuilder<ActiveInScenes>& t);

    void Awake() override;
};

} // namespace game
