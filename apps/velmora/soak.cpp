// `velmora soak MINUTES`: the game headless for a while, every scene of the build order in turn,
// played by random taps, sticks and keys, with the process's resident memory sampled after each
// scene. The warm-up is the first third of the time, and at least kWarmUpRounds rounds through
// every scene (caches, pools, first loads and the allocator's own high water settle); after it,
// memory may not grow past 5 % of the largest warm-up sample. The run goes on past MINUTES until
// it has played as many rounds after the warm-up as in it, so a slow machine checks as much.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

#include "commands.h"
#include "game_options.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/content_library.h"
#include "platform/engine/engine.h"
#include "platform/scenes/scene_manager.h"
#include "platform/store/store.h"

namespace velmora {
namespace {

// Resident memory of this process in KiB, from the kernel's own count.
long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

constexpr int kFramesPerScene = 600; // ten seconds of play in each scene
constexpr double kAllowedGrowth = 0.05;
// Resident memory still climbs for some thirty rounds on a fast machine as the allocator's
// arenas reach their working size; a warm-up measured in time alone ends too early on a slow one.
constexpr long kWarmUpRounds = 40;

// One frame of a player who taps, steers and presses at random.
void PlayFrame(platform::World& world, std::mt19937& rng) {
    platform::InputState& input = world.Input();
    input.BeginFrame();
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const platform::Vec2 screen = input.ScreenSize();
    if (unit(rng) < 0.05f) {
        input.SetPointerPosition({unit(rng) * screen.x, unit(rng) * screen.y});
        input.PressPointer();
    } else if (input.PointerHeld()) {
        input.ReleasePointer();
    }
    input.SetStick({unit(rng) * 2 - 1, unit(rng) * 2 - 1});
    world.Frame(1.0f / 60.0f);
}

} // namespace

int RunSoak(const Args& args) {
    long long minutes = 0;
    if (args.size() != 1 || !ParseWholeNumber(args[0], 1, 24 * 60, minutes)) {
        std::fprintf(stderr, "usage: velmora soak MINUTES   (1..1440)\n");
        return 2;
    }
    std::optional<std::string> assets = FindAssets(std::nullopt);
    if (!assets) return 2;
    platform::log::GetSettings().echo = false;
    platform::log::GetSettings().frameLines = false;

    platform::Store store = platform::Store::OpenInMemory();
    platform::World world(1);
    platform::Engine engine(world, {.assetsRoot = *assets, .store = &store});
    const auto& scenes = engine.Content().GetManifest().scenes;
    if (scenes.empty()) {
        std::fprintf(stderr, "velmora soak: the build order lists no scene\n");
        return 1;
    }
    if (world.Input().ScreenSize().x <= 0) world.Input().SetScreenSize({1280, 720});
    std::mt19937 rng(20261224);
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::minutes(minutes);
    const auto warmUpEnd = start + std::chrono::seconds(minutes * 60 / 3);
    long warmUpPeak = 0, worst = 0, samples = 0, rounds = 0, warmUpRounds = 0;
    for (size_t i = 0; warmUpRounds == 0 || rounds < 2 * warmUpRounds || std::chrono::steady_clock::now() < end; ++i) {
        const size_t at = i % scenes.size();
        if (at == 0 && i > 0) ++rounds;
        if (!engine.Scenes().LoadSceneNow(scenes[at].index)) {
            std::fprintf(stderr, "velmora soak: scene '%s' could not be entered\n", scenes[at].name.c_str());
            return 1;
        }
        for (int f = 0; f < kFramesPerScene; ++f) {
            platform::log::Clear(); // the log is the soak's own business, not a growth
            PlayFrame(world, rng);
        }
        const long rss = ResidentKiB();
        ++samples;
        const bool warmingUp = warmUpRounds == 0 && (rounds < kWarmUpRounds || std::chrono::steady_clock::now() < warmUpEnd);
        if (warmingUp) warmUpPeak = std::max(warmUpPeak, rss);
        else if (warmUpRounds == 0) warmUpRounds = rounds;
        else worst = std::max(worst, rss);
        if (!warmingUp && rss > warmUpPeak * (1 + kAllowedGrowth)) {
            std::printf("velmora soak: FAILED: %ld KiB in scene '%s' after %ld rounds, warm-up peak %ld KiB (+%.1f %%)\n",
                        rss, scenes[at].name.c_str(), rounds, warmUpPeak,
                        100.0 * (static_cast<double>(rss) / static_cast<double>(warmUpPeak) - 1));
            return 1;
        }
    }
    std::printf("velmora soak: passed: %ld rounds of %zu scenes, %ld samples; warm-up peak %ld KiB, later peak %ld KiB "
                "(%+.1f %%, at most +%.0f %% allowed)\n",
                rounds, scenes.size(), samples, warmUpPeak, worst,
                worst ? 100.0 * (static_cast<double>(worst) / static_cast<double>(warmUpPeak) - 1) : 0.0,
                100 * kAllowedGrowth);
    return 0;
}

} // namespace velmora
