/*
 * Plays one named clip at a time by counting seconds, and can show a matching pose clip on the
 * object's bones. Clips are gathered into clips_, and playing_ and fromClip_ are indices into that
 * list. Play picks the clip and resets the time. Advance then moves the time according to the wrap
 * mode and hands over to AdvancePose, which blends the old and new poses and writes the bones.
 */
#include "platform/anim/animation.h"

#include "platform/anim/anim_assets.h"
#include "platform/anim/pose_clips.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"

namespace platform {

void Animation::Describe(TypeBuilder<Animation>& t) {
    t.Field("clips", &Animation::clips)
        .Field("clip", &Animation::clip)
        .Field("playAutomatically", &Animation::playAutomatically)
        .Field("wrapMode", &Animation::wrapMode)
        .Field("poses", &Animation::poses);
}
VELMORA_REGISTER_COMPONENT(Animation)

void Animation::Awake() { LoadClips(); }

// Runs from both Awake and OnEnable. The flag is set before anything else, so the clips are
// gathered once and a failed look-up is not tried again.
void Animation::LoadClips() {
    if (loaded_) return;
    loaded_ = true;
    if (!wrapMode.empty()) {
        hasWrapOverride_ = ParseWrapMode(wrapMode, wrapOverride_);
        if (!hasWrapOverride_)
            LOG_WARN("Animation on '%s': field 'wrapMode' is '%s', not one of once, loop, pingpong, "
                     "clampforever; each clip keeps its own",
                     Object().Path().c_str(), wrapMode.c_str());
    }
    BindPoses();
    if (!clips) return;
    auto set = FindAnimationSet(GetWorld(), clips);
    if (!set) {
        LOG_WARN("Animation on '%s': field 'clips' names animation set %u, which is not loaded; no clips",
                 Object().Path().c_str(), clips.id);
        return;
    }
    for (const AnimClip& c : set->Clips()) AddClip(NameText(c.name), c.length, c.wrap);
}

// Also called from Play and AdvancePose, so poses assigned in code after Awake still get bound.
// posesTried_ is set only when the field names something, and then allows a single attempt.
void Animation::BindPoses() {
    if (posesTried_ || !poses) return;
    posesTried_ = true;
    auto file = FindPoseClips(GetWorld(), poses);
    if (!file) {
        LOG_WARN("Animation on '%s': field 'poses' names pose clips %u, which are not loaded; the bones stay still",
                 Object().Path().c_str(), poses.id);
        return;
    }
    const size_t missing = rig_.Bind(Object(), file, {});
    if (missing > 0)
        LOG_WARN("Animation on '%s': field 'poses': %zu bone(s) of '%s' are not under this object (first: '%s')",
                 Object().Path().c_str(), missing, file->Source().c_str(), rig_.FirstMissing().c_str());
    // Without a clip list of its own, the player plays the pose file's clips.
    if (!clips)
        for (const PoseClip& c : file->Clips()) AddClip(NameText(c.name), c.length, WrapMode::Once);
}

void Animation::OnEnable() {
    LoadClips();
    if (AnimSystem* system = AnimSystem::Of(GetWorld())) system->Add(*this);
    // A clip that was playing when the component was disabled kept its index and time, so it goes
    // on from there instead of restarting.
    if (playAutomatically && !clip.empty() && playing_ < 0) Play(clip);
}

void Animation::OnDisable() {
    if (AnimSystem* system = AnimSystem::Of(GetWorld())) system->Remove(*this);
}

void Animation::AddClip(std::string_view name, float length, WrapMode wrap) {
    // Written as !(length > 0) so that NaN is refused too; the wrapping and the pose scaling both
    // divide by the length.
    if (name.empty() || !(length > 0) || !std::isfinite(length)) {
        LOG_WARN("Animation on '%s': clip '%.*s' needs a name and a length above 0 (got %g); not added",
                 Object().Path().c_str(), static_cast<int>(name.size()), name.data(), length);
        return;
    }
    const NameId id = InternName(name);
    for (AnimClip& c : clips_)
        if (c.name == id) {
            // Redefining in place keeps the clip's index, so playing_ and fromClip_ still point at
            // the right entry.
            c.length = length;
            c.wrap = wrap;
            return;
        }
    clips_.push_back({id, length, wrap});
}

int32_t Animation::Find(std::string_view name) const {
    const NameId id = FindName(name);
    if (id == kNoName) return -1;
    for (size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i].name == id) return static_cast<int32_t>(i);
    return -1;
}

WrapMode Animation::EffectiveWrap(const AnimClip& c) const { return hasWrapOverride_ ? wrapOverride_ : c.wrap; }

bool Animation::Play() {
    if (!clip.empty()) return Play(clip);
    if (clips_.empty()) return false;
    return Play(NameText(clips_[0].name));
}

