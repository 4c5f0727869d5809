// The desktop layer's cost in the main menu (in-world buttons) and a level's pause
// dialog (interface buttons): a frame with no key pressed (the baseline, what every
// frame pays), a frame in which an arrow key moves the focus (every button on screen
// placed and compared), and a settings change written to the store.
#include <benchmark/benchmark.h>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_settings.h"
#include "platform/core/input_state.h"
#include "platform/scenes/scene_manager.h"
#include "platform/store/store.h"

namespace {

using namespace platform;

constexpr float kFrame = 1.0f / 60.0f;

struct Run {
    World world;
    Store store = Store::OpenInMemory();
    Engine engine{world, {.assetsRoot = VELMORA_BENCH_ASSETS, .store = &store}};

    explicit Run(const char* scene) {
        log::GetSettings().echo = false;
        log::GetSettings().frameLines = false;
        engine.Scenes().LoadSceneNow(scene);
        for (int i = 0; i < 30; ++i) Frame(Key::None);
    }
    void Frame(Key key) {
        InputState& in = world.Input();
        in.BeginFrame();
        if (key != Key::None) in.PressKey(key);
        world.Frame(kFrame);
        if (key != Key::None) in.ReleaseKey(key);
    }
};

void BM_Baseline_MenuFrameNoKeys(benchmark::State& state) {
    Run run("mainmenu");
    for (auto _ : state) run.Frame(Key::None);
}
BENCHMARK(BM_Baseline_MenuFrameNoKeys)->Unit(benchmark::kMicrosecond);

// Up and down in turn, so the focus keeps moving between PLAY and MORE GAMES.
void BM_MenuFrameFocusMove(benchmark::State& state) {
    Run run("mainmenu");
    bool down = true;
    for (auto _ : state) {
        run.Frame(down ? Key::Down : Key::Up);
        down = !down;
    }
}
BENCHMARK(BM_MenuFrameFocusMove)->Unit(benchmark::kMicrosecond);

void BM_PauseDialogFrameFocusMove(benchmark::State& state) {
    Run run("level1");
    run.Frame(Key::Escape);
    bool down = true;
    for (auto _ : state) {
        run.Frame(down ? Key::Down : Key::Up);
        down = !down;
    }
}
BENCHMARK(BM_PauseDialogFrameFocusMove)->Unit(benchmark::kMicrosecond);

// One setting changed and written (in memory here; on disk it is one synced commit).
void BM_SettingsChange(benchmark::State& state) {
    Run run("mainmenu");
    GameSettings& settings = run.engine.Settings();
    int step = 1;
    for (auto _ : state) {
        settings.Step(GameSettings::Row::Music, step);
        step = -step;
    }
}
BENCHMARK(BM_SettingsChange)->Unit(benchmark::kMicrosecond);

} // namespace
