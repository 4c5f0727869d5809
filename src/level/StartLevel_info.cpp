/*
 * Chooses what a level shows first from the PlayerPref flag IsComeFromMenu, which it reads once
 * and then clears. From the menu it brings up one of two information panels; otherwise it shows
 * the task text and switches on FlyingCamera.
 */
#include "level/StartLevel_info.h"

#include "level/MissionInfoPanel.h"
#include "level/TaskTextDisplay.h"
#include "platform/core/log.h"
#include "platform/reflect/type_registry.h"
#include "state/GameServices.h"
#include "state/PlayerPref.h"

namespace game {

using namespace platform;

void StartLevel_info::Describe(TypeBuilder<StartLevel_info>& t) {
    t.Field("Level_One_info", &StartLevel_info::Level_One_info)
        .Field("other_level_info", &StartLevel_info::other_level_info)
        .Field("FlyingCamera", &StartLevel_info::FlyingCamera);
}

void StartLevel_info::Start() {
    LOG_INFO("mission no = %d  come from menu %s", PlayerPref::MissionNo,
             PlayerPref::IsComeFromMenu ? "True" : "False");
    if (PlayerPref::IsComeFromMenu) {
        if (PlayerPref::MissionNo == 1 || PlayerPref::MissionNo == 2) {
            if (Required(Level_One_info, *this, "Level_One_info")) {
                SetActive(Level_One_info, true);
                // The panel object is activated first and filled 0.05 s later by the routine.
                StartRoutine(ShowFirstPanel(), "ShowFirstPanel");
            }
        } else if (Required(other_level_info, *this, "other_level_info")) {
            SetActive(other_level_info, true);
        }
    } else {
        if (auto* display = Object().GetComponent<TaskTextDisplay>())
            display->ShowTaskText();
        else
            SetUpFault(*this, "(object)", "carries no TaskTextDisplay; the task text is not shown");
        SetActive(FlyingCamera, true);
    }
    // Cleared on each path, so a restart takes the other branch unless the flag is set again.
    PlayerPref::IsComeFromMenu = false;
}

Routine StartLevel_info::ShowFirstPanel() {
    co_await WaitSeconds(0.05f);
    // Resolved again after the wait, since the object may have been destroyed meanwhile.
    GameObject* info = Level_One_info.Get();
    if (auto* panel = info ? info->GetComponent<MissionInfoPanel>() : nullptr)
        panel->Show();
    else
        SetUpFault(*this, "Level_One_info", "carries no MissionInfoPanel; the mission information is not shown");
}

VELMORA_REGISTER_COMPONENT(StartLevel_info)

} // namespace game
