#pragma once
// Recorded runs: what a run was started with and what was fed to each of its frames, plus
// the world's state hash every few frames, so the run can be played again and checked.
//
//   RunRecorder rec(header);                    // seed, build, scene, the store as it was
//   each frame: feed input; rec.BeforeFrame(world.Input(), dt); world.Frame(dt); rec.AfterFrame(world, &store);
//   rec.Save(path, &error);
//
//   Recording r; ReadRecording(path, r, &error);
//   RunReplay replay(r);                        // then, each frame until Done():
//   replay.BeforeFrame(world.Input()) -> dt; world.Frame(dt); replay.AfterFrame(world, &store);
//   replay.Diverged() -> the first frame whose hash differs
//
// The file is text, one line per frame, floats in exact hexadecimal form; a frame line holds
// only what changed since the frame before (docs/replay.md describes it).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/input_state.h"

namespace platform {

class Store;
class World;

struct RecordingHeader {
    std::string build;                 // the game's version that made it
    std::string content;               // fingerprint of the content it ran on (ContentFingerprint)
    uint64_t seed = 1;
    std::string scene;                 // as given on the command line; "" for the first scene
    PlatformKind platform = PlatformKind::Desktop;
    int hashEvery = 60;                // frames between state hashes (>= 1)
    std::vector<std::pair<std::string, std::string>> store; // Store::Entries() at the start
};

struct RecordedFrame {
    float seconds = 1.0f / 60.0f;
    InputFeed feed;
};

struct StateCheck {
    uint64_t frame = 0; // frames run when it was taken (1 after the first frame)
    uint64_t hash = 0;
};

struct Recording {
    RecordingHeader header;
    std::vector<RecordedFrame> frames;
    std::vector<StateCheck> checks; // every hashEvery frames, and after the last frame
};

/// A fingerprint of the content under `assetsRoot` that decides what a run does: the manifest,
/// the scenes, the templates and the settings (their paths and bytes, in path order), as 16
/// hexadecimal digits; "" when the folder cannot be read.
std::string ContentFingerprint(const std::string& assetsRoot);

/// Writes `r` to `path`; false with `error` when the file cannot be written.
bool WriteRecording(const Recording& r, const std::string& path, std::string* error);
/// Reads a recording; false with `error` ("line N: ...") for a file that is not one.
bool ReadRecording(const std::string& path, Recording& out, std::string* error);

class RunRecorder {
public:
    explicit RunRecorder(RecordingHeader header);
    /// Call after the driver fed the frame's input, just before World::Frame(seconds).
    void BeforeFrame(const InputState& input, float seconds);
    /// Call after World::Frame: takes the state hash on every hashEvery-th frame.
    void AfterFrame(const World& world, const Store* store);
    /// Adds the last frame's hash, if not taken already (a run ended between two checks).
    void Finish(const World& world, const Store* store);
    /// Finish, then writes the file.
    bool Save(const World& world, const Store* store, const std::string& path, std::string* error);
    const Recording& Recorded() const { return r_; }

private:
    Recording r_;
};

class RunReplay {
public:
    explicit RunReplay(const Recording& r) : r_(r) {}
    bool Done() const { return next_ >= r_.frames.size(); }
    /// Puts the next frame's input back; returns the frame's length in seconds.
    float BeforeFrame(InputState& input);
    /// Checks the hash where the recording has one; the first that differs is kept.
    void AfterFrame(const World& world, const Store* store);
    uint64_t FramesRun() const { return next_; }
    /// The first check that did not match: the frame and both hashes.
    struct Divergence {
        uint64_t frame;
        uint64_t recorded;
        uint64_t replayed;
    };
    const std::optional<Divergence>& Diverged() const { return diverged_; }
    /// Hashes checked and matched so far.
    size_t Matched() const { return matched_; }
    /// Every hash this replay took, in frame order (two replays compare these).
    const std::vector<StateCheck>& Taken() const { return taken_; }

private:
    const Recording& r_;
    size_t next_ = 0;
    size_t check_ = 0;
    size_t matched_ = 0;
    std::optional<Divergence> diverged_;
    std::vector<StateCheck> taken_;
};

} // namespace platform
