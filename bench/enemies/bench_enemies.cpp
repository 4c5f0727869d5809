// Wave spawners: one EnemySpawner batch filling a scene with 1,000 enemies, each
// with a copy of its patrol path, against the same copies made by hand. The
// `per_copy` counter is the time per enemy (its path included).
//
// Without navigation the figure is the spawn itself. On a navigation mesh it is
// an upper bound: the copies' agents join the crowd, and the figure takes in the
// spawn frame and the next, in which the followers send the agents to their
// first point, with the crowd stepping 1,000 agents in each.
#include <benchmark/benchmark.h>

#include <memory>

#include "enemies/EnemySpawner.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_geometry.h"
#include "platform/nav/nav_system.h"
#include "platform/waypoints/nav_path_follower.h"
#include "platform/waypoints/waypoint_path.h"

using namespace platform;
using namespace game;

namespace {

constexpr int kCopies = 1000;
constexpr float kDt = 1.0f / 60.0f;

// A level with two spawn points, an enemy template (agent, path follower, two
// child parts) and a three-point patrol path; on a 200 x 200 m mesh if asked.
struct Level {
    World world;
    std::unique_ptr<NavSystem> nav;
    GameObject* enemy = nullptr;
    GameObject* path = nullptr;

    explicit Level(bool navigation) {
        log::GetSettings().echo = false;
        if (navigation) {
            NavSystemSettings settings;
            settings.crowd.maxAgents = kCopies + 8;
            nav = std::make_unique<NavSystem>(settings);
            nav->Install(world);
            world.BeginBatch();
            GameObject& ground = world.CreateObject("Ground");
            ground.AddComponent<NavMeshGeometry>().size = {200, 0, 200};
            world.EndBatch();
        }
        enemy = &world.CreateTemplate("Zombie");
        enemy->SetTag("Enemy");
        enemy->AddComponent<NavMeshAgent>();
        enemy->AddComponent<NavPathFollower>().onStart = navigation;
        for (const char* part : {"Body", "Head"}) world.CreateTemplate(part).GetTransform().SetParent(&enemy->GetTransform());
        path = &world.CreateTemplate("Patrol");
        path->AddComponent<WaypointPath>();
        for (Vec3 p : {Vec3(0, 0, 4), Vec3(4, 0, 8), Vec3(-4, 0, 8)}) {
            GameObject& point = world.CreateTemplate("P");
            point.GetTransform().SetParent(&path->GetTransform(), false);
            point.GetTransform().SetLocalPosition(p);
        }
        for (Vec3 at : {Vec3(-30, 0, 0), Vec3(30, 0, 0)}) {
            GameObject& point = world.CreateObject("Spawn");
            point.SetTag("Enemy spawn position");
            point.GetTransform().SetPosition(at);
        }
        world.Frame(kDt); // the mesh is built
    }
    ~Level() {
        world.Clear();
        if (nav) nav->Uninstall(world);
    }

    EnemySpawner& Spawner() {
        world.BeginBatch();
        auto& s = world.CreateObject("GameManager").AddComponent<EnemySpawner>();
        s.enemies = {enemy};
        s.Paths = {path};
        s.eneCount = s.totalCount = kCopies;
        world.EndBatch();
        return s;
    }
};

void PerCopy(benchmark::State& state) {
    state.counters["per_copy"] =
        benchmark::Counter(double(state.iterations()) * kCopies, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Baseline: the same copies and path copies, made and joined by hand in one frame's time.
void CopiesByHand(benchmark::State& state, bool navigation) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto level = std::make_unique<Level>(navigation);
            Transform& group = level->world.CreateObject("Enemies").GetTransform();
            state.ResumeTiming();
            for (int i = 0; i < kCopies; ++i) {
                const Vec3 at(i % 2 ? 30.0f : -30.0f, 0, 0);
                GameObject* copy = level->world.Instantiate(*level->enemy, at, Quat(), &group);
                GameObject* path = level->world.Instantiate(*level->path, at, Quat(), &group);
                copy->GetComponent<NavPathFollower>()->SetPath(path->GetComponent<WaypointPath>());
            }
            if (navigation) {
                // The two frames the spawner's copies are measured over: made and stepped, started and stepped.
                level->world.Frame(kDt);
                level->world.Frame(kDt);
            }
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    PerCopy(state);
}

// The spawner's batch frame (and, on a mesh, the frame the copies start in).
void SpawnerBatch(benchmark::State& state, bool navigation) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto level = std::make_unique<Level>(navigation);
            level->Spawner();
            level->world.Frame(kDt); // Start: the routine waits startWait (0 s) until the next frame
            state.ResumeTiming();
            level->world.Frame(kDt);
            if (navigation) level->world.Frame(kDt);
            state.PauseTiming();
            if (level->world.CountWithTag("Enemy") != kCopies) state.SkipWithError("the batch did not fill the scene");
        }
        state.ResumeTiming();
    }
    PerCopy(state);
}

void BM_Baseline_CopiesByHand(benchmark::State& state) { CopiesByHand(state, false); }
BENCHMARK(BM_Baseline_CopiesByHand)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EnemySpawnerBatchOf1000(benchmark::State& state) { SpawnerBatch(state, false); }
BENCHMARK(BM_EnemySpawnerBatchOf1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Baseline_CopiesByHandOnNavMesh(benchmark::State& state) { CopiesByHand(state, true); }
BENCHMARK(BM_Baseline_CopiesByHandOnNavMesh)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EnemySpawnerBatchOf1000OnNavMesh(benchmark::State& state) { SpawnerBatch(state, true); }
BENCHMARK(BM_EnemySpawnerBatchOf1000OnNavMesh)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
