#pragma once
// The mission tables of the mission menu's levels: name, task text, date,
// location and enemies to kill, each indexed by mission number - 1. A data
// holder set up by the designers; the menu's loader and the typewriters of the
// mission information read it.
//
// A mission number outside a table is a fault of the data: the look-ups below
// answer an empty text (or no kill count) and say so once per table.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"

namespace platform {
template <class T> class TypeBuilder;
}

namespace game {

class AllMissionInfo : public platform::Component {
public:
    // ---- designer fields ----
    std::vector<std::string> MissionName;
    std::vector<std::string> MissionTask;
    std::vector<std::string> MissionDate;
    std::vector<std::string> MissionLocation;
    std::vector<int32_t> TotalKillInMission;

    static void Describe(platform::TypeBuilder<AllMissionInfo>& t);

    /// The entry of `table` (one of the string tables above, named `field`) for mission
    /// `missionNo`, counted from 1; an empty text, with one log line per table, when the
    /// mission is outside it.
    const std::string& Entry(const std::vector<std::string>& table, const char* field, int32_t missionNo) const;
    /// TotalKillInMission for `missionNo`, or nothing (one log line) when it is outside the table.
    std::optional<int32_t> KillsIn(int32_t missionNo) const;

private:
    void OutsideTable(const char* field, int32_t missionNo, size_t size) const;
};

} // namespace game
