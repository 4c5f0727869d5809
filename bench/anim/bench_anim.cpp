// Animation: advancing animators and their state machines.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/anim_system.h"
#include "platform/anim/animator.h"
#include "platform/anim/pose_clips.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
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

// ---------------------------------------------------------------------------
// Poses: 300 characters of 20 bones (a two-legged tree), each sampled from keyframed clips, blended
// (a cross-fade of two clips on the base layer) and written to the bones.

namespace {

constexpr int kCharacters = 300;
constexpr int kBones = 20;
constexpr int kKeys = 5;

// A two-legged skeleton of 20 bones: each bone's parent (-1 for the root).
constexpr int kParent[kBones] = {-1, 0, 1, 2, 3, 2, 5, 6, 7, 2, 9, 10, 11, 0, 13, 14, 15, 0, 17, 18};

std::string BonePath(int b) { return kParent[b] < 0 ? "B0" : BonePath(kParent[b]) + "/B" + std::to_string(b); }

std::string PoseClipsText() {
    // Two looping clips moving every bone (rotation on all, position on the root).
    std::string t = R"({ "interpolation": "smooth", "clips": [)";
    for (int c = 0; c < 2; ++c) {
        t += std::string(c ? "," : "") + R"({ "name": "c)" + std::to_string(c) + R"(", "length": 1, "fade": 0.5, "bones": {)";
        for (int b = 0; b < kBones; ++b) {
            t += std::string(b ? "," : "") + "\"" + BonePath(b) + "\": { \"rotation\": [";
            for (int k = 0; k < kKeys; ++k)
                t += std::string(k ? "," : "") + "[" + std::to_string(k / float(kKeys - 1)) + ", " +
                     std::to_string((k % 2 ? 20 : -20) * (c + 1)) + ", " + std::to_string(k * 3) + ", 0]";
            t += "]";
            if (b == 0) t += R"(, "position": [[0, 0, 0, 0], [0.5, 0, 0.05, 0], [1, 0, 0, 0]])";
            t += "}";
        }
        t += "} }";
    }
    return t + "] }";
}

constexpr const char* kPoseSet = R"({ "parameters": [], "layers": [ { "name": "Base", "default": "A", "states": [
  {"name": "A", "length": 1, "loop": true, "clip": "c0"}, {"name": "B", "length": 1, "loop": true, "clip": "c1"} ] } ] })";

// Baseline: the same interpolation (a Catmull-Rom segment per rotation key, four components,
// normalised; one position channel) over flat arrays, written to a flat pose array.
void BM_Baseline_BareInterpolation300x20(benchmark::State& state) {
    struct Q {
        float x, y, z, w;
    };
    std::vector<Q> keys(size_t(kCharacters) * kBones * kKeys * 2);
    for (size_t i = 0; i < keys.size(); ++i) keys[i] = {0.1f * float(i % 7), 0.2f, 0.05f, 0.97f};
    std::vector<Q> out(size_t(kCharacters) * kBones);
    float t = 0;
    for (auto _ : state) {
        t += kFrame;
        const float u = t - std::floor(t);
        const float u2 = u * u, u3 = u2 * u;
        const float a = -0.5f * u3 + u2 - 0.5f * u, b = 1.5f * u3 - 2.5f * u2 + 1, c = -1.5f * u3 + 2 * u2 + 0.5f * u,
                    d = 0.5f * u3 - 0.5f * u2;
        for (size_t i = 0; i < out.size(); ++i) {
            Q acc{0, 0, 0, 0};
            for (int clip = 0; clip < 2; ++clip) { // two clips cross-fading
                const Q* k = &keys[(i * 2 + size_t(clip)) * kKeys];
                const Q q{k[0].x * a + k[1].x * b + k[2].x * c + k[3].x * d, k[0].y * a + k[1].y * b + k[2].y * c + k[3].y * d,
                          k[0].z * a + k[1].z * b + k[2].z * c + k[3].z * d, k[0].w * a + k[1].w * b + k[2].w * c + k[3].w * d};
                acc = {acc.x + q.x * 0.5f, acc.y + q.y * 0.5f, acc.z + q.z * 0.5f, acc.w + q.w * 0.5f};
            }
            const float inv = 1.0f / std::sqrt(acc.x * acc.x + acc.y * acc.y + acc.z * acc.z + acc.w * acc.w);
            out[i] = {acc.x * inv, acc.y * inv, acc.z * inv, acc.w * inv};
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_Baseline_BareInterpolation300x20)->Repetitions(5)->ReportAggregatesOnly(true);

// The animation system posing 300 characters of 20 bones a frame, each in the middle of a
// cross-fade between two clips (the worst case: two clips sampled per bone).
void BM_PosedCharacters300x20Bones(benchmark::State& state) {
    log::Quiet quiet;
    World world;
    AnimSystem anim;
    anim.Install(world);
    ProblemList problems;
    auto clips = PoseClips::Parse(PoseClipsText(), "bench_clips.json", problems);
    auto set = AnimationSet::FromJson(kPoseSet, "bench_set.json");
    if (!clips || !set) {
        state.SkipWithError("bench content did not load");
        return;
    }
    const PoseClipsAsset id = PoseClipsLibrary::Shared().Add(clips);
    std::vector<Animator*> animators;
    for (int c = 0; c < kCharacters; ++c) {
        GameObject& root = world.CreateObject("character");
        Transform* bones[kBones];
        for (int b = 0; b < kBones; ++b)
            bones[b] = &world.CreateObject("B" + std::to_string(b), kParent[b] < 0 ? &root.GetTransform() : bones[kParent[b]])
                            .GetTransform();
        Animator& a = root.AddComponent<Animator>();
        a.poses = id;
        a.SetAnimationSet(set);
        animators.push_back(&a);
    }
    anim.Step(kFrame); // binds the rigs
    int frame = 0;
    for (auto _ : state) {
        // Restart a fade now and then so every character is always fading.
        if (frame++ % 20 == 0)
            for (size_t i = 0; i < animators.size(); ++i) animators[i]->Play((frame / 20 + int(i)) % 2 ? "A" : "B");
        anim.Step(kFrame);
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
    PoseClipsLibrary::Shared().Remove(id);
}
BENCHMARK(BM_PosedCharacters300x20Bones)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

} // namespace
