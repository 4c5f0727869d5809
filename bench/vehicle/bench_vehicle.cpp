// The vehicle step: 16 vehicles driving circles on a flat ground, each physics
// step casting and pushing at four wheels, against the same 16 bodies resting as
// plain rigid boxes kept awake (the baseline: the same bodies and contacts
// without the suspension). A frame
// is one fixed step (0.02 s), with Start and Update and the wheels' placement
// in LateUpdate, as in play. `per_vehicle` is the time per vehicle and step.
#include <benchmark/benchmark.h>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleWheel.h"

using namespace platform;
using namespace game;

namespace {

constexpr int kVehicles = 16;
constexpr float kStep = 0.02f;

struct Yard {
    World world;
    PhysicsSystem physics{{.world = {.allowSleep = false}}};

    explicit Yard(bool suspension) {
        log::GetSettings().echo = false;
        physics.Install(world);
        GameObject& ground = world.CreateObject("Ground");
        ground.GetTransform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().size = {800, 1, 800};
        for (int i = 0; i < kVehicles; ++i) {
            GameObject& car = world.CreateObject("Car");
            car.SetLayer(10);
            car.GetTransform().SetPosition({float(i % 4) * 40.0f - 60.0f, suspension ? 0.0f : 1.15f, float(i / 4) * 40.0f - 60.0f});
            car.AddComponent<Rigidbody>().mass = 1400;
            BoxCollider& box = car.AddComponent<BoxCollider>();
            box.size = {1.95f, 1.3f, 4.1f};
            if (suspension) box.center = {0, 1.15f, 0};
            if (!suspension) continue;
            Vehicle& v = car.AddComponent<Vehicle>();
            v.SetInput(1.0f, i % 2 ? 0.6f : -0.6f, false);
            for (Vec3 at : {Vec3{-0.95f, 0.45f, 1.3f}, Vec3{0.95f, 0.45f, 1.3f}, Vec3{-0.95f, 0.45f, -1.3f},
                            Vec3{0.95f, 0.45f, -1.3f}}) {
                GameObject& wheel = world.CreateObject("Wheel", &car.GetTransform());
                wheel.GetTransform().SetLocalPosition(at);
                VehicleWheel& w = wheel.AddComponent<VehicleWheel>();
                w.radius = 0.45f;
                w.steers = at.z > 0;
                world.CreateObject("Tyre", &wheel.GetTransform());
            }
        }
        // Settled on the springs and under way.
        for (int i = 0; i < 150; ++i) world.Frame(kStep);
    }
    ~Yard() {
        world.Clear();
        physics.Uninstall(world);
    }
};

void Run(benchmark::State& state, bool suspension) {
    Yard yard(suspension);
    for (auto _ : state) yard.world.Frame(kStep);
    state.counters["per_vehicle"] =
        benchmark::Counter(double(state.iterations()) * kVehicles, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BaselineAwakeBodies(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_BaselineAwakeBodies)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_VehiclesDriving(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_VehiclesDriving)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
