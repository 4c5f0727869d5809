// A story level's briefing, as a ratio within one run: six frames of the
// briefing typing (one letter, one click and the text's growth every 0.1 s)
// against six frames of the same level once play began.
//
// The navigation mesh build of a shaped level (kerbs, steps, terraces, a footbridge, the
// house's raised floor) against the same level flat: its walkable ground and obstacles
// only, the raised walkable boxes left out, as the levels were before they had shape.
//
// Loading a level, whole file to first frame (read, merge with the level base,
// check, build every object, assets, the first frame), against loading the
// main menu the same way.
#include <benchmark/benchmark.h>

#include <vector>

#include "level/GameDialogs.h"
#include "level/Missions.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_geometry.h"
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

// The level's navigation geometry, as the navigation system gathers it (creation order).
NavMeshBuilder LevelGeometry(int index, bool shaped) {
    log::GetSettings().echo = false;
    log::GetSettings().frameLines = false;
    World world;
    Engine engine{world, {.assetsRoot = VELMORA_BENCH_ASSETS}};
    engine.Scenes().LoadSceneNow(index);
    std::vector<NavMeshGeometry*> boxes;
    world.ForEachObject([&](GameObject& o) {
        if (!o.ActiveInHierarchy()) return;
        if (auto* g = o.GetComponent<NavMeshGeometry>(); g && g->Enabled()) boxes.push_back(g);
    });
    NavMeshBuilder builder;
    for (NavMeshGeometry* g : boxes) {
        const bool raised = g->walkable && g->size.y > 0;
        if (!shaped && raised) continue;
        builder.AddBox(g->GetTransform().LocalToWorld(), g->center, g->size,
                       g->walkable ? NavSurface::Walkable : NavSurface::Obstacle);
    }
    return builder;
}

void BuildNav(benchmark::State& state, int index, bool shaped) {
    const NavMeshBuilder builder = LevelGeometry(index, shaped);
    int polygons = 0;
    for (auto _ : state) {
        std::optional<NavMesh> mesh = builder.Build();
        if (!mesh) {
            state.SkipWithError("the level's mesh did not build");
            return;
        }
        polygons = mesh->PolygonCount();
    }
    state.counters["polygons"] = polygons;
}

void BM_BaselineNavFlatLevel3(benchmark::State& state) { BuildNav(state, 5, false); }
BENCHMARK(BM_BaselineNavFlatLevel3)->Unit(benchmark::kMillisecond);
void BM_NavShapedLevel3(benchmark::State& state) { BuildNav(state, 5, true); }
BENCHMARK(BM_NavShapedLevel3)->Unit(benchmark::kMillisecond);

void BM_BaselineNavFlatLevel13(benchmark::State& state) { BuildNav(state, 15, false); }
BENCHMARK(BM_BaselineNavFlatLevel13)->Unit(benchmark::kMillisecond);
void BM_NavShapedLevel13(benchmark::State& state) { BuildNav(state, 15, true); }
BENCHMARK(BM_NavShapedLevel13)->Unit(benchmark::kMillisecond);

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
