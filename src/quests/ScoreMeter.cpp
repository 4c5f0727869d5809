/*
 * Keeps one game-wide counter per country. Attackers credit a side by object name through
 * addScore, and the ranking panel later reads the same counters directly.
 */
#include "quests/ScoreMeter.h"

#include "platform/reflect/type_registry.h"

namespace game {

using namespace platform;

// ScoreScreen's table holds the addresses of these six variables, so they must remain statics.
int32_t ScoreMeter::Pakistan = 0;
int32_t ScoreMeter::India = 0;
int32_t ScoreMeter::Srilanka = 0;
int32_t ScoreMeter::China = 0;
int32_t ScoreMeter::Rusia = 0;
int32_t ScoreMeter::UK = 0;

void ScoreMeter::Describe(TypeBuilder<ScoreMeter>& t) {
    t.Method("addScore", &ScoreMeter::addScore)
        .Static("Pakistan", &ScoreMeter::Pakistan)
        .Static("India", &ScoreMeter::India)
        .Static("Srilanka", &ScoreMeter::Srilanka)
        .Static("China", &ScoreMeter::China)
        .Static("Rusia", &ScoreMeter::Rusia)
        .Static("UK", &ScoreMeter::UK);
}

// Statics outlive the component, so without this reset a new meter would go on from the previous
// one's counts.
void ScoreMeter::Start() { Pakistan = India = Srilanka = China = Rusia = UK = 0; }

// The comparison is exact and case-sensitive, so "India" without its suffix scores nothing.
void ScoreMeter::addScore(std::string_view playerName) {
    // "Pakistan" is matched by its plain name; the other sides only under the names
    // that copies of their templates carry.
    if (playerName == "Pakistan")
        ++Pakistan;
    else if (playerName == "India(Clone)")
        ++India;
    else if (playerName == "Srilanka(Clone)")
        ++Srilanka;
    else if (playerName == "China(Clone)")
        ++China;
    else if (playerName == "Rusia(Clone)")
        ++Rusia;
    else if (playerName == "UK(Clone)")
        ++UK;
}

VELMORA_REGISTER_COMPONENT(ScoreMeter)

} // namespace game
