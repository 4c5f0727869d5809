#pragma once
// What the window's benchmarks share: one private virtual display at 1280 x 720
// with the software rasteriser and one window on it for the whole run, the
// game loop's frame in that window, the headless frame they are measured
// against, the pictures kept for the docs and the counters every run reports.
//
//   frontend::Window* window = bench::SharedWindow(state);
//   if (!window) return;                  // skipped, with the reason
//   for (auto _ : state) bench::WindowedFrame(*window, world);
//   bench::CountFrames(state, window);
#include <benchmark/benchmark.h>

namespace frontend {
class Window;
}
namespace platform {
class World;
}

namespace bench {

constexpr float kFrameSeconds = 1.0f / 60.0f;

/// The run's window, opened on first use (no vsync, fixed size, no sound device); nullptr,
/// with the benchmark skipped and the reason given, when there is no display to open it on.
frontend::Window* SharedWindow(benchmark::State& state);

/// One frame as the game's loop runs it in the window: events, the world's frame, drawing
/// and presenting.
void WindowedFrame(frontend::Window& window, platform::World& world);
/// The baseline: the world's frame alone, its input started afresh as a driver does.
void HeadlessFrame(platform::World& world);
/// `frames` frames of the world alone (particles reach their steady count, animations settle).
void Warm(platform::World& world, int frames);

/// Keeps what the window shows in VELMORA_SCREENSHOT_DIR under `name`, when it is set.
void KeepPicture(frontend::Window& window, const char* name);

/// The counters every run reports: frames per real second and, for a window, its draw calls.
void CountFrames(benchmark::State& state, const frontend::Window* window = nullptr);

} // namespace bench
