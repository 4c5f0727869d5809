#pragma once
// At the start of a level entered from the mission menu, shows the mission
// information: the first panel for missions 1 and 2, the other panel for the
// rest. A level started again (not from the menu) shows the task text instead,
// so a restart skips the information panel.
//
// The scene provides: Level_One_info (carrying a MissionInfoPanel),
// other_level_info, FlyingCamera (may be left empty), and a TaskTextDisplay on
// this component's object.
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class StartLevel_info : public platform::Component {
public:
    // ---- designer fields ----
    platform::ObjectRef Level_One_info;
    platform::ObjectRef other_level_info;
    platform::ObjectRef FlyingCamera;

    static void Describe(platform::TypeBuilder<StartLevel_info>& t);

    void Start() override;

private:
    platform::Routine ShowFirstPanel();
};

} // namespace game
