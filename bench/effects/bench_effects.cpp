// Ambient effect costs, as ratios within one run:
//  - a frame of 200 camp fires (particle systems) with their fire_wiggle, and 200 lamps with
//    LightFlicker, against the same frame without the effect components;
//  - collecting the editor markers of a 2000-object scene (60 markers) against a bare walk
//    over its live components, which is what the collection adds to.
#include <benchmark/benchmark.h>

#include "effects/LightFlicker.h"
#include "effects/LookPoint.h"
#include "effects/MovePoint.h"
#include "effects/fire_wiggle.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/render/gizmos.h"
#include "platform/render/light.h"
#include "platform/render/particle_system.h"

using namespace platform;

namespace {

constexpr int kProps = 200;

struct Street {
    World world;
    Engine engine{world, {.assetsRoot = VELMORA_BENCH_ASSETS}};

    Street(bool fires, bool flicker) {
        log::GetSettings().echo = false;
        for (int i = 0; i < kProps; ++i) {
            GameObject& f = world.CreateObject("Fire");
            f.GetTransform().SetPosition({float(i % 20) * 3, 0, float(i / 20) * 3});
            ParticleSystem& p = f.AddComponent<ParticleSystem>();
            p.emissionRate = 30;
            p.startLifetime = 1;
            p.maxParticles = 40;
            if (fires) f.AddComponent<game::fire_wiggle>();
            GameObject& l = world.CreateObject("Lamp");
            l.AddComponent<Light>();
            if (flicker) {
                auto& fl = l.AddComponent<game::LightFlicker>();
                fl.flickerSpeed = 8;
                fl.flickerInterval = 0.1f;
                fl.flickerRange = {1, 3};
            }
        }
        for (int i = 0; i < 120; ++i) world.Frame(1 / 60.f); // pools filled, first targets drawn
    }
};

void BM_BaselineStreetFrame(benchmark::State& state) {
    Street s(false, false);
    for (auto _ : state) s.world.Frame(1 / 60.f);
}
BENCHMARK(BM_BaselineStreetFrame);

void BM_StreetFrameWithFiresAndFlicker(benchmark::State& state) {
    Street s(true, true);
    for (auto _ : state) s.world.Frame(1 / 60.f);
}
BENCHMARK(BM_StreetFrameWithFiresAndFlicker);

struct MarkedScene {
    World world;
    MarkedScene() {
        for (int i = 0; i < 2000; ++i) {
            GameObject& o = world.CreateObject("Prop");
            o.GetTransform().SetPosition({float(i), 0, 0});
            o.AddComponent<Light>();
            if (i % 50 == 0) o.AddComponent<game::MovePoint>();
            if (i % 50 == 25) o.AddComponent<game::LookPoint>();
        }
        world.Frame(1 / 60.f);
    }
};

void BM_BaselineWalkLiveComponents(benchmark::State& state) {
    MarkedScene m;
    for (auto _ : state) {
        int n = 0;
        m.world.ForEachLiveComponent([&n](Component& c) { n += c.Type().hooks & kHookGizmos ? 1 : 0; });
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_BaselineWalkLiveComponents);

void BM_CollectMarkers(benchmark::State& state) {
    MarkedScene m;
    GizmoList list;
    for (auto _ : state) {
        list.Collect(m.world);
        benchmark::DoNotOptimize(list.Shapes().data());
    }
}
BENCHMARK(BM_CollectMarkers);

} // namespace
