#include "enemies/AnimalSpawner2.h"

#include "platform/core/world.h"

namespace game {

using namespace platform;

namespace {
constexpr SpawnRules kRules = AnimalSpawner2::Rules("Animal spawn position2");
constexpr int32_t kRefill = 5; // animals brought back each time the last one is gone
} // namespace

AnimalSpawner2::AnimalSpawner2() : AnimalSpawnerBase(kRules) {}

void AnimalSpawner2::Describe(TypeBuilder<AnimalSpawner2>& t) { DescribeShared(t); }

void AnimalSpawner2::Update() {
    if (animalCount > 0 || GetWorld().FindWithTag("animal")) return;
    animalCount = kRefill;
    // A spawning routine still in its last pause takes up the new count itself.
    StartRoutineOnce("SpawnWaves", [this] { return SpawnWaves(); });
}

VELMORA_REGISTER_COMPONENT(AnimalSpawner2)

} // namespace game
