#pragma once
// Brings animals into the level one at a time at the spawn points tagged
// "Animal spawn position" (see AnimalSpawnerBase), until animalCount is used up.
//
// The scene provides two or more spawn points, animal templates carrying a
// SplineFollower, and the path template.
#include "enemies/AnimalSpawnerBase.h"

namespace game {

class AnimalSpawner : public AnimalSpawnerBase {
public:
    AnimalSpawner();
    static void Describe(platform::TypeBuilder<AnimalSpawner>& t);
};

} // namespace game
