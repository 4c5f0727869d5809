/*
 * Polls the static enemyCounter each frame and turns its growth into calls on the Target: with 3
 * reported and 5 counted, checkClearArea runs twice.
 */
#include "enemies/AreaKillReporter.h"

#include "level/Target.h"
#include "level/TimeController.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

void AreaKillReporter::Describe(TypeBuilder<AreaKillReporter>& t) { t.Field("target", &AreaKillReporter::target); }

void AreaKillReporter::Start() {
    if (!target) target = GetWorld().FindObjectOfType<Target>();
    if (!target) SetUpFault(*this, "target", "is not set and the scene has no Target; kills are not reported");
    // Kills counted before this point are taken as already told.
    reported_ = TimeController::enemyCounter;
}

void AreaKillReporter::Update() {
    const int32_t kills = TimeController::enemyCounter;
    // The counter starts again from 0 when a level starts: follow it down.
    if (kills < reported_) reported_ = kills;
    Target* areas = target.Get();
    // Advances even without a Target, so kills do not pile up as unreported.
    for (; reported_ < kills; ++reported_)
        if (areas) areas->checkClearArea();
}

VELMORA_REGISTER_COMPONENT(AreaKillReporter)

} // namespace game
