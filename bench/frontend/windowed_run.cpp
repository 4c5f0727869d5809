/*
 * Opens the display and window on the first request and hands the same pair to later callers,
 * while the frame helpers advance whichever world they are given. A failed start is kept too, so
 * later requests skip with the same reason instead of trying again.
 */
#include "windowed_run.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "frontend/virtual_display.h"
#include "frontend/window.h"
#include "platform/core/world.h"

namespace bench {

namespace {

struct Session {
    std::unique_ptr<frontend::VirtualDisplay> display;
    // Declared after the display so that it is destroyed first, while its display still exists.
    std::unique_ptr<frontend::Window> window;
    std::string error;
};

Session& Shared() {
    static Session s = [] {
        Session out;
        // Set before the display and window start, because the libraries read these variables as
        // they initialise.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        out.display = frontend::VirtualDisplay::Start(1280, 720, &out.error);
        if (!out.display) return out;
        frontend::WindowOptions options;
        options.vsync = false;
        options.resizable = false;
        out.window = frontend::Window::Open(options, &out.error);
        return out;
    }();
    return s;
}

} // namespace

frontend::Window* SharedWindow(benchmark::State& state) {
    Session& s = Shared();
    if (!s.window) state.SkipWithError(("no window: " + s.error).c_str());
    return s.window.get();
}

void WindowedFrame(frontend::Window& window, platform::World& world) {
    window.PumpEvents(world.Input());
    world.Frame(kFrameSeconds);
    window.Render(world);
}

void HeadlessFrame(platform::World& world) {
    world.Input().BeginFrame();
    world.Frame(kFrameSeconds);
}

void Warm(platform::World& world, int frames) {
    for (int i = 0; i < frames; ++i) world.Frame(kFrameSeconds);
}

void KeepPicture(frontend::Window& window, const char* name) {
    if (const char* dir = std::getenv("VELMORA_SCREENSHOT_DIR")) window.SaveScreenshot(std::string(dir) + "/" + name);
}

void CountFrames(benchmark::State& state, const frontend::Window* window) {
    // The rate divides iterations by the measured time: 120 frames in 2 seconds give 60.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    if (window) state.counters["draws"] = window->Stats().drawCalls;
}

} // namespace bench
