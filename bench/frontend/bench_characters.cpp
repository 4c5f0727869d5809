// Three hundred animated characters of the cast on screen at night: the world's
// frame headless (the baseline: animation, skinning data, everything but GL) and
// the real window at 1280 x 720 under a private virtual display with the software
// rasteriser. Run it again with LP_NUM_THREADS=2 for the figure at two render
// threads. Set VELMORA_SCREENSHOT_DIR to keep a picture of the crowd.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "frontend/window.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/content_library.h"
#include "platform/engine/engine.h"
#include "platform/scenes/scene_manager.h"
#include "windowed_run.h"

namespace {

using namespace platform;

constexpr int kColumns = 20, kRows = 15; // 300 characters

std::string CrowdScene() {
    const char* cast[] = {"Zombie", "Infected", "Vampire", "Police", "AllySoldier", "Tank", "Archer", "SuicideAttacker",
                          "Boy",    "WolfBoy",  "Wolf",    "Deer",   "Dog",         "Snowman"};
    std::string s = R"({ "name": "crowd", "objects": [
      { "name": "Main Camera", "tag": "MainCamera", "position": [0, 17, -25], "rotation": [34, 0, 0],
        "components": [ { "type": "Camera", "fields": { "fieldOfView": 60, "farClipPlane": 120,
                                                        "backgroundColor": [0.05, 0.06, 0.1, 1] } } ] },
      { "name": "Moon", "rotation": [50, -30, 0], "components": [ { "type": "Light", "fields": { "type": 0, "intensity": 0.6 } } ] },
      { "name": "Lamp", "position": [0, 6, 0], "components": [ { "type": "Light", "fields": { "type": 1, "intensity": 1, "range": 20 } } ] },
      { "name": "Ground", "scale": [5, 1, 4], "components": [ { "type": "MeshRenderer", "fields": { "primitive": "plane", "materials": ["asphalt"] } } ] })";
    int n = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c, ++n) {
            const float x = (float(c) - (kColumns - 1) / 2.0f) * 1.7f, z = (float(r) - (kRows - 1) / 2.0f) * 1.6f;
            // Most walk small circles (their feet follow the speed); every third stands fighting.
            const bool walks = n % 3 != 0;
            s += std::string(R"(, { "template": "characters/)") + cast[n % 14] + R"(", "name": "C)" + std::to_string(n) +
                 R"(", "position": [)" + std::to_string(x) + ", 0, " + std::to_string(z) +
                 R"(], "rotation": [0, 180, 0], "components": [ { "type": "ShowcasePerformer", "fields": { )" +
                 (walks ? R"("walkRadius": 0.6, "walkSpeed": 1.2, "states": [])"
                        : R"("states": ["Attacking", "Idle"], "stateSeconds": 1.5, "clearBools": ["hidden"])") +
                 " } } ] }";
        }
    return s + "] }";
}

struct Crowd {
    World world;
    std::unique_ptr<Engine> engine;
    bool ok = false;
    Crowd() {
        world.Input().SetScreenSize({1280, 720});
        engine = std::make_unique<Engine>(world, EngineOptions{.assetsRoot = VELMORA_BENCH_ASSETS});
        ProblemList problems;
        auto scene = engine->Content().ParseSceneText(CrowdScene(), "crowd.json", problems);
        if (!scene) return;
        engine->Scenes().LoadSceneNow(scene);
        ok = true;
    }
};

void BM_BaselineHeadlessCrowd300(benchmark::State& state) {
    log::GetSettings().echo = false;
    Crowd crowd;
    if (!crowd.ok) {
        state.SkipWithError("the crowd scene did not load");
        return;
    }
    bench::Warm(crowd.world, 60);
    for (auto _ : state) bench::HeadlessFrame(crowd.world);
    bench::CountFrames(state);
}
BENCHMARK(BM_BaselineHeadlessCrowd300)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_WindowedCrowd300At1280x720(benchmark::State& state) {
    log::GetSettings().echo = false;
    frontend::Window* window = bench::SharedWindow(state);
    if (!window) return;
    Crowd crowd;
    if (!crowd.ok) {
        state.SkipWithError("the crowd scene did not load");
        return;
    }
    // The first frames read the models and build their buffers.
    for (int i = 0; i < 10; ++i) bench::WindowedFrame(*window, crowd.world);
    bench::KeepPicture(*window, "characters_crowd.png");
    for (auto _ : state) bench::WindowedFrame(*window, crowd.world);
    bench::CountFrames(state, window);
}
BENCHMARK(BM_WindowedCrowd300At1280x720)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->MinTime(2.0);

} // namespace
