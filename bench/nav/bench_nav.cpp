// Navigation costs on a city block: building the mesh, loading a saved one, and
// one crowd frame with 500 walking agents, against a plain loop of straight-line
// distances. Then the scene glue: 500 NavMeshAgent objects advanced by the
// NavSystem (fields read, moved objects checked, placements written back) against
// the raw crowd frame on the same mesh with the same walkers as its baseline.
//
// Targets on a desktop core: the build well under a second, the crowd frame
// under 2 ms (both read from the absolute column; the ratios track drift), the
// glue within a few per cent of the raw crowd.
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/world.h"
#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_geometry.h"
#include "platform/nav/nav_system.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace {

using platform::AgentId;
using platform::NavCrowd;
using platform::NavMesh;
using platform::NavMeshBuilder;
using platform::Vec3;

constexpr float kBlock = 200.0f;    // metres along each side
constexpr int kBuildingsPerSide = 8;
constexpr float kPitch = kBlock / kBuildingsPerSide;  // 25 m: a building plus its street

// Small deterministic generator so every run lays out the same city.
struct Lcg {
    uint32_t state = 12345;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
};

// Calls `building(centre x, centre z, half width x, half width z, height)` for the
// 64 buildings of the block: 12-17 m footprints, 8-40 m tall.
template <class F> void ForEachBuilding(F&& building) {
    Lcg rng;
    for (int i = 0; i < kBuildingsPerSide; ++i) {
        for (int j = 0; j < kBuildingsPerSide; ++j) {
            const float cx = (float(i) + 0.5f) * kPitch, cz = (float(j) + 0.5f) * kPitch;
            const float hx = rng.Range(6.0f, 8.5f), hz = rng.Range(6.0f, 8.5f), h = rng.Range(8.0f, 40.0f);
            building(cx, cz, hx, hz, h);
        }
    }
}

// A 200 x 200 m ground plane with the block's buildings.
NavMeshBuilder CityBlock() {
    NavMeshBuilder b;
    b.AddGround(0, 0, kBlock, kBlock);
    ForEachBuilding([&](float cx, float cz, float hx, float hz, float h) {
        b.AddBox({cx - hx, 0, cz - hz}, {cx + hx, h, cz + hz});
    });
    return b;
}

const NavMesh& CityMesh() {
    static const std::optional<NavMesh> mesh = CityBlock().Build();
    return *mesh;
}

// A point in the streets: on a grid line between buildings, somewhere along it.
Vec3 StreetPoint(Lcg& rng) {
    const float line = float(int(rng.Range(0, kBuildingsPerSide + 1))) * kPitch;
    const float along = rng.Range(2.0f, kBlock - 2.0f);
    const float across = std::min(std::max(line, 2.0f), kBlock - 2.0f);
    return rng.Next() < 0.5f ? Vec3{across, 0, along} : Vec3{along, 0, across};
}

