#include "enemies/AnimalSpawner.h"

#include "platform/reflect/type_registry.h"

namespace game {

using namespace platform;

namespace {
const SpawnRules kRules = {
    .groupName = "Animals",
    .spawnTag = "Animal spawn position",
    .templatesField = "animals",
    .countField = "animalCount",
    .choice = TemplateChoice::Random,
    .path = PathGiving::ToSplineFollowers,
    .wholeBatch = false,
    .givesWayNearPlayer = true,
};
} // namespace

AnimalSpawner::AnimalSpawner() : WaveSpawner(kRules) {}

void AnimalSpawner::Describe(TypeBuilder<AnimalSpawner>& t) {
    t.Field("Player", &AnimalSpawner::Player)
        .Field("animals", &AnimalSpawner::animals)
        .Field("Paths", &AnimalSpawner::Paths)
        .Field("animalCount", &AnimalSpawner::animalCount)
        .Field("spawnWait", &AnimalSpawner::spawnWait)
        .Field("randomSpawnPositions", &AnimalSpawner::randomSpawnPositions)
        .Field("animalParent", &AnimalSpawner::animalParent)
        .Field("spawnObjects", &AnimalSpawner::spawnObjects)
        .Field("currentSpawnPosition", &AnimalSpawner::currentSpawnPosition)
        .Method("reSpawnEnemies", &AnimalSpawner::reSpawnEnemies)
        .Method("SpawnWaves", &AnimalSpawner::SpawnWaves);
}

SpawnSlots AnimalSpawner::Slots() {
    // The animals' start and wave pauses are 0 s: each resumes on the next frame.
    return {.templates = animals,
            .spawnObjects = spawnObjects,
            .currentSpawnPosition = currentSpawnPosition,
            .count = animalCount,
            .group = animalParent,
            .randomSpawnPositions = randomSpawnPositions,
            .spawnWait = spawnWait,
            .player = &Player,
            .paths = &Paths};
}

void AnimalSpawner::reSpawnEnemies(int32_t count) {
    animalCount = count;
    StartRoutine(SpawnWaves(), "SpawnWaves");
}

VELMORA_REGISTER_COMPONENT(AnimalSpawner)

} // namespace game
