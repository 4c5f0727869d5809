#include "enemies/AnimalSpawner2.h"

#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"

namespace game {

using namespace platform;

namespace {
const SpawnRules kRules = {
    .groupName = "Animals",
    .spawnTag = "Animal spawn position2",
    .templatesField = "animals",
    .countField = "animalCount",
    .choice = TemplateChoice::Random,
    .path = PathGiving::ToSplineFollowers,
    .wholeBatch = false,
    .givesWayNearPlayer = true,
};
constexpr int32_t kRefill = 5; // animals brought back each time the last one is gone
} // namespace

AnimalSpawner2::AnimalSpawner2() : WaveSpawner(kRules) {}

void AnimalSpawner2::Describe(TypeBuilder<AnimalSpawner2>& t) {
    t.Field("Player", &AnimalSpawner2::Player)
        .Field("animals", &AnimalSpawner2::animals)
        .Field("Paths", &AnimalSpawner2::Paths)
        .Field("animalCount", &AnimalSpawner2::animalCount)
        .Field("spawnWait", &AnimalSpawner2::spawnWait)
        .Field("randomSpawnPositions", &AnimalSpawner2::randomSpawnPositions)
        .Field("animalParent", &AnimalSpawner2::animalParent)
        .Field("spawnObjects", &AnimalSpawner2::spawnObjects)
        .Field("currentSpawnPosition", &AnimalSpawner2::currentSpawnPosition)
        .Method("reSpawnEnemies", &AnimalSpawner2::reSpawnEnemies)
        .Method("SpawnWaves", &AnimalSpawner2::SpawnWaves);
}

SpawnSlots AnimalSpawner2::Slots() {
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

void AnimalSpawner2::reSpawnEnemies(int32_t count) {
    animalCount = count;
    StartRoutine(SpawnWaves(), "SpawnWaves");
}

void AnimalSpawner2::Update() {
    if (animalCount > 0 || GetWorld().FindWithTag("animal")) return;
    animalCount = kRefill;
    StartRoutine(SpawnWaves(), "SpawnWaves");
}

VELMORA_REGISTER_COMPONENT(AnimalSpawner2)

} // namespace game
