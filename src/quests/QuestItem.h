#pragma once
// One row record of the quest board: which quest a row shows, its progress as
// shown, and its medal reward. A plain value; the board sorts a list of them.
#include <cstdint>
#include <string>

namespace game {

struct QuestItem {
    int32_t No = 0;                  // quest index 0..99 (the row number minus 1)
    int32_t Percentage = 0;          // progress in percent as shown; may pass 100; -10: reward claimed
    int32_t Original_Percentage = 0; // kept with the record; the board leaves it at 0
    int32_t medal = 0;               // medal reward
    std::string Task;                // task text
};

} // namespace game
