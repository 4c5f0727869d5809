// Animation: advancing animators and their state machines.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/anim/anim_system.h"
#include "platform/anim/animator.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

using namespace platform;

namespace {

constexpr int kAnimators = 1000;
constexpr float kFrame = 1 / 60.f;

// An attacker's set: looping poses switched by two bools, one-shot states left on exit time.
constexpr const char* kSet = R"({
  "parameters": [{"name": "Attacking"}, {"name": "canidle", "default": true}],
  "layers": [{
    "default": "Idle",
    "states": [
      {"name": "Idle", "tag": "idle", "length": 2.0, "loop": true},
      {"name": "Run", "tag": "move", "length": 0.8, "loop": true},
      {"name": "Attacking", "tag": "Action", "length": 1.2, "loop": true},
      {"name": "React", "length": 0.5}],
    "transitions": [
      {"from": "*", "to": "Attacking", "when": {"Attacking": true}},
      {"from": "Idle", "to": "Run", "when": {"canidle": false}},
      {"from": "Run", "to": "Idle", "when": {"canidle": true}},
      {"from": "Attacking", "to": "Run", "when": {"Attacking": false, "canidle": false}},
      {"from": "Attacking", "to": "Idle", "when": {"Attacking": false, "canidle": true}},
      {"from": "React", "to": "Idle", "exitTime": 1.0}]
  }]})";

// Baseline: the bare arithmetic of one looping layer per animator, in a flat array.
void BM_Baseline_FlatLayerTimes1000(benchmark::State& state) {
    struct Layer {
        float time = 0, length = 2;
        int state = 0;
    };
    std::vector<Layer> layers(kAnimators);
    for (auto _ : state) {
        for (Layer& l : layers) {
            l.time += kFrame;
            if (l.time >= l.length) l.state ^= 1;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kAnimators);
}
BENCHMARK(BM_Baseline_FlatLayerTimes1000)->Repetitions(5)->ReportAggregatesOnly(true);

struct Scene {
    World world;
    AnimSystem anim;
    std::vector<Animator*> animators;

    Scene() {
        log::GetSettings().echo = false;
        auto set = AnimationSet::FromJson(kSet, "bench");
        anim.Install(world);
        for (int i = 0; i < kAnimators; ++i) {
            Animator& a = world.CreateObject("npc").AddComponent<Animator>();
            a.SetAnimationSet(set);
            a.Play(i % 4 == 0 ? "React" : "Idle");
            animators.push_back(&a);
        }
    }
    /// The fighting brains' poses, changing every so often, as in a fight.
    void Poses(int frame) {
        for (size_t i = 0; i < animators.size(); ++i) {
            const int phase = (frame + static_cast<int>(i)) % 90;
            animators[i]->SetBool("Attacking", phase < 30);
            animators[i]->SetBool("canidle", phase >= 60);
        }
    }
};

// The animation pass alone: 1,000 animators in a mix of poses advanced, their
// transitions checked every frame and the one-shot states leaving on exit time
// (items = animators).
void BM_AnimStep1000Animators(benchmark::State& state) {
    Scene scene;
    scene.Poses(0);
    for (auto _ : state) scene.anim.Step(kFrame);
    state.SetItemsProcessed(state.iterations() * kAnimators);
}
BENCHMARK(BM_AnimStep1000Animators)->Repetitions(5)->ReportAggregatesOnly(true);

// The same with the poses set every frame through SetBool by name, as game code does.
void BM_AnimStepWithPoses1000Animators(benchmark::State& state) {
    Scene scene;
    int frame = 0;
    for (auto _ : state) {
        scene.Poses(++frame);
        scene.anim.Step(kFrame);
    }
    state.SetItemsProcessed(state.iterations() * kAnimators);
}
BENCHMARK(BM_AnimStepWithPoses1000Animators)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
