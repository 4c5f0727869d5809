#pragma once
// What `velmora`, `velmora replay` and `velmora bot` share: entering the first scene the
// same way, the header a recording starts with, and playing a recording back.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/run_recording.h"

namespace platform {
class Engine;
class Store;
} // namespace platform

namespace velmora {

/// Loads the scene named on the command line (a name, a build index, or a scene file outside
/// the build order), else the first one, as `velmora --scene` does (defined in run_game.cpp).
bool EnterFirstScene(platform::Engine& engine, const std::optional<std::string>& scene);

/// The header of a run about to start: this build, the seed, the scene and the store as it is now.
platform::RecordingHeader NewRecordingHeader(uint64_t seed, const std::optional<std::string>& scene,
                                             const platform::Store& store, int hashEvery, const std::string& assets);

struct ReplayResult {
    std::string error;                                      // the replay could not start
    uint64_t frames = 0;                                    // frames played back
    size_t checks = 0, matched = 0;                         // state hashes in the file, and matched
    std::optional<platform::RunReplay::Divergence> diverged;
    uint64_t lastMatch = 0;                                 // frame of the last matching hash before it
    uint64_t finalHash = 0;                                 // the state after the last frame
    std::string scene;                                      // the scene the replay ended in
    std::vector<platform::StateCheck> taken;                // every hash taken, in frame order
    std::string stateAt;                                    // DescribeWorldState at `stateAtFrame`
};

/// Plays `r` back on the content in `assets`: headless, or in a window when `window` (a window
/// needs the front end and a display; without them the result's error says so). With
/// `stateAtFrame`, the world's state after that frame is listed in the result's `stateAt`.
ReplayResult ReplayRecording(const platform::Recording& r, const std::string& assets, bool window,
                             std::optional<uint64_t> stateAtFrame = std::nullopt);

} // namespace velmora
