/*
 * Steps a layered state machine and hands the result to the pose code. set_ holds the shared,
 * constant description, while layers_ and params_ hold this object's own state and are indexed by
 * the set's layers and parameters, so a swap rebuilds them together. Play and Advance both change
 * states the same way: BeginFade records the state being left, then the new state and time are
 * written. Advance ends in AdvancePose, so a state entered during a step shows in that same step.
 */
#include "platform/anim/animator.h"

#include "platform/anim/anim_assets.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"

namespace platform {

void Animator::Describe(TypeBuilder<Animator>& t) {
    t.Field("controller", &Animator::controller).Field("speed", &Animator::speed).Field("poses", &Animator::poses);
}
VELMORA_REGISTER_COMPONENT(Animator)

// ---------------------------------------------------------------------------
// Life cycle

void Animator::OnEnable() {
    ResolveController();
    if (AnimSystem* system = AnimSystem::Of(GetWorld())) {
        system->Add(*this);
    } else if (!warnedNoSystem_) {
        warnedNoSystem_ = true;
        LOG_WARN("Animator on '%s': the world has no animation system; states will not advance",
                 Object().Path().c_str());
    }
}

void Animator::OnDisable() {
    if (AnimSystem* system = AnimSystem::Of(GetWorld())) system->Remove(*this);
}

void Animator::ResolveController() {
    // A set already given by code wins over the field, and enabling again keeps the running
    // states.
    if (set_ || !controller) return;
    if (auto set = FindAnimationSet(GetWorld(), controller)) {
        SetAnimationSet(std::move(set));
        return;
    }
    LOG_WARN("Animator on '%s': field 'controller' names animation set %u, which is not loaded; "
             "the animator stays empty",
             Object().Path().c_str(), controller.id);
}

// ---------------------------------------------------------------------------
// The set

void Animator::SetAnimationSet(AnimationSetAsset id) {
    // The field is written only after the lookup succeeds, so a failed swap leaves both it and the
    // current set untouched.
    auto set = FindAnimationSet(GetWorld(), id);
    if (!set) {
        LOG_WARN("Animator on '%s': animation set %u is not loaded; the current set is kept",
                 Object().Path().c_str(), id.id);
        return;
    }
    controller = id;
    SetAnimationSet(std::move(set));
}

void Animator::SetAnimationSet(std::shared_ptr<const AnimationSet> set) {
    // Giving the current set again changes nothing, so no state restarts.
    if (set == set_) return;
    poseDirty_ = true;
    // The old set must stay alive to the end of this function: names, states and lengths are still
    // read from it below.
    std::shared_ptr<const AnimationSet> old = std::move(set_);
    set_ = std::move(set);
    if (!set_) {
        layers_.clear();
        params_.clear();
        return;
    }

    // Parameters carry over by name.
    std::vector<uint8_t> params(set_->Parameters().size());
    for (size_t i = 0; i < params.size(); ++i) {
        const AnimParameter& p = set_->Parameters()[i];
        const int32_t before = old ? old->FindParameter(p.name) : -1;
        params[i] = before >= 0 && static_cast<size_t>(before) < params_.size() ? params_[before] : p.defaultValue;
    }
    params_ = std::move(params);

    // Each layer keeps a state of the same name, with its time; else its default state.
    std::vector<LayerState> layers(set_->Layers().size());
    for (size_t i = 0; i < layers.size(); ++i) {
        const AnimLayer& layer = set_->Layers()[i];
        // Weights restart from the new set's values, and the fresh LayerState has no fade, so a
        // swap cuts straight to the new pose.
        layers[i].weight = layer.weight;
        layers[i].state = layer.defaultState;
        if (!old || i >= layers_.size() || i >= old->Layers().size()) continue;
        const AnimLayer& was = old->Layers()[i];
        const int32_t same = layer.FindState(was.states[layers_[i].state].name);
        if (same < 0) continue;
        // The place in the run carries over, not the seconds: the two sets' runs may differ in length.
        const AnimState& s = layer.states[same];
        // For example, 1.5 s into a 2 s run is 0.75, which becomes 3 s in a 4 s run. Looping
        // states also keep their count of completed runs.
        const float n = Normalised(was.states[layers_[i].state], layers_[i].time);
        layers[i].state = same;
        layers[i].time = s.length * (s.loop ? n : std::min(n, 1.0f));
    }
    layers_ = std::move(layers);
    if (rig_.Bound()) BindPose(); // masks and clips follow the new set's layers and states
}

// ---------------------------------------------------------------------------
// States

bool Animator::Play(std::string_view state, int layer, float normalisedTime) {
    const NameId id = FindName(state);
    // Text with no interned name cannot match a state; it is interned here only so the warning has
    // a name to report. Without a set, the call below gives the warning instead.
    if (id == kNoName && set_) {
        WarnOnce(InternName(state), "no state");
        return false;
    }
    return Play(id, layer, normalisedTime);
}

bool Animator::Play(NameId state, int layer, float normalisedTime) {
    if (!set_) {
        WarnOnce(state, "no animation set to play state");
        return false;
    }
    const auto layers = set_->Layers();
    if (layer >= static_cast<int>(layers.size())) {
        WarnOnce(state, "no such layer for state");
        return false;
    }
    // A negative layer searches them all in order and the first match wins; layer 1 gives the
    // range [1, 2), that layer alone.
    const size_t first = layer < 0 ? 0 : static_cast<size_t>(layer);
    const size_t last = layer < 0 ? layers.size() : first + 1;
    for (size_t i = first; i < last; ++i) {
        const int32_t s = layers[i].FindState(state);
        if (s < 0) continue;
        // A start that is negative, NaN or infinite becomes 0.
        Enter(i, s, std::isfinite(normalisedTime) ? std::max(normalisedTime, 0.0f) : 0.0f);
        return true;
    }
    WarnOnce(state, "no state");
    return false;
}

// BeginFade has to run before the state and time are overwritten, since it stores them as the
// fade's source. A start of 2.25 in a looping 2 s state gives 4.5 s; a non-looping one is capped
// at 2 s. Entering the current state again restarts it.
void Animator::Enter(size_t layer, int32_t state, float normalisedTime) {
    const AnimState& s = set_->Layers()[layer].states[state];
    BeginFade(layer, layers_[layer].state, layers_[layer].time);
    layers_[layer].state = state;
    layers_[layer].time = s.length * (s.loop ? normalisedTime : std::min(normalisedTime, 1.0f));
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (!set_ || layer < 0 || layer >= LayerCount()) return info;
    const LayerState& rt = layers_[layer];
    const AnimState& s = set_->Layers()[layer].states[rt.state];
    info.name = s.name;
    info.tag = s.tag;
    info.clip = s.clip;
    info.normalisedTime = Normalised(s, rt.time);
    info.length = s.length;
    info.loop = s.loop;
    return info;
}

float Animator::GetLayerWeight(int layer) const {
    return layer >= 0 && layer < LayerCount() ? layers_[layer].weight : 0.0f;
}

// The pose pass mixes layer 0 at full strength whatever is stored here; the weight matters for the
// layers above it. Setting poseDirty_ makes the change show even while time stands still.
void Animator::SetLayerWeight(int layer, float weight) {
    if (layer < 0 || layer >= LayerCount() || !std::isfinite(weight)) return;
    layers_[layer].weight = Clamp01(weight);
    poseDirty_ = true;
}

// Needs a non-zero length. At 3 s, a 2 s state gives 1.5 when it loops and 1 when it does not.
float Animator::Normalised(const AnimState& s, float time) const {
    const float n = time / s.length;
    return s.loop ? n : std::min(n, 1.0f);
}

// ---------------------------------------------------------------------------
// Parameters

int32_t Animator::ParameterIndex(std::string_view parameter) const {
    const NameId id = FindName(parameter);
    return ParameterIndex(id != kNoName ? id : InternName(parameter));
}

int32_t Animator::ParameterIndex(NameId id) const {
    const int32_t i = set_ ? set_->FindParameter(id) : -1;
    if (i < 0) WarnOnce(id, "no parameter");
    return i;
}

bool Animator::GetBool(NameId parameter) const {
    const int32_t i = ParameterIndex(parameter);
    return i >= 0 && params_[i] != 0;
}

// The value stays until it is set again; taking a transition does not reset it. Transitions read
// it in Advance, so a value set and cleared between two steps has no effect.
void Animator::SetBool(NameId parameter, bool value) {
    const int32_t i = ParameterIndex(parameter);
    if (i >= 0) params_[i] = value ? 1 : 0;
}

bool Animator::GetBool(std::string_view parameter) const {
    const int32_t i = ParameterIndex(parameter);
    return i >= 0 && params_[i] != 0;
}

void Animator::SetBool(std::string_view parameter, bool value) {
    const int32_t i = ParameterIndex(parameter);
    if (i >= 0) params_[i] = value ? 1 : 0;
}

bool Animator::HasParameter(std::string_view parameter) const {
    // Looks the name up directly, not through ParameterIndex, so asking about a missing parameter
    // logs nothing.
    return set_ && set_->FindParameter(FindName(parameter)) >= 0;
}

void Animator::WarnOnce(NameId name, const char* what) const {
    // The kind of problem is passed along with the name, so one name can be reported both as a
    // state and as a parameter.
    if (!GetWorld().Faults().First(*this, NameText(name), what)) return;
    LOG_WARN("Animator on '%s': %s '%s' in animation set '%s'; call ignored", Object().Path().c_str(), what,
             NameText(name).c_str(), set_ ? set_->Source().c_str() : "(none)");
}

// ---------------------------------------------------------------------------
// The frame

bool Animator::Ready(const AnimLayer& layer, const LayerState& rt, const AnimTransition& t) const {
    // A negative exitTime means no time gate. Completed runs count, so 0.9 on a looping state
    // holds from 0.9 onwards, also at 1.2, not only near the end of each run.
    if (t.exitTime >= 0 && Normalised(layer.states[rt.state], rt.time) < t.exitTime) return false;
    // The transition owns a slice of the layer's shared condition list. All of its conditions must
    // match, and an empty slice passes.
    for (uint32_t c = t.firstCondition, end = t.firstCondition + t.conditionCount; c < end; ++c) {
        const AnimCondition& cond = layer.conditions[c];
        if ((params_[cond.parameter] != 0) != cond.value) return false;
    }
    return true;
}

void Animator::Advance(float seconds) {
    if (!set_) return;
    const auto layers = set_->Layers();
    for (size_t i = 0; i < layers_.size(); ++i) {
        const AnimLayer& layer = layers[i];
        LayerState& rt = layers_[i];
        const AnimState& s = layer.states[rt.state];
        // Looping time is not wrapped, because its whole runs feed the normalised time and exit
        // times.
        rt.time += seconds * speed * s.speed;
        if (!s.loop) rt.time = std::min(rt.time, s.length); // holds at its end
        // A negative speed plays backwards and stops at the beginning.
        if (rt.time < 0) rt.time = 0;

        const AnimTransition* taken = nullptr;
        // Any-state transitions come before the state's own, and the first ready one wins. Those
        // leading to the current state are skipped, or it would restart on every step while their
        // conditions hold.
        for (const AnimTransition& t : layer.anyState)
            if (t.to != rt.state && Ready(layer, rt, t)) {
                taken = &t;
                break;
            }
        if (!taken)
            for (uint32_t k = s.firstTransition, end = s.firstTransition + s.transitionCount; k < end; ++k)
                if (Ready(layer, rt, layer.transitions[k])) {
                    taken = &layer.transitions[k];
                    break;
                }
        // At most one transition is taken per layer and step, so a chain of ready transitions
        // needs one step for each link. The new state starts at 0; time left over from the old one
        // is dropped.
        if (taken) {
            BeginFade(i, rt.state, rt.time);
            rt.state = taken->to;
            rt.time = 0;
        }
    }
    AdvancePose(seconds);
}

} // namespace platform
