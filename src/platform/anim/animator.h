#pragma once
// Animator: runs an animation set's state machine on its object. Each layer has
// one current state and a time in it; bool parameters drive the transitions;
// game code reads the current state (name, tag, normalised time) and plays
// states by name. The scene gives the set through the "controller" field; code
// may swap it at run time (a character drawing its rifle swaps to the rifle set).
//
//   Animator* anim = Object().GetComponent<Animator>();
//   anim->SetBool("Attacking", true);
//   if (anim->GetCurrentAnimatorStateInfo(0).IsName("Pick")) ...
//
// The animator advances in the animation system's pass (see anim_system.h); an
// animator in a world without one keeps its state and logs that once.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/anim/anim_system.h"
#include "platform/anim/animation_set.h"
#include "platform/anim/pose_rig.h"
#include "platform/core/component.h"
#include "platform/core/name_table.h"

namespace platform {

template <class T> class TypeBuilder;

/// What a layer is playing, as read at one moment.
struct AnimatorStateInfo {
    NameId name = kNoName;
    NameId tag = kNoName;
    NameId clip = kNoName;
    /// Runs played: the whole part counts completed loops, the fraction is the place in
    /// the current run. A non-looping state stops at exactly 1.
    float normalisedTime = 0;
    float length = 0; // seconds of one run
    bool loop = false;

    bool IsName(std::string_view stateName) const { return name != kNoName && FindName(stateName) == name; }
    bool IsTag(std::string_view stateTag) const { return tag != kNoName && FindName(stateTag) == tag; }
};

class Animator : public Component {
public:
    // ---- designer fields ----
    AnimationSetAsset controller; // the animation set (see FindAnimationSet in anim_assets.h)
    float speed = 1.0f;           // playback factor for every layer
    PoseClipsAsset poses;         // the pose clips the states' "clip" names are looked up in

    static void Describe(TypeBuilder<Animator>& t);

    // ---- the set ----
    /// Swaps the set. Each layer keeps its current state (at the same normalised time) when the new set's
    /// layer of the same index has a state of that name, else it enters that layer's
    /// default state; parameters keep their values by name, new ones take their defaults.
    void SetAnimationSet(std::shared_ptr<const AnimationSet> set);
    /// The same by asset id; an unknown id logs a warning and keeps the current set.
    void SetAnimationSet(AnimationSetAsset set);
    const AnimationSet* GetAnimationSet() const { return set_.get(); }

    // ---- states ----
    /// Enters `state` at once at `normalisedTime` (0: its beginning). Layer -1 means the
    /// first layer that has the state. False, with one warning per name, when there is none.
    bool Play(std::string_view state, int layer = -1, float normalisedTime = 0);
    bool Play(NameId state, int layer = -1, float normalisedTime = 0);
    /// The layer's current state; an empty info (no name) for a layer that does not exist.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    int LayerCount() const { return static_cast<int>(layers_.size()); }
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // ---- parameters ----
    /// False, with one warning per name, for a parameter the set does not have.
    bool GetBool(std::string_view parameter) const;
    void SetBool(std::string_view parameter, bool value);
    /// The same by interned name, for code that sets parameters every frame.
    bool GetBool(NameId parameter) const;
    void SetBool(NameId parameter, bool value);
    bool HasParameter(std::string_view parameter) const;

    /// Advances time, takes transitions and poses the bones (the animation system calls this each frame).
    void Advance(float seconds);

    // ---- the pose (see pose_clips.h) ----
    /// Ground speed the animator measured for its object, metres per second (smoothed).
    float MeasuredSpeed() const { return measuredSpeed_; }
    /// The bones this animator poses (unbound without "poses" or before the first frame).
    const PoseRig& Rig() const { return rig_; }

    void OnEnable() override;
    void OnDisable() override;

    AnimListSlot animSlot; // place in the animation system's list

private:
    struct LayerState {
        int32_t state = 0;
        float time = 0;   // seconds into the state, scaled by the state's speed
        float weight = 1;
        // The pose: the state faded out of, and where each stands in its stride.
        int32_t fromState = -1;
        float fromTime = 0;
        float fade = 0;       // seconds since the current state was entered, while fading
        float fadeLength = 0; // 0: no fade running
        float phase = 0;      // runs of the stepping clips of a blend, by distance covered
        float fromPhase = 0;
    };

    void EnterDefaults();
    void Enter(size_t layer, int32_t state, float normalisedTime);
    bool Ready(const AnimLayer& layer, const LayerState& rt, const AnimTransition& t) const;
    float Normalised(const AnimState& s, float time) const;
    int32_t ParameterIndex(std::string_view parameter) const;
    int32_t ParameterIndex(NameId parameter) const;
    void WarnOnce(NameId name, const char* what) const;
    void ResolveController();
    // animator_pose.cpp
    void BeginFade(size_t layer, int32_t fromState, float fromTime);
    void BindPose();
    void BuildStateClips();
    void MeasureSpeed(float seconds);
    void AdvancePose(float seconds);
    void AddStatePose(size_t layer, int32_t state, float time, float phase, float weight);
    void AdvancePhase(size_t layer, int32_t state, float& phase, float seconds) const;

    std::shared_ptr<const AnimationSet> set_;
    std::vector<LayerState> layers_;
    std::vector<uint8_t> params_;
    bool warnedNoSystem_ = false;

    PoseRig rig_;
    std::shared_ptr<const PoseClips> poseClips_;
    std::vector<std::vector<int32_t>> stateClips_; // per layer, per state: clip index in poseClips_, or -1
    bool poseTried_ = false;  // binding was attempted (it is not retried after a fault)
    bool poseDirty_ = true;   // something changed that a zero-length step must still show
    bool hasLastPos_ = false;
    Vec3 lastPos_;
    float measuredSpeed_ = 0;
};

} // namespace platform
