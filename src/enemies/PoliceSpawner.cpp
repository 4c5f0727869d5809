/*
 * Sets WaveSpawner up for police: the constructor passes the rules, and Slots gives access to this
 * component's fields. Spawning can also be started again from outside with a fresh count, through
 * reSpawnEnemies.
 */
#include "enemies/PoliceSpawner.h"

#include "platform/reflect/type_registry.h"

namespace game {

using namespace platform;

namespace {
// givesWayNearPlayer belongs with the player entry that Slots fills in; the allies' spawner sets
// the rule to false and leaves that entry out.
const SpawnRules kRules = {
    .groupName = "Police",
    .spawnTag = "Police spawn position",
    .templatesField = "Police",
    .countField = "policeCount",
    .choice = TemplateChoice::Random,
    .path = PathGiving::None,
    .wholeBatch = false,
    .givesWayNearPlayer = true,
};
} // namespace

PoliceSpawner::PoliceSpawner() : WaveSpawner(kRules) {}

void PoliceSpawner::Describe(TypeBuilder<PoliceSpawner>& t) {
    t.Field("Player", &PoliceSpawner::Player)
        .Field("Police", &PoliceSpawner::Police)
        .Field("startEnemyCount", &PoliceSpawner::startEnemyCount)
        .Field("spawnWait", &PoliceSpawner::spawnWait)
        .Field("waveWait", &PoliceSpawner::waveWait)
        .Field("startWait", &PoliceSpawner::startWait)
        .Field("extraEnemiesPerWave", &PoliceSpawner::extraEnemiesPerWave)
        .Field("randomSpawnPositions", &PoliceSpawner::randomSpawnPositions)
        .Field("policeCount", &PoliceSpawner::policeCount)
        .Field("policeParent", &PoliceSpawner::policeParent)
        .Field("spawnObjects", &PoliceSpawner::spawnObjects)
        .Field("currentSpawnPosition", &PoliceSpawner::currentSpawnPosition)
        .Method("reSpawnEnemies", &PoliceSpawner::reSpawnEnemies)
        .Method("SpawnWaves", &PoliceSpawner::SpawnWaves);
}

// player is the address of the Player field, not of the character, so the pointer is non-null even
// when the reference is empty; whether a character is there has to be asked of the reference.
SpawnSlots PoliceSpawner::Slots() {
    return {.templates = Police,
            .spawnObjects = spawnObjects,
            .currentSpawnPosition = currentSpawnPosition,
            .count = policeCount,
            .group = policeParent,
            .randomSpawnPositions = randomSpawnPositions,
            .spawnWait = spawnWait,
            .startWait = static_cast<float>(startWait),
            .waveWait = static_cast<float>(waveWait),
            .player = &Player};
}

void PoliceSpawner::reSpawnEnemies(int32_t count) {
    // The count is set before the routine starts, because Slots hands policeCount to the spawning.
    // It replaces what was left: with 2 remaining, a call with 5 gives 5, not 7.
    policeCount = count;
    StartRoutine(SpawnWaves(), "SpawnWaves");
}

VELMORA_REGISTER_COMPONENT(PoliceSpawner)

} // namespace game
