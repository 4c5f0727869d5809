#include "platform/anim/animation.h"

#include "platform/anim/anim_assets.h"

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
    if (!clips) return;
    auto set = FindAnimationSet(GetWorld(), clips);
    if (!set) {
        LOG_WARN("Animation on '%s': field 'clips' names animation set %u, which is not loaded; no clips",
                 Object().Path().c_str(), clips.id);
        return;
    }
    for (const AnimClip& c : set->Clips()) AddClip(NameText(c.name), c.length, c.wrap);
}

void Animation::OnEnable() {
    LoadClips();
    if (AnimSystem* system = AnimSystem::Of(GetWorld())) system->Add(*this);
    if (playAutomatically && !clip.empty() && playing_ < 0) Play(clip);
}

void Animation::OnDisable() {
    if (AnimSystem* system = AnimSystem::Of(GetWorld())) system->Remove(*this);
}

void Animation::AddClip(std::string_view name, float length, WrapMode wrap) {
    if (name.empty() || !(length > 0) || !std::isfinite(length)) {
        LOG_WARN("Animation on '%s': clip '%.*s' needs a name and a length above 0 (got %g); not added",
                 Object().Path().c_str(), static_cast<int>(name.size()), name.data(), length);
        return;
    }
    const NameId id = InternName(name);
    for (AnimClip& c : clips_)
        if (c.name == id) {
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
    const int32_t i = Find(name);
    if (i < 0) {
        const NameId id = InternName(name);
        if (std::find(warned_.begin(), warned_.end(), id) == warned_.end()) {
            warned_.push_back(id);
            LOG_WARN("Animation on '%s': no clip '%.*s'; nothing played", Object().Path().c_str(),
                     static_cast<int>(name.size()), name.data());
        }
        return false;
    }
    playing_ = i;
    time_ = 0;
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
        const float t = std::fmod(time_, 2 * c.length);
        return t <= c.length ? t : 2 * c.length - t;
    }
    }
    return 0;
}

void Animation::Advance(float seconds) {
    if (playing_ < 0) return;
    const AnimClip& c = clips_[playing_];
    time_ += seconds;
    switch (EffectiveWrap(c)) {
    case WrapMode::Once:
        if (time_ >= c.length) Stop();
        break;
    case WrapMode::ClampForever: time_ = std::min(time_, c.length); break;
    case WrapMode::Loop: time_ = std::fmod(time_, c.length); break;
    case WrapMode::PingPong: time_ = std::fmod(time_, 2 * c.length); break;
    }
}

} // namespace platform
