/*
 * Answers look-ups in the parallel mission tables by a mission number counted from 1. Both
 * look-ups use one bounds check against the size of the table they read, so the tables may differ
 * in length, and a miss is reported before the fallback is returned.
 */
#include "level/AllMissionInfo.h"

#include <string>

#include "platform/reflect/type_registry.h"
#include "state/GameServices.h"

namespace game {

using namespace platform;

namespace {

// Index of mission `missionNo` in a table of `size` entries, or `size` when it has none.
size_t IndexOf(int32_t missionNo, size_t size) {
    if (missionNo < 1) return size;
    // The test above keeps this subtraction from wrapping. In a table of 15, mission 15 gives 14,
    // and mission 16 gives 15, the size, which means no entry.
    const size_t i = static_cast<size_t>(missionNo) - 1;
    return i < size ? i : size;
}

} // namespace

void AllMissionInfo::Describe(TypeBuilder<AllMissionInfo>& t) {
    t.Field("MissionName", &AllMissionInfo::MissionName)
        .Field("MissionTask", &AllMissionInfo::MissionTask)
        .Field("MissionDate", &AllMissionInfo::MissionDate)
        .Field("MissionLocation", &AllMissionInfo::MissionLocation)
        .Field("TotalKillInMission", &AllMissionInfo::TotalKillInMission);
}

const std::string& AllMissionInfo::Entry(const std::vector<std::string>& table, const char* field,
                                         int32_t missionNo) const {
    // Static because a reference to it is returned; a local string would be gone before the caller
    // read it.
    static const std::string kEmpty;
    const size_t i = IndexOf(missionNo, table.size());
    if (i < table.size()) return table[i];
    OutsideTable(field, missionNo, table.size());
    return kEmpty;
}

std::optional<int32_t> AllMissionInfo::KillsIn(int32_t missionNo) const {
    const size_t i = IndexOf(missionNo, TotalKillInMission.size());
    if (i < TotalKillInMission.size()) return TotalKillInMission[i];
    OutsideTable("TotalKillInMission", missionNo, TotalKillInMission.size());
    return std::nullopt;
}

void AllMissionInfo::OutsideTable(const char* field, int32_t missionNo, size_t size) const {
    const std::string problem = "has no entry for mission " + std::to_string(missionNo) + " (it holds " +
                                std::to_string(size) + "); an empty entry is used";
    SetUpFault(*this, field, problem.c_str());
}

VELMORA_REGISTER_COMPONENT(AllMissionInfo)

} // namespace game
