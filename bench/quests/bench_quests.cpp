// Quest board and ranking costs, as ratios within one run:
//  - laying out the 100-row board (resetQuest) and the board's start (task texts,
//    progress refresh, ready count) against reading the 200 store keys the
//    layout reads, key texts built the same way;
//  - ranking the six sides (sortData) against requesting the six row moves alone.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/content_library.h"
#include "platform/data/content_problem.h"
#include "platform/engine/engine.h"
#include "platform/scenes/scene_manager.h"
#include "platform/store/store.h"
#include "platform/tween/tween.h"
#include "quests/Quest.h"
#include "quests/ScoreMeter.h"
#include "quests/ScoreScreen.h"
#include "state/StoredKeys.h"

using namespace platform;

namespace {

struct Fixture {
    explicit Fixture(const char* sceneText) {
        log::GetSettings().echo = false;
        ProblemList problems;
        auto scene = engine.Content().ParseSceneText(sceneText, "bench", problems);
        if (scene) engine.Scenes().LoadSceneNow(scene);
        // A played-in save: some quests done, some claimed.
        Store& s = engine.GetStore();
        s.SetInt("Total Enemies Kills In All Missions", 420);
        s.SetInt("Total HeadShot", 77);
        s.SetFloat("Total Time Played", 5400.f);
        for (int i = 0; i < 100; i += 7) s.SetInt(game::KeyOf(game::keys::TaskCompleted, i), 1);
        world.Frame(1 / 60.f);
    }
    World world;
    Engine engine{world, {.assetsRoot = VELMORA_BENCH_ASSETS}};
};

const char* const kBoard = R"({"objects": [{"template": "QuestBoard"}]})";
const char* const kRanking = R"({"objects": [{"template": "RankingPanel"}]})";

void BM_BaselineReadQuestKeys(benchmark::State& state) {
    Fixture f(kBoard);
    const Store& s = f.engine.GetStore();
    for (auto _ : state) {
        int sum = 0;
        for (int i = 0; i < 100; ++i) {
            sum += s.GetInt(game::KeyOf(game::keys::TaskCompleted, i));
            sum += s.GetInt(game::KeyOf(game::keys::TempPercentage, i));
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BaselineReadQuestKeys);

game::Quest* Board(Fixture& f) {
    GameObject* list = f.world.Find("QuestBoard/BoardCanvas/Panel/List");
    return list ? list->GetComponent<game::Quest>() : nullptr;
}

void BM_ResetQuest(benchmark::State& state) {
    Fixture f(kBoard);
    game::Quest* board = Board(f);
    if (!board) return state.SkipWithError("no quest board");
    for (auto _ : state) board->resetQuest();
}
BENCHMARK(BM_ResetQuest);

void BM_QuestStart(benchmark::State& state) {
    Fixture f(kBoard);
    game::Quest* board = Board(f);
    if (!board) return state.SkipWithError("no quest board");
    board->Start(); // the stored progress is now current: later starts rewrite equal values, no commits
    for (auto _ : state) board->Start();
}
BENCHMARK(BM_QuestStart);

void BM_BaselineSixRowMoves(benchmark::State& state) {
    Fixture f(kRanking);
    GameObject* rows[6];
    const char* names[6] = {"PakSlide", "ChinaSlide", "RusiaSlide", "UKSlide", "SrilankaSlide", "IndiaSlide"};
    for (int i = 0; i < 6; ++i) rows[i] = f.world.Find(std::string("RankingPanel/Panel/Rows/") + names[i]);
    for (auto _ : state) {
        for (int i = 0; i < 6; ++i)
            Tween::MoveTo(ObjectRef(rows[i]), {.y = game::ScoreScreen::kSlotY[i], .space = Space::Self, .speed = 35});
    }
}
BENCHMARK(BM_BaselineSixRowMoves);

void BM_SortData(benchmark::State& state) {
    Fixture f(kRanking);
    GameObject* panel = f.world.Find("RankingPanel");
    game::ScoreScreen* screen = panel ? panel->GetComponent<game::ScoreScreen>() : nullptr;
    if (!screen) return state.SkipWithError("no ranking panel");
    game::ScoreMeter::Pakistan = 3, game::ScoreMeter::Rusia = 5, game::ScoreMeter::India = 2;
    for (auto _ : state) {
        screen->Start(); // the slot counter back at 1, then the ranking
        screen->StopRoutine("positionSlides");
    }
}
BENCHMARK(BM_SortData);

} // namespace
