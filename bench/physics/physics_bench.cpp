// Physics figures, as ratios to summing 1,000 floats in the same run:
//  - one fixed step of 1,000 awake dynamic bodies resting on the ground (every one
//    in contact, none asleep: the busiest a level gets);
//  - one ray cast into 1,000 static colliders.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/physics/physics_world.h"

namespace {

using platform::BodyDesc;
using platform::MotionType;
using platform::PhysicsWorld;
using platform::Quat;
using platform::RaycastQuery;
using platform::Shape;
using platform::Vec3;

constexpr float kStep = 0.02f;

// Small deterministic generator, so every run builds the same scene.
struct Lcg {
    uint32_t state = 12345;
    float Next01() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next01(); }
};

void BM_BaselineSumFloats(benchmark::State& state) {
    std::vector<float> values(1000);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i) * 0.001f;
    for (auto _ : state) {
        float sum = 0;
        for (float v : values) sum += v;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BaselineSumFloats)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Step1000DynamicBodies(benchmark::State& state) {
    PhysicsWorld world({.allowSleep = false});
    world.CreateBody({.name = "ground", .shape = Shape::Box({60, 0.5f, 60}), .position = {0, -0.5f, 0}});
    // A 40 x 25 grid of boxes, spheres and capsules, a little apart.
    for (int i = 0; i < 1000; ++i) {
        const float x = static_cast<float>(i % 40) * 1.5f - 30, z = static_cast<float>(i / 40) * 1.5f - 18;
        Shape shape = i % 3 == 0   ? Shape::Box({0.4f, 0.4f, 0.4f})
                      : i % 3 == 1 ? Shape::Sphere(0.4f)
                                   : Shape::Capsule(0.3f, 1.2f);
        world.CreateBody({.name = "body", .shape = shape, .motion = MotionType::Dynamic, .position = {x, 1.0f, z},
                          .userKey = static_cast<uint64_t>(i)});
    }
    for (int i = 0; i < 100; ++i) world.Step(kStep); // land and settle
    for (auto _ : state) {
        world.Step(kStep);
        benchmark::DoNotOptimize(world.CollisionEvents().size());
    }
}
BENCHMARK(BM_Step1000DynamicBodies)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Raycast1000Colliders(benchmark::State& state) {
    PhysicsWorld world;
    Lcg rng;
    for (int i = 0; i < 1000; ++i) {
        const Vec3 at{rng.Range(-100, 100), rng.Range(0, 10), rng.Range(-100, 100)};
        const Shape shape = i % 2 == 0 ? Shape::Box({rng.Range(0.3f, 2), rng.Range(0.3f, 2), rng.Range(0.3f, 2)})
                                       : Shape::Sphere(rng.Range(0.3f, 1.5f));
        world.CreateBody({.name = "collider", .shape = shape, .position = at,
                          .rotation = Quat::AngleAxis(rng.Range(0, 360), Vec3::Up()),
                          .userKey = static_cast<uint64_t>(i)});
    }
    world.Step(kStep);
    // Rays from the middle at head height in 64 directions, unlimited length.
    std::vector<RaycastQuery> rays;
    for (int i = 0; i < 64; ++i) {
        const Vec3 direction{rng.Range(-1, 1), rng.Range(-0.05f, 0.05f), rng.Range(-1, 1)};
        rays.push_back({.origin = {rng.Range(-20, 20), 1.7f, rng.Range(-20, 20)}, .direction = direction});
    }
    size_t next = 0, hits = 0;
    for (auto _ : state) {
        const auto hit = world.Raycast(rays[next]);
        hits += hit.has_value();
        next = (next + 1) % rays.size();
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Raycast1000Colliders)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
