#include "enemies/AnimalSpawner.h"

#include "enemies/AnimalSpawnerFields.h"
#include "platform/reflect/type_registry.h"

namespace game {

using namespace platform;

namespace {
const SpawnRules kRules = {
    .groupName = "Animals",
    .spawnTag = "Animal spawn position",
    .templatesField = "animals",
    .countField = "animalCount",
    .choice = TemplateChoice::Random,
    .path = PathGiving::ToSplineFollowers,
    .wholeBatch = false,
    .givesWayNearPlayer = true,
};
} // namespace

AnimalSpawner::AnimalSpawner() : WaveSpawner(kRules) {}

void AnimalSpawner::Describe(TypeBuilder<AnimalSpawner>& t) { DescribeAnimalSpawnerFields(t); }

SpawnSlots AnimalSpawner::Slots() { return AnimalSpawnSlots(*this); }

void AnimalSpawner::reSpawnEnemies(int32_t count) {
    animalCount = count;
    StartRoutine(SpawnWaves(), "SpawnWaves");
}

VELMORA_REGISTER_COMPONENT(AnimalSpawner)

} // namespace game
