// Physics figures, as ratios to summing 1,000 floats in the same run:
//  - one fixed step of 1,000 dynamic bodies on the ground, straight on the
//    PhysicsWorld and through the scene (PhysicsSystem::FixedStep: pose sync,
//    step, pose write-back, event delivery), in two configurations:
//      awake:    sleeping off, every body in contact and simulated (the busiest
//                a level gets);
//      settled:  sleeping on, as scenes run, measured once the pile has come to
//                rest (the usual state of props that were knocked about);
//  - one ray cast into 1,000 static colliders, straight and through the scene
//    API (which first brings the simulation up to date with the scene).
// Each scene figure also names the matching raw figure as its own baseline
// ("vs:" label), so the summary shows the cost of the scene glue directly.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

namespace {

using namespace platform;

constexpr float kStep = 0.02f;
constexpr int kBodies = 1000;
const char* const kRawAwake = "vs:BM_Step1000DynamicBodies_Awake/repeats:5_median";
const char* const kRawSettled = "vs:BM_Step1000DynamicBodies_Settled/repeats:5_median";
const char* const kRawRaycast = "vs:BM_Raycast1000Colliders/repeats:5_median";

// Small deterministic generator, so every run builds the same scene.
struct Lcg {
    uint32_t state = 12345;
    float Next01() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next01(); }
};

// A 40 x 25 grid of boxes, spheres and capsules, a little apart, 1 unit up.
Vec3 GridPosition(int i) {
    return {static_cast<float>(i % 40) * 1.5f - 30, 1.0f, static_cast<float>(i / 40) * 1.5f - 18};
}

Shape GridShape(int i) {
    return i % 3 == 0 ? Shape::Box({0.4f, 0.4f, 0.4f}) : i % 3 == 1 ? Shape::Sphere(0.4f) : Shape::Capsule(0.3f, 1.2f);
}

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

// --- one fixed step of 1,000 dynamic bodies ---

void RawStep(benchmark::State& state, bool allowSleep, int settleSteps) {
    PhysicsWorld world({.allowSleep = allowSleep});
    world.CreateBody({.name = "ground", .shape = Shape::Box({60, 0.5f, 60}), .position = {0, -0.5f, 0}});
    for (int i = 0; i < kBodies; ++i)
        world.CreateBody({.name = "body", .shape = GridShape(i), .motion = MotionType::Dynamic,
                          .position = GridPosition(i), .userKey = static_cast<uint64_t>(i)});
    for (int i = 0; i < settleSteps; ++i) world.Step(kStep);
    for (auto _ : state) {
        world.Step(kStep);
        benchmark::DoNotOptimize(world.CollisionEvents().size());
    }
    state.counters["awake"] = static_cast<double>(world.MovedBodies().size());
}

// The same scene as objects with colliders and rigid bodies; each body's object
// also carries a component that hears its contacts, as game objects do.
struct ContactListener : Component {
    int contacts = 0;
    void OnCollisionEnter(const Collision&) override { ++contacts; }
};

void SceneStep(benchmark::State& state, bool allowSleep, int settleSteps, const char* raw) {
    World world;
    PhysicsSystem physics({.world = {.allowSleep = allowSleep}});
    physics.Install(world);
    GameObject& ground = world.CreateObject("ground");
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().size = {120, 1, 120};
    for (int i = 0; i < kBodies; ++i) {
        GameObject& o = world.CreateObject("body");
        o.GetTransform().SetPosition(GridPosition(i));
        if (i % 3 == 0) o.AddComponent<BoxCollider>().size = {0.8f, 0.8f, 0.8f};
        else if (i % 3 == 1) o.AddComponent<SphereCollider>().radius = 0.4f;
        else {
            auto& capsule = o.AddComponent<CapsuleCollider>();
            capsule.radius = 0.3f;
            capsule.height = 1.2f;
        }
        o.AddComponent<Rigidbody>();
        o.AddComponent<ContactListener>();
    }
    for (int i = 0; i < settleSteps; ++i) physics.FixedStep(world, kStep);
    for (auto _ : state) physics.FixedStep(world, kStep);
    state.counters["awake"] = static_cast<double>(physics.Simulation().MovedBodies().size());
    state.SetLabel(raw);
}

