#pragma once
// AnimalSpawner's twin for the spawn points tagged "Animal spawn position2"
// (with a group object "Animals" of its own) that refills itself: whenever no
// active object tagged "animal" is left and its count is used up, five more
// come, one every spawnWait seconds, without end.
//
// The scene provides two or more spawn points, animal templates tagged "animal"
// carrying a SplineFollower, and the path template.
#include <cstdint>
#include <vector>

#include "enemies/WaveSpawner.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class AnimalSpawner2 : public WaveSpawner {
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

    AnimalSpawner2();
    static void Describe(platform::TypeBuilder<AnimalSpawner2>& t);

    void Update() override;

    /// Sets how many remain to spawn and starts spawning again.
    void reSpawnEnemies(int32_t count);

protected:
    SpawnSlots Slots() override;
};

} // namespace game
