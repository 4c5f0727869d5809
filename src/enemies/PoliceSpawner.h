#pragma once
// Brings police officers into the level one at a time: after startWait seconds,
// one copy of a random Police template at the spawn points tagged "Police spawn
// position", under the group object "Police", then one every spawnWait + waveWait
// seconds until policeCount is used up. Attackers leave copies of the templates
// named "Police", "Police1" and "Police2" alone.
//
// The scene provides two or more spawn points and the police templates.
#include <cstdint>
#include <vector>

#include "enemies/WaveSpawner.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class PoliceSpawner : public WaveSpawner {
public:
    // ---- designer fields ----
    platform::ObjectRef Player;                // the player character; may be empty
    std::vector<platform::ObjectRef> Police;   // the police templates, chosen at random
    int32_t startEnemyCount = 0;               // not read
    float spawnWait = 0;                       // seconds, scaled game time, after each copy
    int32_t waveWait = 0;                      // whole seconds, scaled game time, after spawnWait
    int32_t startWait = 0;                     // whole seconds, scaled game time, before the first copy
    int32_t extraEnemiesPerWave = 0;           // not read
    bool randomSpawnPositions = false;         // random instead of cyclic choice of the next spawn point
    int32_t policeCount = 0;                   // how many remain to spawn

    // ---- public working state ----
    platform::ObjectRef policeParent;          // the group "Police"
    std::vector<platform::ObjectRef> spawnObjects;
    int32_t currentSpawnPosition = 0;

    PoliceSpawner();
    static void Describe(platform::TypeBuilder<PoliceSpawner>& t);

    /// Sets how many remain to spawn and starts spawning again.
    void reSpawnEnemies(int32_t count);

protected:
    SpawnSlots Slots() override;
};

} // namespace game
