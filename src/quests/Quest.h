#pragma once
// The quest board: a hundred long-running quests over the player's play
// statistics, each with its progress in percent and a medal reward. On start it
// refreshes the stored progress of every unclaimed quest and shows how many are
// ready to claim; resetQuest (bound to the board's controls) fills the rows,
// highest percentage first.
//
// Sits on the board's list object. The scene provides its rows as direct
// children named "quest1 (1)", "quest1 (2)", ... in ascending order, each with
// the children "slider_percentage", "Txt_percent", "Completed", "GOOD",
// "Text_medal", "Task" and "Claim" (with the sliders "No" and "Price" under it).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "quests/QuestItem.h"

namespace platform {
template <class T> class TypeBuilder;
class Store;
}

namespace game {

class Quest : public platform::Component {
public:
    static constexpr int kQuestCount = 100;
    static constexpr int32_t kClaimed = -10; // Percentage of a quest whose reward was claimed

    // ---- designer fields ----
    std::vector<int32_t> Target;       // goal of quest i: a count, minutes or metres (unused by missions)
    std::vector<int32_t> medal;        // medal reward of quest i, one entry per row
    platform::ObjectRef TextTotalQuest; // text showing how many quests are ready to claim

    // ---- working state ----
    std::vector<std::string> QuestTask; // task text of quest i, rebuilt on start
    std::vector<QuestItem> items;       // one record per row, sorted for display
    std::vector<platform::ObjectRef> quest; // the row objects, in scene order
    int32_t totalquest = 0;             // rows found by the last walk

    static void Describe(platform::TypeBuilder<Quest>& t);

    void Start() override;

    /// Rebuilds the row records from the store, sorts them (highest percentage
    /// first, equal ones in quest order), lays out every row and shows the count.
    void resetQuest();
    /// Writes items[j] into row quest[j] for every row.
    void LogItems();

private:
    void BuildTasks();
    void RefreshProgress(platform::Store& store);
    void CountReady(const platform::Store& store);
    template <class OnRow>
    void WalkRows(OnRow onRow);
    int32_t TargetOf(int i);
    int32_t MedalOf(int row);
    void ShowCount();
    void ShowRow(platform::GameObject& row, const QuestItem& item);
    platform::GameObject* RowChild(platform::GameObject& row, const char* path);
};

} // namespace game
