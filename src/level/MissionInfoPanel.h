#pragma once
// The mission information panel of the levels entered from the mission menu:
// Show() brings up the panel with the current mission's number and task, in the
// level's interface style (the panel and its texts are the scene's own).
//
// The scene provides: panel (the panel to show; the component's own object when
// left empty) and, optionally, title and task (interface texts on it).
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class MissionInfoPanel : public platform::Component {
public:
    // ---- designer fields ----
    platform::ObjectRef panel;
    platform::ObjectRef title; // receives "Mission " and the mission number
    platform::ObjectRef task;  // receives the mission's task text

    static void Describe(platform::TypeBuilder<MissionInfoPanel>& t);

    /// Shows the panel for PlayerPref.MissionNo and PlayerPref.MissionTask.
    void Show();
};

} // namespace game
