// `velmora bot LEVEL [--seed N] [--record FILE] [--frames N] [--assets DIR] [--human]`: the test player
// plays one story level headless, with fixed 1/60 s frames and a fresh in-memory store, and
// prints one line: level= result=win|fail|timeout time_left= kills= health= frames=.
// The exit status is 0 for a win, 3 for a level not won, 2 for a bad command line.
#include <cstdio>
#include <optional>

#include "commands.h"
#include "game_options.h"
#include "level_bot.h"
#include "platform/core/log.h"

namespace velmora {
namespace {

// The longest level timer is a few minutes; a run still going after half an hour of game time
// is stuck (a dialog that never opens), and counts as out of time.
constexpr long long kMaxFrames = 60LL * 60 * 30;

bool LevelName(const std::string& s) {
    if (s.size() < 6 || s.size() > 7 || s.compare(0, 5, "level") != 0) return false;
    const std::string n = s.substr(5);
    if (n[0] == '0' || n.find_first_not_of("0123456789") != std::string::npos) return false;
    const int i = std::stoi(n);
    return i >= 1 && i <= 16;
}

} // namespace

int RunBot(const Args& args) {
    std::optional<std::string> level, record, assetsGiven;
    long long seed = 1, frames = kMaxFrames, hashEvery = 10;
    bool trace = false, human = false;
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
        } else if (a == "--trace") {
            trace = true;
        } else if (a == "--human") {
            human = true;
        } else if (a == "--assets") {
            assetsGiven = args[++i];
        } else if (!level && LevelName(a)) {
            level = a;
        } else {
            std::fprintf(stderr, "velmora bot: unexpected '%s' (usage: velmora bot level1..level16 [--seed N] "
                                 "[--record FILE] [--frames N] [--human])\n", a.c_str());
            return 2;
        }
    }
    if (!level) {
        std::fprintf(stderr, "usage: velmora bot level1..level16 [--seed N] [--record FILE] [--frames N] [--human]\n");
        return 2;
    }
    std::optional<std::string> assets = FindAssets(assetsGiven);
    if (!assets) return 2;
    platform::log::GetSettings().frameLines = false;

    BotRunOptions o;
    o.level = *level;
    o.seed = static_cast<uint64_t>(seed);
    o.maxFrames = frames;
    o.assets = *assets;
    o.hashEvery = static_cast<int>(hashEvery);
    o.record = record.has_value();
    o.trace = trace;
    o.human = human;
    const BotRunResult r = RunLevelBot(o);
    if (!r.entered) {
        std::fprintf(stderr, "velmora bot: %s could not be entered (see the log above)\n", level->c_str());
        return 1;
    }
    std::printf("level=%s result=%s time_left=%d kills=%d health=%.2f frames=%lld\n", level->c_str(),
                LevelBot::ResultName(r.result), r.timeLeft, r.kills, static_cast<double>(r.health), r.frames);
    std::string error;
    if (record && !platform::WriteRecording(r.recording, *record, &error)) {
        std::fprintf(stderr, "velmora bot: the recording was not written: %s\n", error.c_str());
        return 1;
    }
    return r.result == LevelBot::Result::Win ? 0 : 3;
}

} // namespace velmora
