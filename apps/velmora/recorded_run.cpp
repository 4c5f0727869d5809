/*
 * Builds the header that pins down a run's starting conditions, and plays a recording back from
 * such a header. The replay refills an in-memory store and seeds a world from the header, enters
 * the same scene, then feeds the recorded input frame by frame while state hashes are compared.
 * Setup failures come back in the result's error, a mismatch in its diverged field.
 */
#include "recorded_run.h"

#include <cstdlib>
#include <memory>

#include "commands.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/engine/engine.h"
#include "platform/scenes/scene_manager.h"
#include "platform/store/store.h"
#include "platform/testing/state_hash.h"
#ifdef VELMORA_HAS_FRONTEND
#include "frontend/window.h"
#endif

namespace velmora {

platform::RecordingHeader NewRecordingHeader(uint64_t seed, const std::optional<std::string>& scene,
                                             const platform::Store& store, int hashEvery, const std::string& assets) {
    platform::RecordingHeader h;
    h.build = VersionText();
    h.content = platform::ContentFingerprint(assets);
    h.seed = seed;
    // No scene is kept as an empty string, which EnterFirstScene turns back into the default first
    // scene on replay.
    h.scene = scene.value_or("");
    h.hashEvery = hashEvery;
    // The entries are read at this call, so it has to come before the engine or the game writes to
    // the store.
    h.store = store.Entries();
    return h;
}

ReplayResult ReplayRecording(const platform::Recording& r, const std::string& assets, bool window,
                             std::optional<uint64_t> stateAtFrame) {
    ReplayResult result;
    result.checks = r.checks.size();
    // Game-wide values start where a fresh process has them, whatever ran before in this one.
    platform::ResetStatics();
    // The store as the recorded run found it; the digest counts the replay's own writes only.
    platform::Store store = platform::Store::OpenInMemory();
    for (const auto& [key, value] : r.header.store)
        if (!store.SetEntry(key, value)) {
            result.error = "store entry '" + key + "' is not 'i N', 'f X' or 's TEXT'";
            return result;
        }
    store.RestartWriteDigest();

    platform::World world(r.header.seed);
    world.Input().SetPlatform(r.header.platform);
#ifdef VELMORA_HAS_FRONTEND
    std::unique_ptr<frontend::Window> shown;
    if (window) {
        std::string error;
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) error = "no display";
        else shown = frontend::Window::Open({}, &error);
        if (!shown) {
            result.error = "no window for the replay (" + error + ")";
            return result;
        }
    }
#else
    if (window) {
        result.error = "this build has no window";
        return result;
    }
#endif
    {
        platform::Engine engine(world, {.assetsRoot = assets, .store = &store});
        if (!EnterFirstScene(engine, r.header.scene)) {
            result.error = "scene '" + r.header.scene + "' could not be entered";
            return result;
        }
        platform::RunReplay replay(r);
        // Order matters: window events are pumped first so the recorded input overwrites them, and
        // the hash check follows the frame it judges. The recording also supplies the step length.
        while (!replay.Done()) {
#ifdef VELMORA_HAS_FRONTEND
            // The window is pumped so it stays alive and can be closed; what it read is replaced.
            if (shown && !shown->PumpEvents(world.Input())) break;
#endif
            const float seconds = replay.BeforeFrame(world.Input());
            world.Frame(seconds);
            replay.AfterFrame(world, &store);
            if (stateAtFrame && replay.FramesRun() == *stateAtFrame)
                result.stateAt = platform::DescribeWorldState(world, &store);
#ifdef VELMORA_HAS_FRONTEND
            if (shown) shown->Render(world);
#endif
        }
        // Closing the window also ends the loop, so these may cover only part of the recording,
        // with error left empty.
        result.frames = replay.FramesRun();
        result.matched = replay.Matched();
        result.diverged = replay.Diverged();
        result.taken = replay.Taken();
        // With hashes taken at frames 10, 20 and 30 and a divergence at 20, this stops at 20 and
        // leaves lastMatch at 10. A divergence at the first hash leaves it 0.
        for (const platform::StateCheck& c : result.taken) {
            if (result.diverged && c.frame >= result.diverged->frame) break;
            result.lastMatch = c.frame;
        }
        result.finalHash = platform::HashWorldState(world, &store);
        result.scene = engine.Scenes().CurrentName();
    }
    store.Close();
    return result;
}

} // namespace velmora
