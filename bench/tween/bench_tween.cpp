// Tweens: advancing many running tweens.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_system.h"

using namespace platform;

namespace {

constexpr int kTweens = 10000;
constexpr float kFrame = 1 / 60.f;

struct Counter : Component {
    int last = 0;
    void Show(int v) { last = v; }
    static void Describe(TypeBuilder<Counter>& t) { t.Method("Show", &Counter::Show); }
};
VELMORA_REGISTER_COMPONENT(Counter)

// Baseline: the same objects moved by a hand-written loop (an eased lerp and a
// local position write each), the floor any tween system pays.
void BM_Baseline_HandLerp10000(benchmark::State& state) {
    World world;
    std::vector<GameObject*> objects;
    for (int i = 0; i < kTweens; ++i) objects.push_back(&world.CreateObject("o"));
    float t = 0;
    for (auto _ : state) {
        t += kFrame;
        const float p = Evaluate(Ease::EaseInOutSine, t - static_cast<int>(t));
        for (GameObject* o : objects) o->GetTransform().SetLocalPosition({0, 3 * p, 0});
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_Baseline_HandLerp10000)->Repetitions(5)->ReportAggregatesOnly(true);

// 10,000 running tweens (items = tweens), a mix of what scenes request: moves in
// world and local space, scales, turns, and counters without callbacks, all looping
// so none finishes during the measurement.
void BM_TweenStep10000(benchmark::State& state) {
    log::GetSettings().echo = false;
    World world;
    TweenSystem tweens;
    tweens.Install(world);
    for (int i = 0; i < kTweens; ++i) {
        GameObject& o = world.CreateObject("o");
        const float time = 1 + (i % 7) * 0.25f;
        switch (i % 5) {
        case 0: Tween::MoveTo(&o, {.y = 3, .time = time, .loop = TweenLoop::PingPong}); break;
        case 1: Tween::MoveTo(&o, {.x = -8, .space = Space::Self, .time = time, .loop = TweenLoop::Loop}); break;
        case 2:
            Tween::ScaleTo(&o, {.x = 1.5f, .y = 1.5f, .time = time, .easing = Ease::Spring,
                                .loop = TweenLoop::PingPong});
            break;
        case 3: Tween::RotateTo(&o, {.y = 90, .space = Space::Self, .time = time, .loop = TweenLoop::Loop}); break;
        case 4: Tween::ValueTo(&o, {.from = 0, .to = 100, .time = time, .loop = TweenLoop::Loop}); break;
        }
    }
    tweens.Step(kFrame, kFrame);
    for (auto _ : state) tweens.Step(kFrame, kFrame);
    state.SetItemsProcessed(state.iterations() * kTweens);
    state.counters["active"] = static_cast<double>(tweens.ActiveCount());
}
BENCHMARK(BM_TweenStep10000)->Repetitions(5)->ReportAggregatesOnly(true);

// 10,000 integer counters calling a method by name every step.
void BM_TweenStep10000WithCallbacks(benchmark::State& state) {
    log::GetSettings().echo = false;
    World world;
    TweenSystem tweens;
    tweens.Install(world);
    for (int i = 0; i < kTweens; ++i) {
        GameObject& o = world.CreateObject("o");
        o.AddComponent<Counter>();
        Tween::ValueTo(&o, {.from = 0, .to = 100, .integer = true, .time = 2, .loop = TweenLoop::Loop,
                            .onUpdate = "Show"});
    }
    tweens.Step(kFrame, kFrame);
    for (auto _ : state) tweens.Step(kFrame, kFrame);
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_TweenStep10000WithCallbacks)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
