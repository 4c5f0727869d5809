// The Animator's pose: which pose clip each state plays, cross-fades between
// states, layers with masks, and blends that step with the ground covered.
// (The state machine itself is in animator.cpp.)
#include <algorithm>
#include <cmath>

#include "platform/anim/animator.h"
#include "platform/anim/pose_clips.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"

namespace platform {

namespace {

// A state's time mapped onto a clip: both keep the state's place in its run.
inline float ClipTime(const AnimState& s, const PoseClip& c, float stateTime) {
    float n = s.length > 0 ? stateTime / s.length : 0;
    n = s.loop ? n - std::floor(n) : std::min(n, 1.0f);
    return n * c.length;
}

// Where `speed` falls among a blend's entries: the two mixed and the second's weight.
inline void BlendPlace(const PoseClip& blend, float speed, size_t& a, size_t& b, float& wb) {
    const auto& e = blend.blend;
    a = b = 0;
    wb = 0;
    if (speed <= e.front().speed) return;
    if (speed >= e.back().speed) {
        a = b = e.size() - 1;
        return;
    }
    while (a + 1 < e.size() && e[a + 1].speed <= speed) ++a;
    b = a + 1;
    wb = (speed - e[a].speed) / (e[b].speed - e[a].speed);
}

} // namespace

void Animator::BeginFade(size_t layer, int32_t fromState, float fromTime) {
    poseDirty_ = true;
    LayerState& rt = layers_[layer];
    rt.fromState = fromState;
    rt.fromTime = fromTime;
    rt.fromPhase = rt.phase;
    rt.fade = 0;
    rt.fadeLength = -1; // set from the entered state's clip on the next pose step
}

void Animator::BuildStateClips() {
    const auto layers = set_ ? set_->Layers() : std::span<const AnimLayer>{};
    stateClips_.resize(layers.size());
    for (size_t l = 0; l < layers.size(); ++l) {
        stateClips_[l].assign(layers[l].states.size(), -1);
        for (size_t s = 0; s < layers[l].states.size(); ++s) {
            const AnimState& st = layers[l].states[s];
            const NameId clip = st.clip != kNoName ? st.clip : st.name;
            const int32_t i = poseClips_ ? poseClips_->Find(clip) : -1;
            stateClips_[l][s] = i;
            if (i < 0 && poseClips_) {
                LOG_WARN("Animator on '%s': field 'poses': state '%s' plays clip '%s', which '%s' does not have; "
                         "that state leaves the bones at rest",
                         Object().Path().c_str(), NameText(st.name).c_str(), NameText(clip).c_str(),
                         poseClips_->Source().c_str());
            }
        }
    }
}

void Animator::BindPose() {
    poseTried_ = true;
    poseDirty_ = true;
    if (!poseClips_) poseClips_ = FindPoseClips(GetWorld(), poses);
    if (!poseClips_) {
        LOG_WARN("Animator on '%s': field 'poses' names pose clips %u, which are not loaded; the bones stay still",
                 Object().Path().c_str(), poses.id);
        return;
    }
    std::vector<NameId> names;
    if (set_)
        for (const AnimLayer& l : set_->Layers()) names.push_back(l.name);
    const size_t missing = rig_.Bind(Object(), poseClips_, names);
    if (missing > 0)
        LOG_WARN("Animator on '%s': field 'poses': %zu bone(s) of '%s' are not under this object (first: '%s'); "
                 "they are not animated",
                 Object().Path().c_str(), missing, poseClips_->Source().c_str(), rig_.FirstMissing().c_str());
    BuildStateClips();
}

void Animator::MeasureSpeed(float seconds) {
    const Vec3 p = Object().GetTransform().Position();
    if (!hasLastPos_) {
        hasLastPos_ = true;
        lastPos_ = p;
        return;
    }
    if (seconds <= 0) return;
    const float dx = p.x - lastPos_.x, dz = p.z - lastPos_.z;
    lastPos_ = p;
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d > 20.0f) return; // a jump (placed, respawned), not a step
    const float v = d / seconds;
    // Smoothed over about a tenth of a second so one long frame does not jerk the feet.
    const float k = std::min(1.0f, seconds / 0.1f);
    measuredSpeed_ += (v - measuredSpeed_) * k;
}

