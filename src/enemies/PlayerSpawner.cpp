/*
 * Sets WaveSpawner up for the player's allies and leaves the spawning to it. The constructor
 * passes the fixed rules to the base class, and Slots gives it this component's own fields, so
 * scenes keep their field names while the base works with common ones.
 */
#include "enemies/PlayerSpawner.h"

#include "platform/reflect/type_registry.h"

namespace game {

using namespace platform;

namespace {
// With LastToFirst and a PlayerCount of 3, the templates are used in the order 2, 1, 0.
// templatesField and countField spell names that Describe registers, so the two places have to
// change together.
const SpawnRules kRules = {
    .groupName = "DummyPlayers",
    .spawnTag = "Player spawn position",
    .templatesField = "dummyPlayers",
    .countField = "PlayerCount",
    .choice = TemplateChoice::LastToFirst,
    .path = PathGiving::None,
    .wholeBatch = false,
    .givesWayNearPlayer = false,
};
} // namespace

PlayerSpawner::PlayerSpawner() : WaveSpawner(kRules) {}

void PlayerSpawner::Describe(TypeBuilder<PlayerSpawner>& t) {
    t.Field("dummyPlayers", &PlayerSpawner::dummyPlayers)
        .Field("startEnemyCount", &PlayerSpawner::startEnemyCount)
        .Field("spawnWait", &PlayerSpawner::spawnWait)
        .Field("waveWait", &PlayerSpawner::waveWait)
        .Field("startWait", &PlayerSpawner::startWait)
        .Field("extraEnemiesPerWave", &PlayerSpawner::extraEnemiesPerWave)
        .Field("randomSpawnPositions", &PlayerSpawner::randomSpawnPositions)
        .Field("PlayerCount", &PlayerSpawner::PlayerCount)
        .Field("playerParrent", &PlayerSpawner::playerParrent)
        .Field("spawnObjects", &PlayerSpawner::spawnObjects)
        .Field("currentSpawnPosition", &PlayerSpawner::currentSpawnPosition)
        .Method("SpawnWaves", &PlayerSpawner::SpawnWaves);
}

// startWait and waveWait are whole numbers, and a braced initialiser takes no implicit narrowing
// from int32_t to float, hence the casts.
SpawnSlots PlayerSpawner::Slots() {
    return {.templates = dummyPlayers,
            .spawnObjects = spawnObjects,
            .currentSpawnPosition = currentSpawnPosition,
            .count = PlayerCount,
            .group = playerParrent,
            .randomSpawnPositions = randomSpawnPositions,
            .spawnWait = spawnWait,
            .startWait = static_cast<float>(startWait),
            .waveWait = static_cast<float>(waveWait)};
}

VELMORA_REGISTER_COMPONENT(PlayerSpawner)

} // namespace game
