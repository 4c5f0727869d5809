// The player's hot paths, each against a baseline in the same run:
//  - a street frame with the player running (stick, orbit camera, the three limbs'
//    target searches among 30 enemies) against the same street with no player;
//  - one limb's target search among N enemies against a bare loop over their
//    positions in a plain array;
//  - 50 shots in flight, each casting its frame's path, against 50 objects
//    stepped the same way without the cast;
//  - a street frame with 50 patrolling walkers (each probing 3 units ahead and
//    stepping to its waypoint) against the same street with 50 props standing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/content_library.h"
#include "platform/engine/engine.h"
#include "platform/scenes/scene_manager.h"
#include "player/FightController.h"

using namespace platform;
using namespace game;

namespace {

constexpr float kDt = 1.0f / 60.0f;

std::string Enemies(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        const float x = float(i % 10) * 3.0f - 15.0f, z = 10.0f + float(i / 10) * 3.0f;
        out += R"(, {"name": "E)" + std::to_string(i) + R"(", "tag": "Enemy", "position": [)" + std::to_string(x) +
               ", 0, " + std::to_string(z) + R"(], "components": [{"type": "CapsuleCollider", "fields": {"center": [0, 1, 0]}}]})";
    }
    return out;
}

const char* kStreet = R"(
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 3, -8], "components": [{"type": "Camera"} %s]},
  {"name": "GameManager"},
  {"name": "Ground", "layer": 2, "scale": [200, 1, 200], "components": [{"type": "BoxCollider", "fields": {"size": [1, 0.02, 1]}}]})";

struct Street {
    World world;
    std::unique_ptr<Engine> engine;

    Street(bool player, int enemies, const std::string& extra = {}) {
        log::GetSettings().echo = false;
        engine = std::make_unique<Engine>(world, EngineOptions{.assetsRoot = VELMORA_BENCH_ASSETS});
        char head[1024];
        std::snprintf(head, sizeof head, kStreet,
                      player ? R"(, {"type": "MovementStick", "fields": {"person": "Fighter"}},
                                  {"type": "CameraOrbit", "fields": {"target": "Fighter/CameraTarget"}})"
                             : "");
        std::string objects = head + Enemies(enemies) + extra;
        if (player) objects += R"(, {"template": "player/Player", "name": "Fighter"})";
        ProblemList problems;
        auto scene = engine->Content().ParseSceneText("{\"objects\": [" + objects + "]}", "bench.json", problems);
        if (!scene) {
            std::fprintf(stderr, "bench scene: %s\n", problems.empty() ? "?" : FormatProblem(problems[0]).c_str());
            std::abort();
        }
        engine->Scenes().LoadSceneNow(scene);
        world.Input().PressKey(player ? Key::W : Key::None);
        for (int i = 0; i < 10; ++i) Step();
    }
    void Step() {
        world.Input().BeginFrame();
        world.Frame(kDt);
    }
};

void BM_BaselineStreetFrame(benchmark::State& state) {
    Street s(false, 30);
    for (auto _ : state) s.Step();
}
BENCHMARK(BM_BaselineStreetFrame);

void BM_StreetFramePlayerRunning(benchmark::State& state) {
    Street s(true, 30);
    for (auto _ : state) s.Step();
}
BENCHMARK(BM_StreetFramePlayerRunning);

// The search's floor: distances from one point to N positions held in a plain array.
void BM_BaselineNearestInArray(benchmark::State& state) {
    const int n = int(state.range(0));
    std::vector<Vec3> at;
    for (int i = 0; i < n; ++i) at.push_back({float(i % 10) * 3.0f - 15.0f, 0, 10.0f + float(i / 10) * 3.0f});
    const Vec3 me{0, 0, 0};
    for (auto _ : state) {
        float best = 1e30f;
        int which = -1;
        for (int i = 0; i < n; ++i) {
            const float d = Distance(at[size_t(i)], me);
            if (d < best) {
                best = d;
                which = i;
            }
        }
        benchmark::DoNotOptimize(which);
    }
}
BENCHMARK(BM_BaselineNearestInArray)->Arg(30)->Arg(300);

