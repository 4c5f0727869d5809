/*
 * Keeps a budget of enemies around the batch spawning inherited from WaveSpawner. Awake pays for
 * the first batch; AfterBatch then decides whether SpawnEnemies follows, which waits, pays for
 * another batch and starts SpawnWaves again. That cycle ends once totalCount drops below 1 or
 * canReSpwan is false. reSpawnEnemies enters it from outside, without the wait.
 */
#include "enemies/EnemySpawner.h"

#include "platform/reflect/type_registry.h"

namespace game {

using namespace platform;

namespace {
const SpawnRules kRules = {
    .groupName = "Enemies",
    .spawnTag = "Enemy spawn position",
    .templatesField = "enemies",
    .countField = "eneCount",
    .choice = TemplateChoice::Random,
    .path = PathGiving::ToNavFollowers,
    .wholeBatch = true,
    .givesWayNearPlayer = true,
};
} // namespace

EnemySpawner::EnemySpawner() : WaveSpawner(kRules) {}

void EnemySpawner::Describe(TypeBuilder<EnemySpawner>& t) {
    t.Field("Player", &EnemySpawner::Player)
        .Field("enemies", &EnemySpawner::enemies)
        .Field("Paths", &EnemySpawner::Paths)
        .Field("spawnWait", &EnemySpawner::spawnWait)
        .Field("startWait", &EnemySpawner::startWait)
        .Field("randomSpawnPositions", &EnemySpawner::randomSpawnPositions)
        .Field("canReSpwan", &EnemySpawner::canReSpwan)
        .Field("eneCount", &EnemySpawner::eneCount)
        .Field("totalCount", &EnemySpawner::totalCount)
        .Field("initialCount", &EnemySpawner::initialCount)
        .Field("enemyParent", &EnemySpawner::enemyParent)
        .Field("spawnObjects", &EnemySpawner::spawnObjects)
        .Field("currentSpawnPosition", &EnemySpawner::currentSpawnPosition)
        .Method("reSpawnEnemies", &EnemySpawner::reSpawnEnemies)
        .Method("SpawnWaves", &EnemySpawner::SpawnWaves)
        .Method("SpawnEnemies", &EnemySpawner::SpawnEnemies);
}

void EnemySpawner::Awake() {
    WaveSpawner::Awake();
    // Kept because eneCount is used up by spawning; later batches are refilled from this copy.
    initialCount = eneCount;
    // With totalCount 12 and eneCount 5 this leaves 7; two refills then leave 2 and -3, so 15
    // enemies come in all.
    totalCount -= eneCount; // the first batch comes out of the budget now
    // Overrides a value set in the scene, so no batch follows the first until
    // reSpawnEnemies(true).
    canReSpwan = false;
}

SpawnSlots EnemySpawner::Slots() {
    return {.templates = enemies,
            .spawnObjects = spawnObjects,
            .currentSpawnPosition = currentSpawnPosition,
            .count = eneCount,
            .group = enemyParent,
            .randomSpawnPositions = randomSpawnPositions,
            .spawnWait = spawnWait,
            .startWait = static_cast<float>(startWait),
            .player = &Player,
            .paths = &Paths};
}

void EnemySpawner::AfterBatch() {
    if (totalCount >= 1 && canReSpwan) StartRoutine(SpawnEnemies(), "SpawnEnemies");
}

Routine EnemySpawner::SpawnEnemies() {
    co_await WaitSeconds(spawnWait);
    // The budget was tested before it is taken: the last batch may overdraw it.
    eneCount = initialCount;
    totalCount -= initialCount;
    StartRoutine(SpawnWaves(), "SpawnWaves");
}

void EnemySpawner::reSpawnEnemies(bool can) {
    // Comes before canReSpwan is touched, so a call with the budget spent leaves the flag as it
    // was.
    if (totalCount < 1) return;
    canReSpwan = can;
    eneCount = initialCount;
    totalCount -= initialCount;
    StartRoutine(SpawnWaves(), "SpawnWaves");
}

VELMORA_REGISTER_COMPONENT(EnemySpawner)

} // namespace game
