// `velmora [options]`: wires the engine together and runs the game, in a window
// where a display exists, otherwise headless with fixed 1/60 s frames.
#include <array>
#include <cctype>
#include <filesystem>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "commands.h"
#include "game_options.h"
#include "recorded_run.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/content_library.h"
#include "platform/engine/engine.h"
#include "platform/scenes/scene_manager.h"
#include "platform/services/platform_services.h"
#include "platform/store/store.h"
#ifdef VELMORA_HAS_FRONTEND
#include "frontend/audio_device.h"
#include "frontend/window.h"
#endif

namespace velmora {
namespace {

constexpr float kHeadlessFrame = 1.0f / 60.0f;
constexpr long kHeadlessDemoFrames = 600;

// Interrupt, terminate and hang-up (Ctrl+C, a session ending, a closed terminal) end the
// run the way the menu's exit does: the loop stops after its frame and the store is
// closed, its log folded back into the file. Left to their defaults they kill the process
// with the log still beside it.
volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void OnStopSignal(int signal) { gStopSignal = signal; }

class QuitOnSignals {
public:
    QuitOnSignals() {
        gStopSignal = 0;
        struct sigaction a {};
        a.sa_handler = &OnStopSignal;
        sigemptyset(&a.sa_mask);
        for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &a, &old_[i]);
    }
    ~QuitOnSignals() {
        for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &old_[i], nullptr);
    }
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

    /// The stop signal that came, or 0.
    static int Received() { return static_cast<int>(gStopSignal); }

    /// True once a stop signal came; asks the application to quit (logged once) the first time.
    static bool Stop(platform::Application& app) {
        if (!gStopSignal) return false;
        if (!app.QuitRequested()) {
            LOG_INFO("velmora: signal %d received; ending the run", static_cast<int>(gStopSignal));
            app.Quit();
        }
        return true;
    }

private:
    static constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
    std::array<struct sigaction, 3> old_{};
};

// Letters, digits, '_' and '-' only: a name picks a file in scenes/ and nothing else.
bool IsPlainName(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
    return true;
}

bool EnterFirstScene(platform::Engine& engine, const GameOptions& options) {
    platform::SceneManager& scenes = engine.Scenes();
    if (!options.scene) return scenes.LoadSceneNow(0);
    const std::string& s = *options.scene;
    if (!s.empty() && s.find_first_not_of("0123456789+-") == std::string::npos) {
        long long index = 0;
        if (!ParseWholeNumber(s, 0, INT32_MAX, index)) {
            LOG_ERROR("velmora: --scene %s is not a build index (0 to %d) nor a scene name", s.c_str(), INT32_MAX);
            return false;
        }
        return scenes.LoadSceneNow(static_cast<int>(index));
    }
    platform::ContentLibrary& content = engine.Content();
    if (!content.GetManifest().ByName(s) && IsPlainName(s)) {
        // A scene outside the build order (the cast gallery, the effects showcase):
        // scenes/<name>.json, if there is one.
        if (std::filesystem::exists(content.FullPath("scenes/" + s + ".json"))) return scenes.LoadStandaloneSceneNow(s);
    }
    return scenes.LoadSceneNow(s);
}

int RunHeadless(platform::World& world, platform::Engine& engine, const GameOptions& options) {
    const long frames = options.frames >= 0 ? options.frames : kHeadlessDemoFrames;
    platform::Application& app = engine.Services().application;
    platform::RunRecorder* recorder = world.Service<platform::RunRecorder>();
    long ran = 0;
    for (; ran < frames && !QuitOnSignals::Stop(app) && !app.QuitRequested(); ++ran) {
        world.Input().BeginFrame();
        if (recorder) recorder->BeforeFrame(world.Input(), kHeadlessFrame);
        world.Frame(kHeadlessFrame);
        if (recorder) recorder->AfterFrame(world, &engine.GetStore());
    }
    LOG_INFO("velmora: ran %ld frames headless, ending in scene %d '%s'", ran, engine.Scenes().CurrentIndex(),
             engine.Scenes().CurrentName().c_str());
    return 0;
}

