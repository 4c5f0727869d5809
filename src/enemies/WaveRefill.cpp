/*
 * Compares the number of tagged enemies with a threshold each frame and has the spawner send its
 * next batch when too few stand.
 */
#include "enemies/WaveRefill.h"

#include "enemies/EnemySpawner.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

void WaveRefill::Describe(TypeBuilder<WaveRefill>& t) {
    t.Field("spawner", &WaveRefill::spawner).Field("refillBelow", &WaveRefill::refillBelow).Field("enemyTag", &WaveRefill::enemyTag);
}

void WaveRefill::Start() {
    if (!spawner) spawner = Object().GetComponent<EnemySpawner>();
}

void WaveRefill::Update() {
    EnemySpawner* s = spawner.Get();
    if (!s) {
        SetUpFault(*this, "spawner", "is not set and this object has no EnemySpawner; no waves are refilled");
        return;
    }
    // Not yet playing, a batch still to come, or nothing left to send: nothing to do.
    if (!s->IsActiveAndEnabled() || s->eneCount > 0 || s->totalCount < 1) return;
    // The clamp comes before the cast because a negative refillBelow would turn into a huge
    // unsigned number; at 0 or below nothing is refilled. With 3, two standing enemies bring a
    // batch and three do not.
    if (GetWorld().CountWithTag(enemyTag) >= static_cast<size_t>(refillBelow > 0 ? refillBelow : 0)) return;
    s->reSpawnEnemies(false);
}

VELMORA_REGISTER_COMPONENT(WaveRefill)

} // namespace game
