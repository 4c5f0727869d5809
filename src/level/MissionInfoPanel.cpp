/*
 * Fills a panel from the mission number and task held in PlayerPref at the moment Show() is
 * called, so both must be set beforehand.
 */
#include "level/MissionInfoPanel.h"

#include <string>

#include "platform/reflect/type_registry.h"
#include "state/GameServices.h"
#include "state/PlayerPref.h"

namespace game {

using namespace platform;

void MissionInfoPanel::Describe(TypeBuilder<MissionInfoPanel>& t) {
    t.Field("panel", &MissionInfoPanel::panel)
        .Field("title", &MissionInfoPanel::title)
        .Field("task", &MissionInfoPanel::task)
        .Method("Show", &MissionInfoPanel::Show);
}

void MissionInfoPanel::Show() {
    SetActive(panel ? panel : ObjectRef(&Object()), true);
    // Title and task are optional and skipped when unset; MissionNo 3 gives "Mission 3".
    if (title) ShowText(title, "Mission " + std::to_string(PlayerPref::MissionNo), *this, "title");
    if (task) ShowText(task, PlayerPref::MissionTask, *this, "task");
}

VELMORA_REGISTER_COMPONENT(MissionInfoPanel)

} // namespace game
