// Navigation costs on a city block: building the mesh, and one crowd frame with
// 500 walking agents, against a plain loop of straight-line distances.
//
// Targets on a desktop core: the build well under a second, the crowd frame
// under 2 ms (both read from the absolute column; the ratios track drift).
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_mesh.h"

#include <benchmark/benchmark.h>

#include <cstdint>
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

// A 200 x 200 m ground plane with 64 buildings of 12-17 m footprint and 8-40 m height.
NavMeshBuilder CityBlock() {
    NavMeshBuilder b;
    b.AddGround(0, 0, kBlock, kBlock);
    Lcg rng;
    for (int i = 0; i < kBuildingsPerSide; ++i) {
        for (int j = 0; j < kBuildingsPerSide; ++j) {
            const float cx = (float(i) + 0.5f) * kPitch, cz = (float(j) + 0.5f) * kPitch;
            const float hx = rng.Range(6.0f, 8.5f), hz = rng.Range(6.0f, 8.5f), h = rng.Range(8.0f, 40.0f);
            b.AddBox({cx - hx, 0, cz - hz}, {cx + hx, h, cz + hz});
        }
    }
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

} // namespace
