#pragma once
// AnimalSpawner's twin for the spawn points tagged "Animal spawn position2"
// (with a group object "Animals" of its own) that refills itself: whenever no
// active object tagged "animal" is left and its count is used up, five more
// come, one every spawnWait seconds, without end.
//
// The scene provides two or more spawn points, animal templates tagged "animal"
// carrying a SplineFollower, and the path template.
#include "enemies/AnimalSpawnerBase.h"

namespace game {

class AnimalSpawner2 : public AnimalSpawnerBase {
public:
    AnimalSpawner2();
    static void Describe(platform::TypeBuilder<AnimalSpawner2>& t);

    void Update() override;
};

} // namespace game
