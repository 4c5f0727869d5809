/*
 * Switches a notice object on and lets the coroutine HideLater switch it off again after a wait;
 * Start hides it first.
 */
#include "enemies/ExtraItemPanel.h"

#include "platform/reflect/type_registry.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

void ExtraItemPanel::Describe(TypeBuilder<ExtraItemPanel>& t) {
    t.Field("suicideNotice", &ExtraItemPanel::suicideNotice)
        .Field("noticeSeconds", &ExtraItemPanel::noticeSeconds)
        .Method("ShowSuicideNear", &ExtraItemPanel::ShowSuicideNear);
}

void ExtraItemPanel::Start() { SetActive(suicideNotice, false); }

void ExtraItemPanel::ShowSuicideNear() {
    if (!suicideNotice.Get()) {
        SetUpFault(*this, "suicideNotice", "is not set; the warning that a suicide attacker is near does not show");
        return;
    }
    SetActive(suicideNotice, true);
    // The earlier countdown must go first: with 3 s set and calls at 0 s and 2 s, it would hide
    // the notice at 3 s instead of 5 s.
    StopRoutine("HideLater");
    StartRoutine(HideLater(), "HideLater");
}

Routine ExtraItemPanel::HideLater() {
    co_await WaitSeconds(noticeSeconds);
    SetActive(suicideNotice, false);
}

VELMORA_REGISTER_COMPONENT(ExtraItemPanel)

} // namespace game
