#pragma once
// Brings animals into the level one at a time, each walking a copy of the path
// template Paths[0] laid out from its spawn point: one copy of a random animal
// template at the spawn points tagged "Animal spawn position", under a group
// object "Animals", then one every spawnWait seconds until animalCount is used up.
//
// The scene provides two or more spawn points, animal templates carrying a
// SplineFollower, and the path template.
#include <cstdint>
#include <vector>

#include "enemies/WaveSpawner.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class AnimalSpawner : public WaveSpawner {
public:
    // ---- designer fields ----
    platform::ObjectRef Player;               // the player character; may be empty
    std::vector<platform::ObjectRef> animals; // the animal templates, chosen at random
    std::vector<platform::ObjectRef> Paths;   // element 0: the path template each animal walks
    int32_t animalCount = 0;                  // how many remain to spawn
    float spawnWait = 0;                      // seconds, scaled game time, after each copy
    bool randomSpawnPositions = false;        // random instead of cyclic choice of the next spawn point

    // ---- public working state ----
    platform::ObjectRef animalParent;         // the group "Animals"
    std::vector<platform::ObjectRef> spawnObjects;
    int32_t currentSpawnPosition = 0;

    AnimalSpawner();
    static void Describe(platform::TypeBuilder<AnimalSpawner>& t);

    /// Sets how many remain to spawn and starts spawning again.
    void reSpawnEnemies(int32_t count);

protected:
    SpawnSlots Slots() override;
};

} // namespace game
