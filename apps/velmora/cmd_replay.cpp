// `velmora replay FILE [--window] [--assets DIR] [--state-at FRAME]`: plays a recorded run back
// and checks every state hash the recording holds; a replay that drifts says at which frame.
// --state-at lists what the hash folds after that frame, so two replays that part (on two
// machines, two builds) can be compared value by value.
#include <cinttypes>
#include <cstdio>

#include "commands.h"
#include "game_options.h"
#include "platform/core/log.h"
#include "recorded_run.h"

namespace velmora {

// Exit status 2 covers whatever stops the command before playback: bad arguments, an unreadable
// recording, no content folder. Status 1 means the replay failed, diverged or ended early, and 0
// means that it matched to the last frame.
int RunReplay(const Args& args) {
    std::optional<std::string> file, assetsGiven;
    std::optional<uint64_t> stateAt;
    bool window = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--window") {
            window = true;
        } else if (a == "--quiet-frame-log") {
            platform::log::GetSettings().frameLines = false;
        } else if (a == "--assets") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "velmora replay: --assets needs a value\n");
                return 2;
            }
            assetsGiven = args[++i];
        } else if (a == "--state-at") {
            long long frame = 0;
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "velmora replay: --state-at needs a value\n");
                return 2;
            }
            // The ll suffix matters, as shifting a plain int by 40 would overflow. The lower bound
            // of 1 keeps the value positive, so the cast to unsigned below can't change it.
            if (!ParseBoundedNumber("--state-at", args[++i], 1, 1ll << 40, frame)) return 2;
            stateAt = static_cast<uint64_t>(frame);
        } else if (!a.empty() && a[0] != '-' && !file) {
            file = a;
        } else {
            std::fprintf(stderr, "velmora replay: unexpected '%s' (usage: velmora replay FILE [--window] [--assets DIR] [--state-at FRAME])\n",
                         a.c_str());
            return 2;
        }
    }
    if (!file) {
        std::fprintf(stderr, "usage: velmora replay FILE [--window] [--assets DIR] [--state-at FRAME]\n");
        return 2;
    }
    platform::Recording recording;
    std::string error;
    if (!platform::ReadRecording(*file, recording, &error)) {
        std::fprintf(stderr, "velmora replay: %s\n", error.c_str());
        return 2;
    }
    std::optional<std::string> assets = FindAssets(assetsGiven);
    if (!assets) return 2;
    // A different build only draws a warning, on stderr, and the replay still runs; the hashes
    // decide the outcome.
    if (recording.header.build != VersionText())
        std::fprintf(stderr, "velmora replay: %s was recorded by build %s, this is %s; a difference may come from that\n",
                     file->c_str(), recording.header.build.c_str(), VersionText());

    // A recording with an empty content field has nothing to compare, so the fingerprint is not
    // computed for it.
    if (!recording.header.content.empty() && recording.header.content != platform::ContentFingerprint(*assets))
        std::fprintf(stderr, "velmora replay: %s was recorded on other content than %s (scenes, templates or settings "
                             "changed); it will likely diverge\n", file->c_str(), assets->c_str());
    const ReplayResult r = ReplayRecording(recording, *assets, window, stateAt);
    // The error is tested before the other results, so no verdict is printed for a replay that
    // failed.
    if (!r.error.empty()) {
        std::fprintf(stderr, "velmora replay: %s: %s\n", file->c_str(), r.error.c_str());
        return 1;
    }
    // The listing goes out ahead of the verdict, so a diverged or stopped replay shows it too.
    if (stateAt) std::fputs(r.stateAt.c_str(), stdout);
    if (r.diverged) {
        // %016 pads both hashes to sixteen hex digits, so they can be compared digit by digit.
        std::printf("replay=diverged frame=%" PRIu64 " last_match=%" PRIu64 " recorded=%016" PRIx64 " replayed=%016" PRIx64
                    " file=%s\n",
                    r.diverged->frame, r.lastMatch, r.diverged->recorded, r.diverged->replayed, file->c_str());
        return 1;
    }
    // Having no mismatch is not enough for a match. If 500 of 600 recorded frames were played,
    // every hash up to there may agree, yet the result is "stopped" and the status 1.
    if (r.frames < recording.frames.size()) {
        std::printf("replay=stopped frames=%" PRIu64 " of=%zu file=%s\n", r.frames, recording.frames.size(), file->c_str());
        return 1;
    }
    std::printf("replay=match frames=%" PRIu64 " checks=%zu scene=%s hash=%016" PRIx64 "\n", r.frames, r.matched,
                r.scene.c_str(), r.finalHash);
    return 0;
}

} // namespace velmora
