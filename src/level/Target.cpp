/*
 * Releases enemies in groups by counting kills. Start() shows the first group and hides the rest;
 * each checkClearArea() call adds one kill to the current group and, at its size, moves the index
 * on and shows the next. Kills carry no identity, so a call counts for the current area whichever
 * enemy died.
 */
#include "level/Target.h"

#include <string>

#include "platform/core/log.h"
#include "platform/reflect/type_registry.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

void Target::GP_TargetArea::Describe(RecordBuilder<GP_TargetArea>& r) {
    r.Field("Enemyies", &GP_TargetArea::Enemyies).Field("killEnemy", &GP_TargetArea::killEnemy);
}

void Target::Describe(TypeBuilder<Target>& t) {
    t.Field("GPTargetArea", &Target::GPTargetArea)
        .Field("TotalArea", &Target::TotalArea)
        .Field("currentArea", &Target::currentArea)
        .Method("checkClearArea", &Target::checkClearArea);
}

void Target::Start() {
    TotalArea = static_cast<int32_t>(GPTargetArea.size());
    currentArea = 0;
    for (size_t area = 0; area < GPTargetArea.size(); ++area) ShowArea(area, area == 0);
}

void Target::checkClearArea() {
    // Past the last area there is nothing to count for (and nothing to read).
    if (currentArea < 0 || static_cast<size_t>(currentArea) >= GPTargetArea.size()) return;
    GP_TargetArea& area = GPTargetArea[static_cast<size_t>(currentArea)];
    area.killEnemy += 1;
    LOG_INFO("kill enemy  = %d", area.killEnemy);
    // With areas of 2 and 3 enemies, the second kill makes 2 < 2 false, so currentArea becomes 1
    // and three enemies appear. An area without enemies still takes one kill to pass.
    if (static_cast<size_t>(area.killEnemy) < area.Enemyies.size()) return;

    currentArea += 1;
    LOG_INFO("currentArea  = %d", currentArea);
    // After the last area the index equals the area count, and the guard above then ignores
    // further kills.
    if (static_cast<size_t>(currentArea) < GPTargetArea.size()) ShowArea(static_cast<size_t>(currentArea), true);
}

void Target::ShowArea(size_t area, bool active) {
    const std::vector<ObjectRef>& enemies = GPTargetArea[area].Enemyies;
    for (size_t i = 0; i < enemies.size(); ++i) {
        if (GameObject* enemy = enemies[i].Get()) {
            enemy->SetActive(active);
        } else {
            // An empty entry is a set-up fault: reported once, when the level starts.
            const std::string field = "GPTargetArea[" + std::to_string(area) + "].Enemyies[" + std::to_string(i) + "]";
            SetUpFault(*this, field.c_str(), "is not set (or its object was destroyed); the area counts it anyway");
        }
    }
}

VELMORA_REGISTER_COMPONENT(Target)

} // namespace game