void Animator::AdvancePhase(size_t layer, int32_t state, float& phase, float seconds) const {
    if (state < 0 || seconds <= 0) return;
    const int32_t ci = stateClips_[layer][state];
    if (ci < 0) return;
    const PoseClip& c = poseClips_->Clips()[ci];
    if (!c.IsBlend()) return;
    size_t a, b;
    float wb;
    BlendPlace(c, measuredSpeed_, a, b, wb);
    const float sa = poseClips_->Clips()[c.blend[a].clip].stride;
    const float sb = poseClips_->Clips()[c.blend[b].clip].stride;
    float stride = sa > 0 && sb > 0 ? sa + (sb - sa) * wb : std::max(sa, sb);
    if (stride <= 0) return;
    phase += seconds * measuredSpeed_ / stride;
    phase -= std::floor(phase);
}

void Animator::AddStatePose(size_t layer, int32_t state, float time, float phase, float weight) {
    if (state < 0 || weight <= 0) return;
    const int32_t ci = stateClips_[layer][state];
    if (ci < 0) return;
    const AnimState& s = set_->Layers()[layer].states[state];
    const auto clips = poseClips_->Clips();
    const PoseClip& c = clips[ci];
    if (!c.IsBlend()) {
        rig_.Add(ci, ClipTime(s, c, time), weight);
        return;
    }
    size_t a, b;
    float wb;
    BlendPlace(c, measuredSpeed_, a, b, wb);
    auto addEntry = [&](size_t e, float w) {
        if (w <= 0) return;
        const int32_t child = c.blend[e].clip;
        const PoseClip& cc = clips[child];
        // Stepping clips follow the distance covered; the others keep the state's own time.
        const float t = cc.stride > 0 ? phase * cc.length : std::fmod(time, cc.length);
        rig_.Add(child, t, weight * w);
    };
    if (a == b) {
        addEntry(a, 1);
    } else {
        addEntry(a, 1 - wb);
        addEntry(b, wb);
    }
}

void Animator::AdvancePose(float seconds) {
    if (!poses) return;
    if (!poseTried_) BindPose();
    if (!rig_.Bound()) return;
    MeasureSpeed(seconds);
    const auto layers = set_->Layers();
    const bool moving = seconds > 0;
    for (size_t i = 0; i < layers_.size(); ++i) {
        LayerState& rt = layers_[i];
        if (rt.fadeLength < 0) {
            // A state was entered since the last step: fade over its clip's time (none from no state).
            const int32_t ci = stateClips_[i][rt.state];
            rt.fadeLength = ci >= 0 && rt.fromState >= 0 ? poseClips_->Clips()[ci].fade : 0;
            if (rt.fadeLength <= 0) rt.fromState = -1;
            rt.phase = rt.fromPhase; // a blend entered from a blend keeps its stride
        }
        if (!moving) continue;
        AdvancePhase(i, rt.state, rt.phase, seconds);
        if (rt.fromState >= 0) {
            const AnimState& from = layers[i].states[rt.fromState];
            rt.fromTime += seconds * speed * from.speed;
            if (!from.loop) rt.fromTime = std::min(rt.fromTime, from.length);
            AdvancePhase(i, rt.fromState, rt.fromPhase, seconds);
            rt.fade += seconds;
            if (rt.fade >= rt.fadeLength) rt.fromState = -1;
        }
    }
    // Time standing still and nothing played or re-weighted: the bones are where they were.
    if (!moving && !poseDirty_) return;
    poseDirty_ = false;

    rig_.Begin();
    for (size_t i = 0; i < layers_.size(); ++i) {
        const LayerState& rt = layers_[i];
        if (i > 0 && rt.weight <= 0) continue;
        float in = 1;
        if (rt.fromState >= 0 && rt.fadeLength > 0) {
            in = std::clamp(rt.fade / rt.fadeLength, 0.0f, 1.0f);
            // Ease the fade so neither end starts with a jolt.
            in = in * in * (3 - 2 * in);
            AddStatePose(i, rt.fromState, rt.fromTime, rt.fromPhase, 1 - in);
        }
        AddStatePose(i, rt.state, rt.time, rt.phase, in);
        rig_.EndLayer(i, i == 0 ? 1.0f : rt.weight);
    }
    rig_.Write();
}

} // namespace platform
