// `velmora soak MINUTES`: the game headless for a while, every scene of the build order in turn,
// played by random taps, sticks and keys, with memory sampled after each scene.
//
// Two figures are judged, each against the warm-up (the first third of the time, and at least
// kWarmUpRounds rounds through every scene, while caches, pools and first loads settle):
// - the heap in use (bytes the game holds from the allocator, not what the allocator keeps for
//   reuse): the lightest point of each round, between scenes, is what a leak lifts. The median of
//   the last ten rounds may not pass the median of the warm-up's last ten by more than 2 %.
// - resident memory, after handing the allocator's free pages back to the system: no sample may
//   pass the warm-up's peak by more than 10 %. This bound is loose on purpose: the loading and
//   navigation threads each get an allocator arena of their own, which arena a thread gets differs
//   from run to run, and so does how much each keeps resident; between runs of one build the
//   later peak lies some 6 % apart. It catches growth the heap figure cannot see (memory mapped
//   outside the allocator, threads left behind).
// The run goes on past MINUTES until it has played as many rounds after the warm-up as in it, so a
// slow machine checks as much.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

// Resident memory of this process in KiB, from the kernel's own count, once the allocator has
// given the free pages it keeps back to the system.
long ResidentKiB() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Bytes handed out by the allocator and not yet freed, in KiB; -1 where the C library cannot say.
long HeapInUseKiB() {
#if defined(__GLIBC__)
    const struct mallinfo2 m = mallinfo2(); // every arena, and blocks mapped on their own
    return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
#else
    return -1;
#endif
}

long Median(std::vector<long> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

double Percent(long now, long before) { return 100.0 * (static_cast<double>(now) / static_cast<double>(before) - 1); }

constexpr int kFramesPerScene = 600; // ten seconds of play in each scene
constexpr double kAllowedHeapGrowth = 0.02;
constexpr double kAllowedResidentGrowth = 0.10;
// Pools, caches and the capacity of reused objects settle over some tens of rounds; a warm-up
// measured in time alone would end too early on a slow machine.
constexpr long kWarmUpRounds = 40;
constexpr size_t kMedianRounds = 10; // rounds whose heap floors make each median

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
    const bool heapKnown = HeapInUseKiB() >= 0;
    long residentPeak = 0, residentLater = 0, samples = 0, rounds = 0, warmUpRounds = 0;
    long floor = -1;                       // the lightest heap of the round under way
    std::vector<long> warmUpFloors, floors; // the heap floor of each round, in the warm-up and after it
    for (size_t i = 0; warmUpRounds == 0 || rounds < 2 * warmUpRounds || std::chrono::steady_clock::now() < end; ++i) {
        const size_t at = i % scenes.size();
        if (at == 0 && i > 0) {
            ++rounds;
            (warmUpRounds == 0 ? warmUpFloors : floors).push_back(floor);
            floor = -1;
            if (warmUpRounds == 0 && rounds >= kWarmUpRounds && std::chrono::steady_clock::now() >= warmUpEnd) {
                warmUpRounds = rounds;
                std::printf("velmora soak: warm-up over after %ld rounds: resident peak %ld KiB, heap in use %ld KiB\n",
                            rounds, residentPeak, heapKnown ? Median(warmUpFloors) : 0L);
                std::fflush(stdout);
            }
        }
        if (!engine.Scenes().LoadSceneNow(scenes[at].index)) {
            std::fprintf(stderr, "velmora soak: scene '%s' could not be entered\n", scenes[at].name.c_str());
            return 1;
        }
        for (int f = 0; f < kFramesPerScene; ++f) {
            platform::log::Clear(); // the log is the soak's own business, not a growth
            PlayFrame(world, rng);
        }
        const long heap = HeapInUseKiB();
        floor = floor < 0 ? heap : std::min(floor, heap);
        const long rss = ResidentKiB();
        ++samples;
        if (warmUpRounds == 0) {
            residentPeak = std::max(residentPeak, rss);
            continue;
        }
        residentLater = std::max(residentLater, rss);
        if (rss > residentPeak * (1 + kAllowedResidentGrowth)) {
            std::printf("velmora soak: FAILED: resident memory %ld KiB in scene '%s' after %ld rounds, warm-up peak "
                        "%ld KiB (%+.1f %%, at most %+.0f %% allowed)\n",
                        rss, scenes[at].name.c_str(), rounds, residentPeak, Percent(rss, residentPeak),
                        100 * kAllowedResidentGrowth);
            return 1;
        }
    }
    std::printf("velmora soak: %ld rounds of %zu scenes (%ld in the warm-up), %ld samples\n", rounds, scenes.size(),
                warmUpRounds, samples);
    std::printf("velmora soak: resident memory: warm-up peak %ld KiB, later peak %ld KiB (%+.1f %%, at most %+.0f %% "
                "allowed)\n",
                residentPeak, residentLater, Percent(residentLater, residentPeak), 100 * kAllowedResidentGrowth);
    if (heapKnown) {
        const long before = Median({warmUpFloors.end() - kMedianRounds, warmUpFloors.end()});
        const long after = Median({floors.end() - kMedianRounds, floors.end()});
        // The two stretches of rounds lie as many rounds apart as were played after the warm-up.
        const double loads = static_cast<double>(floors.size()) * static_cast<double>(scenes.size());
        std::printf("velmora soak: heap in use between scenes: %ld KiB at the end of the warm-up, %ld KiB at the end "
                    "(%+.1f %%, at most %+.0f %% allowed; %+.0f bytes a scene load)\n",
                    before, after, Percent(after, before), 100 * kAllowedHeapGrowth,
                    static_cast<double>(after - before) * 1024.0 / loads);
        if (after > before * (1 + kAllowedHeapGrowth)) {
            std::printf("velmora soak: FAILED: the heap in use grew\n");
            return 1;
        }
    }
    std::printf("velmora soak: passed\n");
    return 0;
}

} // namespace velmora
