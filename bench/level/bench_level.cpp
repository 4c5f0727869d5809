// A story level's briefing, as a ratio within one run: six frames of the
// briefing typing (one letter, one click and the text's growth every 0.1 s)
// against six frames of the same level once play began.
//
// Loading a level, whole file to first frame (read, merge with the level base,
// check, build every object, assets, the first frame), against loading the
// main menu the same way.
#include <benchmark/benchmark.h>

#include "level/GameDialogs.h"
#include "level/Missions.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/scenes/scene_manager.h"

using namespace platform;

namespace {

constexpr float kFrame = 1 / 60.f;

struct Level {
    Level() {
        log::GetSettings().echo = false;
        log::GetSettings().frameLines = false;
        engine.Scenes().LoadSceneNow(4);
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) world.Frame(kFrame);
    }
    World world;
    Engine engine{world, {.assetsRoot = VELMORA_BENCH_ASSETS}};
};

void BM_BaselineSixFramesOfPlay(benchmark::State& state) {
    Level level;
    level.Run(3 * 60);
    level.world.FindWithTag("MainCamera")->GetComponent<game::GameDialogs>()->Play();
    level.Run(2);
    for (auto _ : state) level.Run(6);
}
BENCHMARK(BM_BaselineSixFramesOfPlay);

void BM_SixFramesOfTheBriefingTyping(benchmark::State& state) {
    Level level;
    GameObject* panel = level.world.Find("Canvas/MissionBriefing");
    auto* missions = panel->GetComponent<game::Missions>();
    for (auto _ : state) {
        // The sentence is 33 letters: start it again once typed, outside the timing.
        if (missions->isMissionTyping || !missions->Enabled()) {
            state.PauseTiming();
            level.engine.Scenes().LoadSceneNow(4);
            level.Run(3 * 60);
            panel = level.world.Find("Canvas/MissionBriefing");
            missions = panel->GetComponent<game::Missions>();
            state.ResumeTiming();
        }
        level.Run(6);
    }
}
BENCHMARK(BM_SixFramesOfTheBriefingTyping);

// Whole file to first frame: the scene read and checked from disk every time.
void LoadAndFirstFrame(benchmark::State& state, int index) {
    log::GetSettings().echo = false;
    log::GetSettings().frameLines = false;
    World world;
    Engine engine{world, {.assetsRoot = VELMORA_BENCH_ASSETS}};
    for (auto _ : state) {
        if (!engine.Scenes().LoadSceneNow(index)) state.SkipWithError("the scene did not load");
        world.Frame(kFrame);
    }
}

void BM_BaselineLoadMainMenu(benchmark::State& state) { LoadAndFirstFrame(state, 0); }
BENCHMARK(BM_BaselineLoadMainMenu)->Unit(benchmark::kMillisecond);

void BM_LoadLevel1(benchmark::State& state) { LoadAndFirstFrame(state, 3); }
BENCHMARK(BM_LoadLevel1)->Unit(benchmark::kMillisecond);

void BM_LoadLevel10(benchmark::State& state) { LoadAndFirstFrame(state, 12); }
BENCHMARK(BM_LoadLevel10)->Unit(benchmark::kMillisecond);

void BM_LoadLevel13(benchmark::State& state) { LoadAndFirstFrame(state, 15); }
BENCHMARK(BM_LoadLevel13)->Unit(benchmark::kMillisecond);

// With the vehicle chosen on the vehicle screen and seven snowmen.
void BM_LoadLevel16(benchmark::State& state) { LoadAndFirstFrame(state, 18); }
BENCHMARK(BM_LoadLevel16)->Unit(benchmark::kMillisecond);

} // namespace
