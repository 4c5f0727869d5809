#pragma once
// What the two animal spawners share: their designer fields (under the same
// names in both), how those are handed to the spawning algorithm, and starting
// again with a new count. Each spawner names its spawn points' tag in its rules.
//
// Animals come one at a time, each walking a copy of the path template
// Paths[0] laid out from its spawn point: a copy of a random animal template at
// the spawn points, under a group object "Animals", then one every spawnWait
// seconds until animalCount is used up.
#include <cstdint>
#include <vector>

#include "enemies/WaveSpawner.h"
#include "platform/reflect/type_registry.h"

namespace game {

class AnimalSpawnerBase : public WaveSpawner {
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

    /// Sets how many remain to spawn and starts spawning again.
    void reSpawnEnemies(int32_t count);

    /// The rules of an animal spawner whose spawn points carry `spawnTag` (kept for the program's life).
    static constexpr SpawnRules Rules(const char* spawnTag) {
        return {.groupName = "Animals",
                .spawnTag = spawnTag,
                .templatesField = "animals",
                .countField = "animalCount",
                .choice = TemplateChoice::Random,
                .path = PathGiving::ToSplineFollowers,
                .wholeBatch = false,
                .givesWayNearPlayer = true};
    }

protected:
    explicit AnimalSpawnerBase(const SpawnRules& rules) : WaveSpawner(rules) {}

    /// Registers the shared fields and methods under a spawner type's own name.
    template <class T>
    static void DescribeShared(platform::TypeBuilder<T>& t);

    SpawnSlots Slots() override;
};

template <class T>
void AnimalSpawnerBase::DescribeShared(platform::TypeBuilder<T>& t) {
    using platform::ObjectRef;
    t.template Field<ObjectRef>("Player", &T::Player)
        .template Field<std::vector<ObjectRef>>("animals", &T::animals)
        .template Field<std::vector<ObjectRef>>("Paths", &T::Paths)
        .template Field<int32_t>("animalCount", &T::animalCount)
        .template Field<float>("spawnWait", &T::spawnWait)
        .template Field<bool>("randomSpawnPositions", &T::randomSpawnPositions)
        .template Field<ObjectRef>("animalParent", &T::animalParent)
        .template Field<std::vector<ObjectRef>>("spawnObjects", &T::spawnObjects)
        .template Field<int32_t>("currentSpawnPosition", &T::currentSpawnPosition)
        .Method("reSpawnEnemies", static_cast<void (T::*)(int32_t)>(&T::reSpawnEnemies))
        .Method("SpawnWaves", &T::SpawnWaves);
}

} // namespace game
