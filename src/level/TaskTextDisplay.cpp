/*
 * Shows the stored task text and hides it again through a delayed routine that each new call
 * restarts.
 */
#include "level/TaskTextDisplay.h"

#include "platform/reflect/type_registry.h"
#include "state/GameServices.h"
#include "state/PlayerPref.h"

namespace game {

using namespace platform;

void TaskTextDisplay::Describe(TypeBuilder<TaskTextDisplay>& t) {
    t.Field("taskText", &TaskTextDisplay::taskText)
        .Field("showSeconds", &TaskTextDisplay::showSeconds)
        .Method("ShowTaskText", &TaskTextDisplay::ShowTaskText);
}

void TaskTextDisplay::ShowTaskText() {
    if (!Required(taskText, *this, "taskText")) return;
    ShowText(taskText, PlayerPref::MissionTask, *this, "taskText");
    SetActive(taskText, true);
    // Without this, a second call at 3 s with showSeconds 4 would be hidden at 4 s instead of 7 s.
    StopRoutine("HideLater");
    if (showSeconds > 0) StartRoutine(HideLater(), "HideLater");
}

Routine TaskTextDisplay::HideLater() {
    co_await WaitSeconds(showSeconds);
    SetActive(taskText, false);
}

VELMORA_REGISTER_COMPONENT(TaskTextDisplay)

} // namespace game
