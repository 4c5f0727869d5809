#pragma once
// AnimalSpawner and AnimalSpawner2 carry the same designer fields under the same
// names; how those fields are described to scenes and handed to the spawning
// algorithm is written here once for both.
#include "enemies/WaveSpawner.h"
#include "platform/reflect/type_registry.h"

namespace game {

template <class T>
void DescribeAnimalSpawnerFields(platform::TypeBuilder<T>& t) {
    t.Field("Player", &T::Player)
        .Field("animals", &T::animals)
        .Field("Paths", &T::Paths)
        .Field("animalCount", &T::animalCount)
        .Field("spawnWait", &T::spawnWait)
        .Field("randomSpawnPositions", &T::randomSpawnPositions)
        .Field("animalParent", &T::animalParent)
        .Field("spawnObjects", &T::spawnObjects)
        .Field("currentSpawnPosition", &T::currentSpawnPosition)
        .Method("reSpawnEnemies", &T::reSpawnEnemies)
        .Method("SpawnWaves", &T::SpawnWaves);
}

template <class T>
SpawnSlots AnimalSpawnSlots(T& s) {
    // The animals' start and wave pauses are 0 s: each resumes on the next frame.
    return {.templates = s.animals,
            .spawnObjects = s.spawnObjects,
            .currentSpawnPosition = s.currentSpawnPosition,
            .count = s.animalCount,
            .group = s.animalParent,
            .randomSpawnPositions = s.randomSpawnPositions,
            .spawnWait = s.spawnWait,
            .player = &s.Player,
            .paths = &s.Paths};
}

} // namespace game
