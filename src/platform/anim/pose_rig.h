#pragma once
// PoseRig: the bones of one animated object, bound to a pose clip file, and the
// pose being put together for them this frame. An animator (or the legacy clip
// player) adds the clips its layers play with their weights, then writes the
// result to the bones' local transforms.
//
//   rig.Begin();
//   rig.Add(walk, t, 0.7f);  rig.Add(run, t2, 0.3f);  rig.EndLayer(0, 1.0f);  // base layer: a cross-fade
//   rig.Add(aim, t3, 1.0f);  rig.EndLayer(1, 0.5f);                           // masked layer over it
//   rig.Write();
//
// Binding resolves every bone path the file names once and remembers each bone's
// rest placement (the clips move bones relative to it); the frame work touches
// only preallocated arrays. Bones the skeleton does not have are skipped (logged
// once at binding). A copy of a rig is unbound: a copied object binds its own bones.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/anim/pose_clips.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/name_table.h"

namespace platform {

class GameObject;

class PoseRig {
public:
    PoseRig() = default;
    PoseRig(const PoseRig&) {}
    PoseRig& operator=(const PoseRig&) { return *this; }

    /// Binds the bones under `root` that `clips` name. `layers` are the animation set's layer
    /// names, in layer order: a layer whose name has a mask in the file moves only the masked bones.
    /// Returns how many of the file's bones were not found under `root`.
    size_t Bind(GameObject& root, std::shared_ptr<const PoseClips> clips, std::span<const NameId> layers);
    /// Puts every bone back at rest and forgets the binding.
    void Unbind();
    bool Bound() const { return clips_ != nullptr; }
    const PoseClips* Clips() const { return clips_.get(); }
    /// Path of the first bone binding did not find ("" when all were found).
    const std::string& FirstMissing() const { return firstMissing_; }

    /// Starts a frame's pose: every bone at rest.
    void Begin();
    /// Adds keyframed clip `clip` sampled at `time` (seconds, already wrapped or clamped) with `weight`
    /// to the layer being put together.
    void Add(int32_t clip, float time, float weight);
    /// Blends the layer put together since the last EndLayer over the pose: layer 0 sets it (bones its
    /// clips do not name stay at rest), higher layers mix in by `weight` within their mask.
    void EndLayer(size_t layer, float weight);
    /// Writes the pose to the bones (only those whose placement changed).
    void Write();

    size_t BoneCount() const { return bones_.size(); }

private:
    struct Q4 {
        float x = 0, y = 0, z = 0, w = 0;
    };
    struct Bone {
        ObjectRef object;
        Vec3 restPos;
        Quat restRot;
        Vec3 restScale{1, 1, 1};
        Vec3 lastPos;
        Quat lastRot;
        Vec3 lastScale{1, 1, 1};
    };
    // The accumulating pose of a layer, and the frame's pose so far.
    struct Accum {
        std::vector<Vec3> pos, scale;
        std::vector<Q4> rot;
        std::vector<float> cover;
        void Resize(size_t n);
    };

    std::shared_ptr<const PoseClips> clips_;
    std::vector<Bone> bones_;
    std::vector<std::vector<float>> masks_; // per layer: weight per bone (empty: every bone)
    Accum layer_;
    std::vector<Vec3> pos_, scale_;
    std::vector<Quat> rot_;
    float layerWeightSum_ = 0;
    std::string firstMissing_;
};

} // namespace platform
