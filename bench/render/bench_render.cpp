// Render model: the per-frame visibility pass and particle simulation.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_system.h"

using namespace platform;

namespace {

// Times the render system's visibility refresh and its particle advance apart from the rest of a
// frame. The plane-test baseline and both visibility runs start from the same seeded boxes and
// count one item per box or renderer, not per camera, so their per-item rates compare directly.
// The particle run has its own world and counts systems instead.
constexpr int kRenderers = 1000;

// The generator is seeded anew on each call, so equal n gives equal boxes in the baseline and in
// Scene.
std::vector<Bounds> ScatteredBoxes(int n) {
    Random rng(3);
    std::vector<Bounds> out;
    for (int i = 0; i < n; ++i)
        out.push_back({{rng.Range(-100.0f, 100.0f), rng.Range(-5.0f, 20.0f), rng.Range(-100.0f, 100.0f)},
                       {0.5f, 1.0f, 0.5f}});
    return out;
}

// Baseline: 1,000 boxes against 2 × 6 planes in plain arrays (items = box tests).
void BM_Baseline_BoxPlaneTests1000x2(benchmark::State& state) {
    const std::vector<Bounds> boxes = ScatteredBoxes(kRenderers);
    Frustum f[2];
    // Since i % 3 repeats, planes 0 and 3, 1 and 4, 2 and 5 are equal, and both frustums are
    // identical. The second frustum is tested only for boxes the first rejects.
    for (auto& fr : f)
        for (int i = 0; i < 6; ++i) fr.planes[i] = {Normalize(Vec3{float(i % 3) - 1, 0.3f, 1}), 5.0f};
    // Holds char rather than bool because vector<bool> has no data() pointer to hand to
    // DoNotOptimize.
    std::vector<char> seen(boxes.size());
    for (auto _ : state) {
        for (size_t i = 0; i < boxes.size(); ++i) seen[i] = f[0].Intersects(boxes[i]) || f[1].Intersects(boxes[i]);
        benchmark::DoNotOptimize(seen.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_Baseline_BoxPlaneTests1000x2);

struct Scene {
    World world;
    RenderSystem render;
    // Non-owning pointers to components of objects in world, valid only while those objects exist.
    std::vector<MeshRenderer*> renderers;
    Scene() {
        render.Install(world);
        for (int c = 0; c < 2; ++c) {
            GameObject& o = world.CreateObject("Camera");
            // c = 0 gives z = -60 and c = 1 gives z = 60, with yaws half a turn apart.
            o.GetTransform().SetPosition({0, 5, -60.0f + 120.0f * c});
            o.GetTransform().SetEulerAngles({10, c * 180.0f, 0});
            o.AddComponent<Camera>();
        }
        for (const Bounds& b : ScatteredBoxes(kRenderers)) {
            GameObject& o = world.CreateObject("Prop");
            // Only the box centre is used; the extents are dropped, as each renderer gets a
            // capsule primitive.
            o.GetTransform().SetPosition(b.center);
            MeshRenderer& r = o.AddComponent<MeshRenderer>();
            r.SetPrimitive(PrimitiveShape::Capsule);
            renderers.push_back(&r);
        }
    }
};

// The visibility pass over 1,000 standing renderers and 2 cameras (items = renderers).
void BM_Visibility1000Renderers2Cameras(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        s.render.RefreshVisibility(s.world);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_Visibility1000Renderers2Cameras);

// The same with every renderer moved each frame, so every world box is recomputed.
void BM_Visibility1000MovingRenderers2Cameras(benchmark::State& state) {
    Scene s;
    float t = 0;
    for (auto _ : state) {
        t += 0.01f;
        for (MeshRenderer* r : s.renderers) {
            Transform& tr = r->GetTransform();
            Vec3 p = tr.LocalPosition();
            // x never changes and y is set, not accumulated, so props bob between -1 and 1 without
            // drifting. These moves are part of the timed work.
            p.y = std::sin(t + p.x);
            tr.SetLocalPosition(p);
        }
        s.render.RefreshVisibility(s.world);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_Visibility1000MovingRenderers2Cameras);

// 50 particle systems at steady state (about 100 live particles each), one frame's
// advance (items = systems).
void BM_Particles50SystemsAdvance(benchmark::State& state) {
    log::Quiet quiet;
    World world;
    RenderSystem render;
    render.Install(world);
    for (int i = 0; i < 50; ++i) {
        GameObject& o = world.CreateObject("Fire");
        // Kept inactive until the fields below are set, so the system becomes active with its
        // final settings.
        o.SetActive(false);
        o.GetTransform().SetPosition({float(i), 0, 0});
        ParticleSystem& ps = o.AddComponent<ParticleSystem>();
        // 50 per second living 2 seconds gives about 100 particles, well under the cap of 200.
        ps.emissionRate = 50;
        ps.startLifetime = 2;
        ps.maxParticles = 200;
        ps.gravityModifier = 0.2f;
        o.SetActive(true);
    }
    // 180 frames are 3 seconds, longer than the 2 second lifetime, so expiry already balances
    // emission when timing starts.
    for (int f = 0; f < 180; ++f) world.Frame(1 / 60.f); // fill to steady state
    for (auto _ : state) {
        render.Advance(world);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_Particles50SystemsAdvance);

} // namespace