#ifdef VELMORA_HAS_FRONTEND
int RunWindowed(platform::World& world, platform::Engine& engine, frontend::Window& window,
                const GameOptions& options, const platform::Store& store) {
    auto audio = frontend::AudioDevice::Open(&engine.Audio());
    uint64_t noticeShown = 0; // the store's notices reach the screen once each
    platform::Application& app = engine.Services().application;
    platform::RunRecorder* recorder = world.Service<platform::RunRecorder>();
    long frames = 0;
    while (window.PumpEvents(world.Input())) {
        if (QuitOnSignals::Stop(app) || app.QuitRequested()) break;
        if (store.NoticeSerial() != noticeShown) {
            noticeShown = store.NoticeSerial();
            if (!store.Notice().empty()) window.ShowNotice(store.Notice());
        }
        // A recorded run keeps the fixed step, so its replay runs the same frames at any speed.
        const float seconds = recorder ? kHeadlessFrame : window.FrameSeconds();
        if (recorder) recorder->BeforeFrame(world.Input(), seconds);
        world.Frame(seconds);
        if (recorder) recorder->AfterFrame(world, &engine.GetStore());
        window.Render(world);
        ++frames;
        if (options.frames >= 0 && frames >= options.frames) {
            if (options.screenshot && !window.SaveScreenshot(*options.screenshot)) return 1;
            break;
        }
    }
    return 0;
}
#endif

} // namespace

int RunGame(const Args& args) {
    // First of all, so a signal at any moment of start-up ends the run cleanly too.
    QuitOnSignals signals;
    GameOptions options;
    if (!ParseGameOptions(args, options)) return 2;
    if (options.headless && options.screenshot) {
        // A headless run draws nothing, so it would end without the picture asked for.
        std::fprintf(stderr, "velmora: --screenshot needs a window; it cannot be taken with --headless\n");
        return 2;
    }
    if (options.quietFrameLog) platform::log::GetSettings().frameLines = false;
    std::optional<std::string> assets = FindAssets(options.assets);
    if (!assets) return 2;
    LOG_INFO("velmora: content from %s", assets->c_str());

    platform::Store store = platform::Store::Open(platform::Store::ResolvePath(options.store));

    // A recording starts from the store as it is now, before the engine reads its settings.
    std::optional<platform::RunRecorder> recorder;
    if (options.record) recorder.emplace(NewRecordingHeader(options.seed, options.scene, store, options.hashEvery, *assets));
    platform::World world(options.seed);
    if (recorder) world.SetService<platform::RunRecorder>(&*recorder);
    bool windowed = false;
#ifdef VELMORA_HAS_FRONTEND
    std::unique_ptr<frontend::Window> window;
    const bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!options.headless && haveDisplay) {
        std::string error;
        window = frontend::Window::Open({}, &error);
        if (!window) LOG_WARN("velmora: no window (%s); running headless", error.c_str());
        windowed = window != nullptr;
    }
#endif
    if (!windowed && options.screenshot) {
        std::fprintf(stderr, "velmora: --screenshot needs a window and none could be opened; nothing written\n");
        store.Close();
        return 2;
    }
    int status = 0;
    {
        platform::Engine engine(world, {.assetsRoot = *assets, .store = &store, .desktopLinks = windowed, .navDiskCache = true});
        if (!EnterFirstScene(engine, options)) {
            std::fprintf(stderr, "velmora: the first scene could not be entered (see the log above)\n");
            return 1;
        }
#ifdef VELMORA_HAS_FRONTEND
        if (window)
            status = RunWindowed(world, engine, *window, options, store);
        else
#endif
            status = RunHeadless(world, engine, options);
        std::string error;
        if (recorder && !recorder->Save(world, &store, *options.record, &error)) {
            std::fprintf(stderr, "velmora: the recording was not written: %s\n", error.c_str());
            if (status == 0) status = 1;
        } else if (recorder) {
            LOG_INFO("velmora: recorded %zu frames to %s", recorder->Recorded().frames.size(), options.record->c_str());
        }
    }
    world.SetService<platform::RunRecorder>(nullptr);
    store.Close();
    // A run a signal ended says so to whoever started it: 128 + the signal, as a shell reports it.
    if (QuitOnSignals::Received()) return 128 + QuitOnSignals::Received();
    return status;
}

bool EnterFirstScene(platform::Engine& engine, const std::optional<std::string>& scene) {
    GameOptions options;
    options.scene = scene && !scene->empty() ? scene : std::nullopt;
    return EnterFirstScene(engine, options);
}

} // namespace velmora
