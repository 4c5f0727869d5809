// Quest and ranking behaviour that scenarios cannot express: the order of a
// component's private list, and a ranking that starts while time is stopped.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/data/content_library.h"
#include "platform/data/content_problem.h"
#include "platform/engine/engine.h"
#include "platform/reflect/type_registry.h"
#include "platform/scenes/scene_manager.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"
#include "quests/ScoreMeter.h"
#include "quests/SortedItems.h"
#include "support/log_capture.h"

using namespace platform;

namespace {

constexpr float kFrame = 1 / 60.f;

class QuestsTest : public ::testing::Test {
protected:
    // Scores live in static members that outlast a test, so they are reset before and after each
    // one: no test starts from another's values.
    void SetUp() override { ResetStatics(); }
    void TearDown() override { ResetStatics(); }

    void Enter(const char* sceneText) {
        ProblemList problems;
        auto scene = engine.Content().ParseSceneText(sceneText, "quests test", problems);
        ASSERT_TRUE(scene) << "the test scene does not load";
        engine.Scenes().LoadSceneNow(scene);
    }
    void Run(float seconds) {
        // Adding 0.5 before the cast rounds to the nearest whole frame instead of cutting down, so
        // 3.9 seconds gives 234 frames and 0.2 gives 12.
        for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5f); i < n; ++i) world.Frame(kFrame);
    }
    std::string TextAt(const char* path) {
        GameObject* o = world.Find(path);
        Text* t = o ? o->GetComponent<Text>() : nullptr;
        return t ? t->GetText() : "<none>";
    }

    testing_support::LogCapture log;
    World world;
    // The engine is built from the world, so it must be declared after it: members are built in
    // this order and destroyed in reverse.
    Engine engine{world, {.assetsRoot = VELMORA_TEST_ASSETS}};
};

TEST_F(QuestsTest, SortedItemsEndsOrderedByStartPosition) {
    Enter(R"({"objects": [{"name": "Items", "components": [{"type": "SortedItems"}]}]})");
    world.Frame(kFrame);
    auto* sorted = world.Find("Items")->GetComponent<game::SortedItems>();
    ASSERT_NE(sorted, nullptr);
    std::vector<std::string> names, types;
    std::vector<int> positions;
    for (const game::ITEM& item : sorted->items) {
        names.push_back(item.itemName);
        types.push_back(item.itemType);
        positions.push_back(item.startPos);
    }
    // Start positions rise 1, 2, 4, 5. Names and types are compared in the same order, so an entry
    // whose fields were parted in sorting would fail.
    EXPECT_EQ(names, (std::vector<std::string>{"ITEM01", "ITEM75", "ITEM64", "ITEM05"}));
    EXPECT_EQ(types, (std::vector<std::string>{"ITEMTYPE1", "ITEMTYPE1", "ITEMTYPE4", "ITEMTYPE1"}));
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 4, 5}));
}

TEST_F(QuestsTest, RankingStartedWhileTimeIsStoppedRanksAtOnceAndItsWaitHolds) {
    game::ScoreMeter::Pakistan = 3;
    game::ScoreMeter::UK = 4;
    Enter(R"({"objects": [{"template": "RankingPanel"}]})");
    // Time stops before the first frame, so all that this frame does runs at scale zero.
    world.GetClock().SetTimeScale(0);
    world.Frame(kFrame);

    // Ranked and written at start, and every row's move is requested.
    EXPECT_EQ(TextAt("RankingPanel/Panel/Rows/PakSlide/Score"), "3");
    EXPECT_EQ(TextAt("RankingPanel/Panel/Rows/UKSlide/Score"), "4");
    EXPECT_TRUE(log.Contains("UK: 4"));
    for (const char* row : {"PakSlide", "ChinaSlide", "RusiaSlide", "UKSlide", "SrilankaSlide", "IndiaSlide"})
        EXPECT_EQ(Tween::Count(ObjectRef(world.Find(std::string("RankingPanel/Panel/Rows/") + row))), 1) << row;

    // Ten seconds frozen advance neither the rows nor the four-second wait.
    const float startY = world.Find("RankingPanel/Panel/Rows/UKSlide")->GetTransform().LocalPosition().y;
    Run(10);
    EXPECT_FLOAT_EQ(world.Find("RankingPanel/Panel/Rows/UKSlide")->GetTransform().LocalPosition().y, startY);
    world.GetClock().SetTimeScale(1);
    // 234 frames reach 3.9 seconds of the four-second wait, so time must still run; 12 more reach
    // 4.1, and the ranking must then have stopped time itself.
    Run(3.9f);
    EXPECT_EQ(world.GetClock().TimeScale(), 1.0f);
    Run(0.2f);
    EXPECT_EQ(world.GetClock().TimeScale(), 0.0f);
    // UK had the highest score: the top slot.
    EXPECT_NEAR(world.Find("RankingPanel/Panel/Rows/UKSlide")->GetTransform().LocalPosition().y, 15.0f, 0.01f);
}

} // namespace