void BM_LimbTargetSearch(benchmark::State& state) {
    const int n = int(state.range(0));
    Street s(true, n);
    FightController* limb = s.world.FindObjectOfType<FightController>();
    for (auto _ : state) {
        limb->findCurrentTarget();
        benchmark::DoNotOptimize(limb->currentTarget.Get());
    }
    state.SetLabel(n == 30 ? "vs:BM_BaselineNearestInArray/30" : "vs:BM_BaselineNearestInArray/300");
}
BENCHMARK(BM_LimbTargetSearch)->Arg(30)->Arg(300);

// 50 objects that step 10 units a frame and are put back, with and without shots' casts.
std::string Flyers(const char* component) {
    std::string out;
    for (int i = 0; i < 50; ++i)
        out += R"(, {"name": "F)" + std::to_string(i) + R"(", "position": [)" + std::to_string(float(i) - 25.0f) +
               R"(, 1, -50], "components": [)" + component + "]}";
    return out;
}

void BM_BaselineFiftyPlainFlyers(benchmark::State& state) {
    Street s(false, 30, Flyers(R"({"type": "cuberotatecamera"})"));
    std::vector<GameObject*> flyers;
    s.world.ForEachObject([&](GameObject& o) { if (o.Name()[0] == 'F') flyers.push_back(&o); });
    for (auto _ : state) {
        for (GameObject* f : flyers) f->GetTransform().Translate({0, 0, 10}, Space::Self);
        s.Step();
        for (GameObject* f : flyers) f->GetTransform().SetLocalPosition({f->GetTransform().LocalPosition().x, 1, -50});
    }
}
BENCHMARK(BM_BaselineFiftyPlainFlyers)->Iterations(240); // under the shots' 5 s lifetime

void BM_FiftyShotsInFlight(benchmark::State& state) {
    Street s(false, 30, Flyers(R"({"type": "PlayerFire"}, {"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 0.1}})"));
    std::vector<GameObject*> shots;
    s.world.ForEachObject([&](GameObject& o) { if (o.Name()[0] == 'F') shots.push_back(&o); });
    for (auto _ : state) {
        s.Step();
        // Back to the start each frame, so the shots fly through the same street without hitting it.
        for (GameObject* f : shots) f->GetTransform().SetLocalPosition({f->GetTransform().LocalPosition().x, 1, -50});
    }
}
BENCHMARK(BM_FiftyShotsInFlight)->Iterations(240);

// ---------------------------------------------------------------------------
// Patrols: 50 walkers on paths of four waypoints, each probing ahead.

std::string Walkers(int n, bool walking) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        const float x = float(i % 10) * 4.0f - 20.0f, z = float(i / 10) * 8.0f - 20.0f;
        const std::string id = std::to_string(i);
        out += R"(, {"name": "Path)" + id + R"(", "position": [)" + std::to_string(x) + ", 0, " + std::to_string(z) +
               R"(], "children": [{"name": "A", "position": [0, 0, 0]}, {"name": "B", "position": [0, 0, 6]},
                   {"name": "C", "position": [2, 0, 6]}, {"name": "D", "position": [2, 0, 0]}]})";
        out += R"(, {"name": "W)" + id + R"(", "position": [)" + std::to_string(x) + ", 0, " + std::to_string(z) +
               R"(], "components": [{"type": "BoxCollider", "fields": {"center": [0, 0.5, 0]}})" +
               (walking ? R"(, {"type": "CharacterMove", "fields": {"speed": 3, "pathsGiven": "Path)" + id +
                              R"(", "frontoffSets": [0, 0.5, 0]}})"
                        : std::string()) +
               "]}";
    }
    return out;
}

void BM_BaselineFiftyStandingProps(benchmark::State& state) {
    Street s(false, 0, Walkers(50, false));
    for (auto _ : state) s.Step();
}
BENCHMARK(BM_BaselineFiftyStandingProps);

void BM_FiftyWalkersPatrolling(benchmark::State& state) {
    Street s(false, 0, Walkers(50, true));
    for (auto _ : state) s.Step();
}
BENCHMARK(BM_FiftyWalkersPatrolling);

} // namespace
