#pragma once
// Pose clips: keyframed motion of a character's bones, loaded from JSON files
// under assets/clips/. A file holds the clips of one kind of body (a skeleton);
// an Animator names the file in its "poses" field and each state's "clip" is
// looked up in it, so one animation set serves bodies that move differently.
//
// File format
// -----------
//   {
//     "interpolation": "smooth",                 // default of the file's clips: "linear" or "smooth"
//     "masks": { "UpperBody": ["Hips/Spine"] },  // by animation-set layer name: the bones (with
//                                                //   everything under them) that layer may move
//     "clips": [
//       { "name": "walk", "length": 1.0, "stride": 1.5, "fade": 0.2,
//         "bones": {
//           "Hips/LeftUpLeg": { "rotation": [[0, -25, 0, 0], [0.5, 20, 0, 0], [1.0, -25, 0, 0]] },
//           "Hips":           { "position": [[0, 0, 0, 0], [0.25, 0, 0.03, 0], [0.5, 0, 0, 0]] }
//         } },
//       { "name": "locomotion", "blend": [ {"clip": "idle", "speed": 0}, {"clip": "walk", "speed": 1.5} ] }
//     ]
//   }
//
// Bones are named by path from the animated object ("Hips/Spine/Chest"). Each key
// is [time in seconds, x, y, z]: "rotation" keys are Euler degrees (applied Z, X,
// then Y) turning the bone from its rest rotation, "position" keys are added to
// its rest position, "scale" keys multiply its rest scale. Keys must be in time
// order within [0, length]. Before its first key a track holds the first value,
// after its last the last one.
//
// "stride" (metres covered by one run of the clip, optional) makes a clip step in
// time with the ground it covers when it is part of a blend. "fade" (seconds,
// default 0.15) is how long a state playing this clip takes to cross-fade in.
//
// A blend clip ("blend") mixes clips by the character's measured ground speed:
// entries in rising "speed" order; at a speed between two entries the two are
// mixed, below the first or above the last that one plays alone. Entries with a
// stride step by the distance covered, so feet do not slide.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/name_table.h"
#include "platform/data/content_problem.h"
#include "platform/reflect/asset_ref.h"

namespace platform {

class AssetRegistry;
class World;

enum class PoseInterpolation : uint8_t { Linear, Smooth };

/// Keys of one channel of one bone: times ascending, values (x, y, z) or quaternions.
struct PoseVecKeys {
    std::vector<float> times;
    std::vector<Vec3> values;
    bool Empty() const { return times.empty(); }
};
struct PoseRotKeys {
    std::vector<float> times;
    std::vector<Quat> values; // neighbours sign-aligned at load, so blending takes the short way
    bool Empty() const { return times.empty(); }
};

struct PoseTrack {
    uint32_t bone = 0; // index into PoseClips::BonePaths()
    PoseVecKeys position;
    PoseRotKeys rotation;
    PoseVecKeys scale;
};

struct PoseBlendEntry {
    int32_t clip = -1; // index of a keyframed clip
    float speed = 0;   // metres per second at which this entry plays alone
};

struct PoseClip {
    NameId name = kNoName;
    float length = 1;   // seconds
    float stride = 0;   // metres per run; 0: none
    float fade = 0.15f; // cross-fade into a state playing it, seconds
    PoseInterpolation interpolation = PoseInterpolation::Smooth;
    std::vector<PoseTrack> tracks;     // keyframed clip
    std::vector<PoseBlendEntry> blend; // blend clip (then tracks is empty)
    bool IsBlend() const { return !blend.empty(); }
};

struct PoseMask {
    NameId layer = kNoName;          // the animation-set layer it applies to
    std::vector<std::string> bones;  // each with everything under it
};

class PoseClips {
public:
    /// Parses a clip file; nullptr when there is any problem (every one appended, with its line).
    static std::shared_ptr<const PoseClips> Parse(std::string_view text, const std::string& file,
                                                  ProblemList& problems);
    static std::shared_ptr<const PoseClips> LoadFile(const std::string& path, const std::string& display,
                                                     ProblemList& problems);

    std::span<const PoseClip> Clips() const { return clips_; }
    /// Distinct bone paths the clips name, in first-use order.
    std::span<const std::string> BonePaths() const { return bones_; }
    std::span<const PoseMask> Masks() const { return masks_; }
    /// Index of the clip with this name, or -1.
    int32_t Find(NameId name) const;
    int32_t Find(std::string_view name) const;
    const std::string& Source() const { return source_; }

private:
    friend class PoseClipsParser;
    std::string source_;
    std::vector<PoseClip> clips_;
    std::vector<std::string> bones_;
    std::vector<PoseMask> masks_;
};

/// The value of a channel at `time` (seconds); `fallback` when the channel has no keys.
Vec3 SampleKeys(const PoseVecKeys& keys, float time, PoseInterpolation mode, Vec3 fallback);
Quat SampleKeys(const PoseRotKeys& keys, float time, PoseInterpolation mode);

/// Makes the registry read clip files (payload: std::shared_ptr<const PoseClips>); a faulty file
/// fails to load with its problems, one per line, as the reason.
void RegisterPoseClipsLoader(AssetRegistry& registry);
/// The clips an asset field names: from the world's asset registry (loaded on first use), else
/// from PoseClipsLibrary (clips made in code). Null when neither has them.
std::shared_ptr<const PoseClips> FindPoseClips(const World& world, PoseClipsAsset id);

/// Clip files made in code (tests, tools) under ids of their own (top half of the id range).
class PoseClipsLibrary {
public:
    static PoseClipsLibrary& Shared();
    PoseClipsAsset Add(std::shared_ptr<const PoseClips> clips);
    std::shared_ptr<const PoseClips> Find(PoseClipsAsset id) const;
    void Remove(PoseClipsAsset id);

private:
    std::vector<std::pair<uint32_t, std::shared_ptr<const PoseClips>>> entries_;
    uint32_t nextOwnId_ = 0x80000000u;
};

} // namespace platform
