/*
 * Binds the shared animal spawner to its own spawn-point tag; slots, fields and restarting come
 * from AnimalSpawnerBase.
 */
#include "enemies/AnimalSpawner.h"

namespace game {

using namespace platform;

namespace {
constexpr SpawnRules kRules = AnimalSpawner::Rules("Animal spawn position");
} // namespace

AnimalSpawner::AnimalSpawner() : AnimalSpawnerBase(kRules) {}

void AnimalSpawner::Describe(TypeBuilder<AnimalSpawner>& t) { DescribeShared(t); }

VELMORA_REGISTER_COMPONENT(AnimalSpawner)

} // namespace game
