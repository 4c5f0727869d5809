#pragma once
// Animation: the legacy clip player. Holds named clips (a length and a wrap mode
// each) and plays one at a time; game code asks whether anything, or a given
// clip, is playing. Clips come from the "clips" section of an animation set file
// (the "clips" field) or from code (AddClip). With "poses" set, each clip shows
// the pose clip of its name on the object's bones (cross-fading from the one
// before); without "clips", every clip of the pose file is a clip to play.
//
//   Animation* anim = Object().GetComponent<Animation>();
//   if (!anim->IsPlaying()) anim->Play("Fire");
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/anim_system.h"
#include "platform/anim/animation_set.h"
#include "platform/anim/pose_rig.h"
#include "platform/core/component.h"

namespace platform {

template <class T> class TypeBuilder;

class Animation : public Component {
public:
    // ---- designer fields ----
    AnimationSetAsset clips;        // a set file whose "clips" this player holds
    std::string clip;               // played when enabled, if playAutomatically; may be empty
    bool playAutomatically = true;
    std::string wrapMode;           // "", once, loop, pingpong, clampforever; "" keeps each clip's own
    PoseClipsAsset poses;           // pose clips of the same names: the motion each clip shows

    static void Describe(TypeBuilder<Animation>& t);

    /// Adds (or redefines) a clip; the length is in seconds and must be > 0.
    void AddClip(std::string_view name, float length, WrapMode wrap = WrapMode::Once);
    int ClipCount() const { return static_cast<int>(clips_.size()); }

    /// Plays the default clip (the `clip` field, else the first clip).
    bool Play();
    /// Starts `name` from its beginning and stops every other clip. False, with one
    /// warning per name, when there is no such clip.
    bool Play(std::string_view name);
    void Stop();
    void Stop(std::string_view name);
    /// True while any clip plays.
    bool IsPlaying() const;
    bool IsPlaying(std::string_view name) const;
    /// Seconds into the clip's current run (0 when it is not playing or unknown).
    float ClipTime(std::string_view name) const;

    void Advance(float seconds);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    AnimListSlot animSlot;

private:
    int32_t Find(std::string_view name) const;
    WrapMode EffectiveWrap(const AnimClip& c) const;
    void LoadClips();
    void BindPoses();
    void AdvancePose(float seconds);
    int32_t PoseIndex(int32_t clip) const;

    std::vector<AnimClip> clips_;
    int32_t playing_ = -1; // the one playing clip, or -1
    float time_ = 0;       // seconds since it started
    bool hasWrapOverride_ = false;
    WrapMode wrapOverride_ = WrapMode::Once;
    bool loaded_ = false;
    std::vector<NameId> warned_;

    PoseRig rig_;
    std::vector<int32_t> poseOf_; // per clip: its pose clip, or -1
    int32_t fromClip_ = -1;       // the clip fading out, and its time
    float fromTime_ = 0;
    float fade_ = 0;
    bool poseDirty_ = true;
    bool posesTried_ = false;
};

} // namespace platform