void BM_Baseline_StraightDistance(benchmark::State& state) {
    Lcg rng;
    std::vector<Vec3> points(1000);
    for (Vec3& p : points) p = {rng.Range(0, kBlock), 0, rng.Range(0, kBlock)};
    for (auto _ : state) {
        float sum = 0;
        for (size_t i = 1; i < points.size(); ++i) sum += platform::Distance(points[i - 1], points[i]);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Baseline_StraightDistance);

void BM_BuildCityBlock(benchmark::State& state) {
    const NavMeshBuilder builder = CityBlock();
    int polygons = 0, tiles = 0;
    for (auto _ : state) {
        std::optional<NavMesh> mesh = builder.Build();
        if (!mesh) {
            state.SkipWithError("the city block did not build");
            return;
        }
        polygons = mesh->PolygonCount();
        tiles = mesh->TileCount();
    }
    state.counters["tiles"] = tiles;
    state.counters["polygons"] = polygons;
}
BENCHMARK(BM_BuildCityBlock)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Crowd500Update(benchmark::State& state) {
    platform::log::Quiet quiet;
    const NavMesh& mesh = CityMesh();
    NavCrowd crowd(mesh);
    Lcg rng;
    std::vector<AgentId> agents;
    for (int i = 0; i < 500; ++i) {
        const AgentId id = crowd.AddAgent(StreetPoint(rng), {.stoppingDistance = 1.0f});
        if (id.IsNull()) continue;
        crowd.SetDestination(id, StreetPoint(rng));
        agents.push_back(id);
    }
    // Destinations for agents that arrive, drawn up front so the timed loop only walks.
    std::vector<Vec3> next(4096);
    for (Vec3& p : next) p = StreetPoint(rng);
    size_t nextAt = 0;
    auto frame = [&] {
        crowd.Update(1.0f / 60.0f);
        for (AgentId id : agents)
            if (crowd.HasArrived(id)) crowd.SetDestination(id, next[nextAt++ % next.size()]);
    };
    for (int i = 0; i < 120; ++i) frame();  // let the first paths be planned
    for (auto _ : state) frame();
    state.counters["agents"] = double(agents.size());
}
BENCHMARK(BM_Crowd500Update)->Unit(benchmark::kMicrosecond);

// What a saved mesh costs to take up instead of building it (the disk cache's case;
// reading the file adds a copy of these bytes).
void BM_LoadSavedCityBlock(benchmark::State& state) {
    const std::vector<uint8_t> bytes = CityMesh().Save();
    for (auto _ : state) {
        std::optional<NavMesh> mesh = NavMesh::Load(bytes);
        if (!mesh) {
            state.SkipWithError("the saved city block did not load");
            return;
        }
        benchmark::DoNotOptimize(mesh->PolygonCount());
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_LoadSavedCityBlock)->Unit(benchmark::kMillisecond);

// ---- the scene glue ----

// The city block as a scene: ground and buildings as NavMeshGeometry boxes, 500
// walkers as NavMeshAgent objects (made only when `withAgents`), all joined.
struct CityScene {
    platform::World world;
    platform::NavSystem nav;
    std::vector<platform::NavMeshAgent*> agents;
    std::vector<Vec3> next = std::vector<Vec3>(4096);  // destinations for arrivals, drawn up front
    size_t nextAt = 0;

    explicit CityScene(bool withAgents) {
        nav.Install(world);
        world.BeginBatch();
        auto box = [&](Vec3 at, Vec3 size, bool walkable) {
            platform::GameObject& o = world.CreateObject("Block");
            o.GetTransform().SetPosition(at);
            auto& g = o.AddComponent<platform::NavMeshGeometry>();
            g.size = size;
            g.walkable = walkable;
        };
        box({kBlock / 2, 0, kBlock / 2}, {kBlock, 0, kBlock}, true);
        ForEachBuilding([&](float cx, float cz, float hx, float hz, float h) {
            box({cx, h / 2, cz}, {2 * hx, h, 2 * hz}, false);
        });
        world.EndBatch();
        nav.Refresh();
        Lcg rng;
        if (withAgents) {
            world.BeginBatch();
            for (int i = 0; i < 500; ++i) {
                platform::GameObject& o = world.CreateObject("Walker");
                o.GetTransform().SetPosition(StreetPoint(rng));
                agents.push_back(&o.AddComponent<platform::NavMeshAgent>());
                agents.back()->stoppingDistance = 1.0f;
            }
            world.EndBatch();
            for (platform::NavMeshAgent* a : agents) a->SetDestination(StreetPoint(rng));
        } else {
            // The same draws as the walkers above, so both runs start alike.
            for (int i = 0; i < 1000; ++i) StreetPoint(rng);
        }
        for (Vec3& p : next) p = StreetPoint(rng);
    }
};

// The raw crowd on the glue's mesh, with the walkers the glue bench places.
void BM_Baseline_Crowd500Raw(benchmark::State& state) {
    platform::log::Quiet quiet;
    CityScene scene(false);
    if (!scene.nav.Mesh()) {
        state.SkipWithError("the city scene has no mesh");
        return;
    }
    NavCrowd crowd(*scene.nav.Mesh());
    // Drawn as the glue's scene draws them: every start, then every destination.
    Lcg rng;
    std::vector<AgentId> agents;
    for (int i = 0; i < 500; ++i) agents.push_back(crowd.AddAgent(StreetPoint(rng), {.stoppingDistance = 1.0f}));
    for (AgentId id : agents) crowd.SetDestination(id, StreetPoint(rng));
    std::erase_if(agents, [](AgentId id) { return id.IsNull(); });
    auto frame = [&] {
        crowd.Update(1.0f / 60.0f);
        for (AgentId id : agents)
            if (crowd.HasArrived(id)) crowd.SetDestination(id, scene.next[scene.nextAt++ % scene.next.size()]);
    };
    for (int i = 0; i < 120; ++i) frame();
    for (auto _ : state) frame();
    state.counters["agents"] = double(agents.size());
}
// Both glue benchmarks walk the same 600 frames: the cost of a frame changes as the
// walkers spread and bunch, so a free iteration count would compare different walks.
BENCHMARK(BM_Baseline_Crowd500Raw)->Unit(benchmark::kMicrosecond)->Iterations(600);

void BM_NavSystem500Advance(benchmark::State& state) {
    platform::log::Quiet quiet;
    CityScene scene(true);
    int walking = 0;
    for (platform::NavMeshAgent* a : scene.agents) walking += a->IsOnNavMesh() ? 1 : 0;
    auto frame = [&] {
        scene.nav.Step(1.0f / 60.0f);
        for (platform::NavMeshAgent* a : scene.agents)
            if (a->HasArrived()) a->SetDestination(scene.next[scene.nextAt++ % scene.next.size()]);
    };
    for (int i = 0; i < 120; ++i) frame();
    for (auto _ : state) frame();
    state.counters["agents"] = double(walking);
}
BENCHMARK(BM_NavSystem500Advance)->Unit(benchmark::kMicrosecond)->Iterations(600);

} // namespace