void BM_Step1000DynamicBodies_Awake(benchmark::State& state) { RawStep(state, false, 100); }
BENCHMARK(BM_Step1000DynamicBodies_Awake)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SceneFixedStep1000DynamicBodies_Awake(benchmark::State& state) { SceneStep(state, false, 100, kRawAwake); }
BENCHMARK(BM_SceneFixedStep1000DynamicBodies_Awake)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Settled: 10 s of simulated time is enough for the whole pile to fall asleep.
void BM_Step1000DynamicBodies_Settled(benchmark::State& state) { RawStep(state, true, 500); }
BENCHMARK(BM_Step1000DynamicBodies_Settled)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SceneFixedStep1000DynamicBodies_Settled(benchmark::State& state) {
    SceneStep(state, true, 500, kRawSettled);
}
BENCHMARK(BM_SceneFixedStep1000DynamicBodies_Settled)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// --- one ray cast into 1,000 static colliders ---

struct RayScene {
    std::vector<Vec3> positions;
    std::vector<Vec3> boxSizes; // zero for spheres
    std::vector<float> radii;
    std::vector<Quat> rotations;
    std::vector<RaycastQuery> rays;

    RayScene() {
        Lcg rng;
        for (int i = 0; i < kBodies; ++i) {
            positions.push_back({rng.Range(-100, 100), rng.Range(0, 10), rng.Range(-100, 100)});
            if (i % 2 == 0) {
                boxSizes.push_back({rng.Range(0.3f, 2), rng.Range(0.3f, 2), rng.Range(0.3f, 2)});
                radii.push_back(0);
            } else {
                boxSizes.push_back({});
                radii.push_back(rng.Range(0.3f, 1.5f));
            }
            rotations.push_back(Quat::AngleAxis(rng.Range(0, 360), Vec3::Up()));
        }
        // Rays from the middle at head height in 64 directions, unlimited length.
        for (int i = 0; i < 64; ++i) {
            const Vec3 direction{rng.Range(-1, 1), rng.Range(-0.05f, 0.05f), rng.Range(-1, 1)};
            rays.push_back({.origin = {rng.Range(-20, 20), 1.7f, rng.Range(-20, 20)}, .direction = direction});
        }
    }
};

void BM_Raycast1000Colliders(benchmark::State& state) {
    const RayScene scene;
    PhysicsWorld world;
    for (int i = 0; i < kBodies; ++i) {
        const size_t k = static_cast<size_t>(i);
        const Shape shape = scene.radii[k] == 0 ? Shape::Box(scene.boxSizes[k]) : Shape::Sphere(scene.radii[k]);
        world.CreateBody({.name = "collider", .shape = shape, .position = scene.positions[k],
                          .rotation = scene.rotations[k], .userKey = static_cast<uint64_t>(i)});
    }
    world.Step(kStep);
    size_t next = 0, hits = 0;
    for (auto _ : state) {
        const auto hit = world.Raycast(scene.rays[next]);
        hits += hit.has_value();
        next = (next + 1) % scene.rays.size();
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Raycast1000Colliders)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SceneRaycast1000Colliders(benchmark::State& state) {
    const RayScene scene;
    World world;
    PhysicsSystem physics;
    physics.Install(world);
    for (int i = 0; i < kBodies; ++i) {
        const size_t k = static_cast<size_t>(i);
        GameObject& o = world.CreateObject("collider");
        o.GetTransform().SetPositionAndRotation(scene.positions[k], scene.rotations[k]);
        // Box half extents in the raw scene are full sizes here.
        if (scene.radii[k] == 0) o.AddComponent<BoxCollider>().size = scene.boxSizes[k] * 2.0f;
        else o.AddComponent<SphereCollider>().radius = scene.radii[k];
    }
    physics.FixedStep(world, kStep);
    size_t next = 0, hits = 0;
    for (auto _ : state) {
        const RaycastQuery& q = scene.rays[next];
        RaycastHit hit;
        hits += Raycast(world, {.origin = q.origin, .direction = q.direction}, hit);
        next = (next + 1) % scene.rays.size();
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    state.SetLabel(kRawRaycast);
}
BENCHMARK(BM_SceneRaycast1000Colliders)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
