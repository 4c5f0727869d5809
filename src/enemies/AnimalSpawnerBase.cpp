#include "enemies/AnimalSpawnerBase.h"

namespace game {

using namespace platform;

SpawnSlots AnimalSpawnerBase::Slots() {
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

void AnimalSpawnerBase::reSpawnEnemies(int32_t count) {
    animalCount = count;
    StartRoutine(SpawnWaves(), "SpawnWaves");
}

} // namespace game
