#pragma once
// Keeps a level's enemy waves coming: once the level's EnemySpawner has put out a
// batch, another batch is taken from its budget (reSpawnEnemies(false)) whenever
// fewer than refillBelow enemies are left standing, until the budget is spent.
// A level whose kill goal is larger than one batch puts it next to its spawner,
// so the street fills again as the player clears it instead of holding every
// enemy of the level at once.
//
// The scene provides the spawner (in `spawner`, or else on this object).
#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class EnemySpawner;

class WaveRefill : public platform::Component {
public:
    // ---- designer fields ----
    platform::ComponentRef<EnemySpawner> spawner;  // the waves to refill; empty: the one on this object
    int32_t refillBelow = 3;                       // another batch once fewer than this many stand
    std::string enemyTag = "Enemy";                // what counts as standing

    static void Describe(platform::TypeBuilder<WaveRefill>& t);

    void Start() override;
    void Update() override;
};

} // namespace game
