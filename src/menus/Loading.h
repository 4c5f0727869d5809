#pragma once
// The mission menu's loader: records the chosen mission in the game-wide state
// (number, task text, enemies to kill), shows that mission's loading slider and
// loads the scene whose build index is the mission number in the background,
// moving the slider with the load's progress.
//
// The scene provides info (an object carrying the mission tables, AllMissionInfo,
// whose MissionTask and TotalKillInMission are indexed by mission number - 1)
// and LoadingSliders (one slider object per mission, in mission order).
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/scenes/scene_manager.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class Loading : public platform::Component {
public:
    // ---- designer fields ----
    platform::ObjectRef info;                          // carries AllMissionInfo, the mission tables
    std::vector<platform::ObjectRef> LoadingSliders;   // per mission, entry mission - 1

    // ---- working state ----
    bool is_open_scene = false; // a load is running

    static void Describe(platform::TypeBuilder<Loading>& t);

    void Update() override;

    /// Records mission `levelname` (counted from 1) and loads build index `levelname` behind its slider.
    void LoadLevel(int32_t levelname);
    /// Loads build index `index` in the background and waits for it.
    platform::Routine LoadAsync(int32_t index);

private:
    void RecordMission(int32_t mission);

    platform::SceneLoadHandle async;
};

} // namespace game
