#pragma once
// Fills the level with hostile enemies in batches: after startWait seconds a
// whole batch of eneCount appears at once at the spawn points tagged "Enemy
// spawn position", under the group object "Enemies". Further batches follow,
// spawnWait seconds apart, only after reSpawnEnemies(true) and while budget is left.
//
// The scene provides the spawn points (two or more), the enemy templates and, when
// they carry a NavPathFollower, the path template in Paths[0].
#include <cstdint>
#include <vector>

#include "enemies/WaveSpawner.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class EnemySpawner : public WaveSpawner {
public:
    // ---- designer fields ----
    platform::ObjectRef Player;                 // the player character; may be empty
    std::vector<platform::ObjectRef> enemies;   // the enemy templates, chosen at random
    std::vector<platform::ObjectRef> Paths;     // element 0: the path template for enemies with a NavPathFollower
    float spawnWait = 0;                        // seconds, scaled game time, before a refill batch
    int32_t startWait = 0;                      // whole seconds, scaled game time, before every batch
    bool randomSpawnPositions = false;          // random instead of cyclic choice of the next spawn point
    bool canReSpwan = false;                    // name bound by scenes; keep spelling. Set false at creation
    int32_t eneCount = 0;                       // batch size; counts down while a batch is spawned
    int32_t totalCount = 0;                     // budget of enemies; the first batch is taken at creation

    // ---- public working state ----
    int32_t initialCount = 0;                   // the batch size as it was at creation
    platform::ObjectRef enemyParent;            // the group "Enemies"
    std::vector<platform::ObjectRef> spawnObjects;
    int32_t currentSpawnPosition = 0;           // index into spawnObjects of the next spawn point

    EnemySpawner();
    static void Describe(platform::TypeBuilder<EnemySpawner>& t);

    void Awake() override;

    /// Takes one more batch from the budget, if any is left, and spawns it; `can` says whether
    /// further batches follow on their own. With no budget left nothing changes.
    void reSpawnEnemies(bool can);
    /// The refill: waits spawnWait, takes a batch from the budget and spawns it.
    platform::Routine SpawnEnemies();

protected:
    SpawnSlots Slots() override;
    void AfterBatch() override;
};

} // namespace game
