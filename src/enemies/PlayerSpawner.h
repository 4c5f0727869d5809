#pragma once
// Brings the player's allies into the level one at a time: after startWait
// seconds, one copy at the current spawn point tagged "Player spawn position"
// (never moved aside for the player), under the group object "DummyPlayers",
// then one every spawnWait + waveWait seconds. Copies come from the last of the
// first PlayerCount templates down to the first, each once.
//
// The scene provides the spawn points and at least PlayerCount templates.
#include <cstdint>
#include <vector>

#include "enemies/WaveSpawner.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class PlayerSpawner : public WaveSpawner {
public:
    // ---- designer fields ----
    std::vector<platform::ObjectRef> dummyPlayers; // the ally templates; element PlayerCount - 1 comes first
    int32_t startEnemyCount = 0;                   // not read
    float spawnWait = 0;                           // seconds, scaled game time, after each copy
    int32_t waveWait = 0;                          // whole seconds, scaled game time, after spawnWait
    int32_t startWait = 0;                         // whole seconds, scaled game time, before the first copy
    int32_t extraEnemiesPerWave = 0;               // not read
    bool randomSpawnPositions = false;             // random instead of cyclic choice of the next spawn point
    int32_t PlayerCount = 0;                       // how many remain to spawn

    // ---- public working state ----
    platform::ObjectRef playerParrent;             // the group "DummyPlayers"; name bound by scenes; keep spelling
    std::vector<platform::ObjectRef> spawnObjects;
    int32_t currentSpawnPosition = 0;

    PlayerSpawner();
    static void Describe(platform::TypeBuilder<PlayerSpawner>& t);

protected:
    SpawnSlots Slots() override;
};

} // namespace game
