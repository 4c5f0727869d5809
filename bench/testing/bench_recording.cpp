// What recording costs a running level: one frame of a level in play (the baseline), the
// state hash on its own, and a frame recorded with a hash every 10 frames (the default) and
// every frame.
#include <benchmark/benchmark.h>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/scenes/scene_manager.h"
#include "platform/store/store.h"
#include "platform/testing/run_recording.h"
#include "platform/testing/state_hash.h"

namespace {

using namespace platform;

// Plays one level with the same time step and stick in every benchmark, so their times can be
// compared. Each benchmark builds its own Run, which loads the level and warms it up before timing
// starts. The recorded loop repeats the frame of Run with recorder calls around the world step, so
// its extra time over the baseline is the recorder's.
constexpr float kFrame = 1.0f / 60.0f;

struct Run {
    World world;
    Store store = Store::OpenInMemory();
    // Declared last because it is built from the world and the store's address, and so it is also
    // destroyed before them.
    Engine engine{world, {.assetsRoot = VELMORA_BENCH_ASSETS, .store = &store}};

    Run() {
        log::GetSettings().echo = false;
        log::GetSettings().frameLines = false;
        engine.Scenes().LoadSceneNow("level2");
        // 120 frames of 1/60 s give two seconds of play before timing.
        for (int i = 0; i < 120; ++i) Frame();
    }
    void Frame() {
        world.Input().BeginFrame();
        world.Input().SetStick({0.3f, 1.0f});
        world.Frame(kFrame);
    }
};

void BM_Baseline_LevelFrame(benchmark::State& state) {
    Run run;
    for (auto _ : state) run.Frame();
}
BENCHMARK(BM_Baseline_LevelFrame)->Unit(benchmark::kMicrosecond);

void BM_StateHash(benchmark::State& state) {
    Run run;
    // No frame runs between iterations, so the same state is hashed each time.
    for (auto _ : state) benchmark::DoNotOptimize(HashWorldState(run.world, &run.store));
}
BENCHMARK(BM_StateHash)->Unit(benchmark::kMicrosecond);

void RecordedFrames(benchmark::State& state, int hashEvery) {
    Run run;
    RecordingHeader header;
    header.hashEvery = hashEvery;
    RunRecorder recorder(header);
    for (auto _ : state) {
        // Written out instead of calling Frame(), because BeforeFrame must come after the input is
        // set and before the world steps.
        run.world.Input().BeginFrame();
        run.world.Input().SetStick({0.3f, 1.0f});
        recorder.BeforeFrame(run.world.Input(), kFrame);
        run.world.Frame(kFrame);
        recorder.AfterFrame(run.world, &run.store);
    }
}

void BM_LevelFrameRecordedHashEvery10(benchmark::State& state) { RecordedFrames(state, 10); }
BENCHMARK(BM_LevelFrameRecordedHashEvery10)->Unit(benchmark::kMicrosecond);

void BM_LevelFrameRecordedHashEveryFrame(benchmark::State& state) { RecordedFrames(state, 1); }
BENCHMARK(BM_LevelFrameRecordedHashEveryFrame)->Unit(benchmark::kMicrosecond);

} // namespace
