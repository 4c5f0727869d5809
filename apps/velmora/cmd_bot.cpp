// `velmora bot LEVEL [--seed N] [--record FILE] [--frames N] [--assets DIR]`: the test player
// plays one story level headless, with fixed 1/60 s frames and a fresh in-memory store, and
// prints one line: level= result=win|fail|timeout time_left= kills= health= frames=.
#include <cinttypes>
#include <cstdio>
#include <optional>

#include "commands.h"
#include "game_options.h"
#include "level_bot.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/store/store.h"
#include "recorded_run.h"

namespace velmora {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
// The longest level timer is a few minutes; a run still going after half an hour of game time
// is stuck (a dialog that never opens), and counts as out of time.
constexpr long long kMaxFrames = 60LL * 60 * 30;

bool LevelName(const std::string& s) {
    if (s.size() < 6 || s.compare(0, 5, "level") != 0) return false;
    const std::string n = s.substr(5);
    if (n.size() > 2 || n[0] == '0' || n.find_first_not_of("0123456789") != std::string::npos) return false;
    const int i = std::stoi(n);
    return i >= 1 && i <= 16;
}

} // namespace

int RunBot(const Args& args) {
    std::optional<std::string> level, record, assetsGiven;
    long long seed = 1, frames = kMaxFrames, hashEvery = 10;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool takesValue = a == "--seed" || a == "--record" || a == "--frames" || a == "--assets" || a == "--hash-every";
        if (takesValue && i + 1 >= args.size()) {
            std::fprintf(stderr, "velmora bot: %s needs a value\n", a.c_str());
            return 2;
        }
        if (a == "--seed") {
            if (!ParseBoundedNumber("--seed", args[++i], 0, INT64_MAX, seed)) return 2;
        } else if (a == "--frames") {
            if (!ParseBoundedNumber("--frames", args[++i], 1, kMaxFrames, frames)) return 2;
        } else if (a == "--hash-every") {
            if (!ParseBoundedNumber("--hash-every", args[++i], 1, kMaxHashEvery, hashEvery)) return 2;
        } else if (a == "--record") {
            record = args[++i];
        } else if (a == "--assets") {
            assetsGiven = args[++i];
        } else if (!level && LevelName(a)) {
            level = a;
        } else {
            std::fprintf(stderr, "velmora bot: unexpected '%s' (usage: velmora bot level1..level16 [--seed N] "
                                 "[--record FILE] [--frames N])\n", a.c_str());
            return 2;
        }
    }
    if (!level) {
        std::fprintf(stderr, "usage: velmora bot level1..level16 [--seed N] [--record FILE] [--frames N]\n");
        return 2;
    }
    std::optional<std::string> assets = FindAssets(assetsGiven);
    if (!assets) return 2;
    platform::log::GetSettings().frameLines = false;

    platform::Store store = platform::Store::OpenInMemory();
    std::optional<platform::RunRecorder> recorder;
    if (record) recorder.emplace(NewRecordingHeader(static_cast<uint64_t>(seed), level, store, static_cast<int>(hashEvery)));
    platform::World world(static_cast<uint64_t>(seed));
    LevelBot bot;
    long long ran = 0;
    int status = 0;
    {
        platform::Engine engine(world, {.assetsRoot = *assets, .store = &store});
        if (!EnterFirstScene(engine, level)) {
            std::fprintf(stderr, "velmora bot: %s could not be entered (see the log above)\n", level->c_str());
            return 1;
        }
        while (ran < frames && bot.Outcome() == LevelBot::Result::Playing) {
            world.Input().BeginFrame();
            bot.Feed(world);
            if (recorder) recorder->BeforeFrame(world.Input(), kFrame);
            world.Frame(kFrame);
            if (recorder) recorder->AfterFrame(world, &store);
            bot.Observe(world);
            ++ran;
        }
        std::string error;
        if (recorder && !recorder->Save(world, &store, *record, &error)) {
            std::fprintf(stderr, "velmora bot: the recording was not written: %s\n", error.c_str());
            status = 1;
        }
    }
    store.Close();
    const LevelBot::Result result = bot.Outcome() == LevelBot::Result::Playing ? LevelBot::Result::Timeout : bot.Outcome();
    std::printf("level=%s result=%s time_left=%d kills=%d health=%.2f frames=%lld\n", level->c_str(),
                LevelBot::ResultName(result), bot.TimeLeft(), bot.Kills(), static_cast<double>(bot.Health()), ran);
    if (status) return status;
    return result == LevelBot::Result::Win ? 0 : 3;
}

} // namespace velmora
