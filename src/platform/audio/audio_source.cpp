/*
 * Turns a component's play, stop and pause calls into voices of the world's AudioSystem. Play()
 * and PlayOneShot() take the same path: find the system, resolve the clip, check the fields, then
 * start a voice. Only the Play() voice's id is kept, in `run_.main`; one-shots are reached later
 * through their owner. Pausing merely sets a flag that the system reads as it advances and
 * publishes.
 */
#include "platform/audio/audio_source.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace platform {

// Tests and sets one bit of `run_.warned`, so each kind of warning is given once per source.
// Callers put it last in their condition, so the bit is spent only when there is something to
// report.
bool AudioSource::WarnOnce(Warning w) {
    if (run_.warned & w) return false;
    run_.warned |= w;
    return true;
}

AudioSystem* AudioSource::System(const char* call) {
    AudioSystem* system = GetWorld().GetSystem<AudioSystem>();
    if (!system && WarnOnce(kNoSystem))
        LOG_WARN("AudioSource on '%s': %s with no AudioSystem attached to the world; no sound is played",
                 Object().Path().c_str(), call);
    return system;
}

const ClipData* AudioSource::Resolve(AudioSystem& system, SoundClip id, const char* what) {
    if (!id) {
        if (WarnOnce(kNoClip))
            LOG_WARN("AudioSource on '%s': %s has no clip; nothing played", Object().Path().c_str(), what);
        return nullptr;
    }
    const ClipData* data = system.Clips().Get(id);
    if (!data && WarnOnce(kUnknownClip))
        LOG_WARN("AudioSource on '%s': %s names sound #%u, which is not loaded; nothing played",
                 Object().Path().c_str(), what, id.id);
    return data;
}

// Out-of-range designer values are held to range by the system; say so once.
void AudioSource::CheckFields() {
    // Written as a negated range test so that NaN, which fails both comparisons, is reported too.
    if (!(volume >= 0.0f && volume <= 1.0f) && WarnOnce(kVolume))
        LOG_WARN("AudioSource on '%s': field 'volume' is %g, outside 0..1; held to range", Object().Path().c_str(),
                 double(volume));
    if (!(pitch >= AudioSystem::kMinPitch && pitch <= AudioSystem::kMaxPitch) && WarnOnce(kPitch))
        LOG_WARN("AudioSource on '%s': field 'pitch' is %g, outside %g..%g; held to range", Object().Path().c_str(),
                 double(pitch), double(AudioSystem::kMinPitch), double(AudioSystem::kMaxPitch));
}

void AudioSource::Play() {
    AudioSystem* system = System("Play()");
    if (!system) return;
    const ClipData* data = Resolve(*system, clip, "field 'clip'");
    if (!data) return;
    CheckFields();
    // Runs after the clip resolved, so a failed Play() leaves the old voice sounding, and before
    // Start, so the freed slot is available even when the pool was full.
    system->Stop(run_.main);
    run_.paused = false;
    run_.main = system->Start(*this, *data, true, 1.0f, Time().UnscaledTime());
}

void AudioSource::PlayOneShot(SoundClip oneShot, float volumeScale) {
    AudioSystem* system = System("PlayOneShot()");
    if (!system) return;
    const ClipData* data = Resolve(*system, oneShot, "PlayOneShot()");
    if (!data) return;
    CheckFields();
    if (!(volumeScale >= 0.0f && volumeScale <= AudioSystem::kMaxVolumeScale) && WarnOnce(kScale))
        LOG_WARN("AudioSource on '%s': PlayOneShot() volume scale %g is outside 0..%g; held to range",
                 Object().Path().c_str(), double(volumeScale), double(AudioSystem::kMaxVolumeScale));
    system->Start(*this, *data, false, volumeScale, Time().UnscaledTime());
}

void AudioSource::Stop() {
    run_.paused = false;
    run_.main = {};
    // Asks the world directly instead of through System(), so disabling or destroying a source
    // where no AudioSystem is attached logs nothing.
    if (AudioSystem* system = GetWorld().GetSystem<AudioSystem>()) system->StopSource(*this);
}

void AudioSource::Pause() { run_.paused = true; }

void AudioSource::UnPause() { run_.paused = false; }

bool AudioSource::IsPlaying() const {
    // The id may be stale by now; IsSounding compares generations, so a later voice in the same
    // slot is not mistaken for this one.
    if (run_.paused || !run_.main) return false;
    const AudioSystem* system = GetWorld().GetSystem<AudioSystem>();
    return system && system->IsSounding(run_.main);
}

int AudioSource::VoiceCount() const {
    const AudioSystem* system = GetWorld().GetSystem<AudioSystem>();
    return system ? system->VoicesOf(*this) : 0;
}

void AudioSource::OnEnable() {
    // Checks `clip` first, so an enabled source without one stays quiet instead of using up its
    // no-clip warning.
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("mute", &AudioSource::mute)
        .Field("music", &AudioSource::music)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause);
}
VELMORA_REGISTER_COMPONENT(AudioSource)

} // namespace platform
