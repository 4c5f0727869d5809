#pragma once
// Splits a level's enemies into areas fought one after another: only the first
// area's enemies are present when the level starts, and when as many kills as
// the current area has enemies have been reported, the next area's enemies
// appear. The level's game manager reports each kill through checkClearArea.
//
// The scene provides the areas in GPTargetArea, in the order they are fought.
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace platform {
template <class T> class TypeBuilder;
template <class R> class RecordBuilder;
}

namespace game {

class Target : public platform::Component {
public:
    // One area, written in a scene as {"Enemyies": ["Zombie1", "Zombie2"]}.
    struct GP_TargetArea {
        std::vector<platform::ObjectRef> Enemyies; // name bound by scenes; keep spelling
        int32_t killEnemy = 0;                     // kills counted while this area was current

        static void Describe(platform::RecordBuilder<GP_TargetArea>& r);
    };

    // ---- designer fields ----
    std::vector<GP_TargetArea> GPTargetArea;  // the areas, in the order they are fought

    // ---- public working state ----
    int32_t TotalArea = 0;    // number of areas, taken when the level starts
    int32_t currentArea = 0;  // index of the area being fought; equals the number of areas once all are cleared

    static void Describe(platform::TypeBuilder<Target>& t);

    void Start() override;

    /// Counts one kill for the current area and brings in the next area once it is cleared.
    /// Kills reported after the last area was cleared are ignored.
    void checkClearArea();

private:
    void ShowArea(size_t area, bool active);
};

} // namespace game