bool Animation::Play(std::string_view name) {
    BindPoses();
    const int32_t i = Find(name);
    if (i < 0) {
        // The missing name is interned so that there is an id to remember it by in warned_.
        const NameId id = InternName(name);
        if (std::find(warned_.begin(), warned_.end(), id) == warned_.end()) {
            warned_.push_back(id);
            LOG_WARN("Animation on '%s': no clip '%.*s'; nothing played", Object().Path().c_str(),
                     static_cast<int>(name.size()), name.data());
        }
        return false;
    }
    if (playing_ >= 0 && playing_ != i) {
        fromClip_ = playing_;
        // Read before playing_ and time_ change, since ClipTime gives 0 for a clip that is not
        // playing. Restarting the same clip, or playing one after Stop, sets up no new fade.
        fromTime_ = ClipTime(NameText(clips_[playing_].name));
        fade_ = 0;
    }
    playing_ = i;
    time_ = 0;
    poseDirty_ = true;
    return true;
}

void Animation::Stop() { playing_ = -1; time_ = 0; }

void Animation::Stop(std::string_view name) {
    if (playing_ >= 0 && Find(name) == playing_) Stop();
}

bool Animation::IsPlaying() const { return playing_ >= 0; }

bool Animation::IsPlaying(std::string_view name) const { return playing_ >= 0 && Find(name) == playing_; }

float Animation::ClipTime(std::string_view name) const {
    if (!IsPlaying(name)) return 0;
    const AnimClip& c = clips_[playing_];
    switch (EffectiveWrap(c)) {
    case WrapMode::Once:
    case WrapMode::ClampForever: return std::min(time_, c.length);
    case WrapMode::Loop: return std::fmod(time_, c.length);
    case WrapMode::PingPong: {
        // One cycle is there and back: with length 2 and time 3, t is 3 and the result is 4 - 3 =
        // 1, on the way back.
        const float t = std::fmod(time_, 2 * c.length);
        return t <= c.length ? t : 2 * c.length - t;
    }
    }
    return 0;
}

int32_t Animation::PoseIndex(int32_t clip) const {
    if (clip < 0 || !rig_.Bound()) return -1;
    return rig_.Clips()->Find(clips_[clip].name);
}

void Animation::AdvancePose(float seconds) {
    BindPoses();
    if (!rig_.Bound() || playing_ < 0) return;
    // While time stands still the bones are left alone, unless a clip has just started or ended
    // and must be shown.
    if (seconds <= 0 && !poseDirty_) return;
    poseDirty_ = false;
    const int32_t pose = PoseIndex(playing_);
    if (pose < 0) return;
    const PoseClip& c = rig_.Clips()->Clips()[pose];
    fade_ += seconds;
    float in = 1;
    const int32_t from = PoseIndex(fromClip_);
    // With a fade of 0.2 s and 0.05 s gone, the new clip weighs 0.25 and the old one, held at the
    // time it was left, 0.75. Once the fade is over the old clip is forgotten.
    if (from >= 0 && c.fade > 0 && fade_ < c.fade) in = fade_ / c.fade;
    else fromClip_ = -1;
    rig_.Begin();
    if (fromClip_ >= 0) rig_.Add(from, std::min(fromTime_, rig_.Clips()->Clips()[from].length), 1 - in);
    const float t = ClipTime(NameText(clips_[playing_].name));
    // The pose clip is stretched to the player's length: at 0.5 s of a 2 s clip, a 1 s pose clip
    // is read at 0.25 s.
    rig_.Add(pose, std::min(t * c.length / std::max(clips_[playing_].length, 1e-6f), c.length), in);
    rig_.EndLayer(0, 1);
    rig_.Write();
}

void Animation::Advance(float seconds) {
    if (playing_ < 0) return;
    // The last frame of a clip that ends this step is shown before it stops.
    if (EffectiveWrap(clips_[playing_]) == WrapMode::Once && time_ + seconds >= clips_[playing_].length) {
        // AdvancePose has to run before Stop, because it returns early when nothing plays.
        time_ = clips_[playing_].length;
        poseDirty_ = true;
        AdvancePose(seconds);
        Stop();
        return;
    }
    const AnimClip& c = clips_[playing_];
    time_ += seconds;
    switch (EffectiveWrap(c)) {
    case WrapMode::Once:
        if (time_ >= c.length) Stop();
        break;
    case WrapMode::ClampForever: time_ = std::min(time_, c.length); break;
    // Wrapping keeps the surplus: length 1, time 0.9 and a step of 0.3 give 0.2, not 0.
    case WrapMode::Loop: time_ = std::fmod(time_, c.length); break;
    case WrapMode::PingPong: time_ = std::fmod(time_, 2 * c.length); break;
    }
    AdvancePose(seconds);
}

} // namespace platform
