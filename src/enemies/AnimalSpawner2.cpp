#include "enemies/AnimalSpawner2.h"

#include "platform/core/world.h"
#include "enemies/AnimalSpawnerFields.h"
#include "platform/reflect/type_registry.h"

namespace game {

using namespace platform;

namespace {
const SpawnRules kRules = {
    .groupName = "Animals",
    .spawnTag = "Animal spawn position2",
    .templatesField = "animals",
    .countField = "animalCount",
    .choice = TemplateChoice::Random,
    .path = PathGiving::ToSplineFollowers,
    .wholeBatch = false,
    .givesWayNearPlayer = true,
};
constexpr int32_t kRefill = 5; // animals brought back each time the last one is gone
} // namespace

AnimalSpawner2::AnimalSpawner2() : WaveSpawner(kRules) {}

void AnimalSpawner2::Describe(TypeBuilder<AnimalSpawner2>& t) { DescribeAnimalSpawnerFields(t); }

SpawnSlots AnimalSpawner2::Slots() { return AnimalSpawnSlots(*this); }

void AnimalSpawner2::reSpawnEnemies(int32_t count) {
    animalCount = count;
    StartRoutine(SpawnWaves(), "SpawnWaves");
}

void AnimalSpawner2::Update() {
    if (animalCount > 0 || GetWorld().FindWithTag("animal")) return;
    animalCount = kRefill;
    StartRoutine(SpawnWaves(), "SpawnWaves");
}

VELMORA_REGISTER_COMPONENT(AnimalSpawner2)

} // namespace game
