#pragma once
// The six country counters of the ranking: a credited kill adds one to its
// side. The counters are game-wide; a score meter zeroes them when it starts.
//
// Sits on the level's "GameManager" object, where the attackers find it.
#include <cstdint>
#include <string_view>

#include "platform/core/component.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class ScoreMeter : public platform::Component {
public:
    // ---- game-wide values ----
    static int32_t Pakistan;
    static int32_t India;
    static int32_t Srilanka;
    static int32_t China;
    static int32_t Rusia; // name bound by scenes; keep spelling
    static int32_t UK;

    static void Describe(platform::TypeBuilder<ScoreMeter>& t);

    void Start() override;

    /// Credits one point to the side named `playerName`: "Pakistan" as it is, the
    /// other sides only under their copies' names ("India(Clone)", ...). Any other
    /// name changes nothing.
    void addScore(std::string_view playerName);
};

} // namespace game
