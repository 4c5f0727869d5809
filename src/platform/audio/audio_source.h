#pragma once
// A sound emitter on a scene object: plays its clip (Play, optionally looping)
// and any number of overlapping one-shots (PlayOneShot), through the world's
// AudioSystem. Needs an AudioSystem attached to the world; without one every
// call is a no-op with one warning.
//
// Time runs on the real clock with the clip's length, so a headless run answers
// IsPlaying() exactly as a windowed one. Disabling or destroying the source stops
// all its voices. Sound is not positional: every voice is heard at its volume.
#include <cstdint>

#include "platform/audio/audio_system.h"
#include "platform/core/component.h"
#include "platform/reflect/asset_ref.h"
#include "platform/reflect/type_registry.h"

namespace platform {

class AudioSource : public Component {
public:
    SoundClip clip;             // what Play() plays
    float volume = 1.0f;        // 0..1, applies to every voice of this source, live
    float pitch = 1.0f;         // playback speed, 0.05..4; 2 plays an octave up in half the time
    bool loop = false;          // Play() repeats the clip until Stop()
    bool playOnAwake = true;    // Play() each time the source is enabled (if a clip is set)
    bool mute = false;          // silent; the clip's time still runs
    bool music = false;         // music, not an effect: the player's music volume applies, not the effects volume

    /// Starts `clip` from its beginning, replacing the source's previous Play() voice
    /// (one-shots go on). Clears a Pause().
    void Play();
    /// Plays `oneShot` once on top of whatever the source plays, at volume * volumeScale.
    void PlayOneShot(SoundClip oneShot, float volumeScale = 1.0f);
    /// Stops every voice of this source and clears a Pause().
    void Stop();
    /// Holds every voice of this source where it is until UnPause() (or Play()/Stop()).
    void Pause();
    void UnPause();
    /// True while the clip started by Play() sounds: not finished, not stopped, not paused.
    /// The listener's global pause does not change it. One-shots don't count (see VoiceCount).
    bool IsPlaying() const;
    bool IsPaused() const { return run_.paused; }
    /// Voices of this source sounding now, Play()'s and one-shots together.
    int VoiceCount() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Describe(TypeBuilder<AudioSource>& t);

private:
    // Per-run state: a copy made from a template or a live object starts silent.
    struct Run {
        VoiceId main;
        uint8_t warned = 0; // one bit per kind of warning already given
        bool paused = false;
        Run() = default;
        Run(const Run&) {}
        Run& operator=(const Run&) { return *this; }
    };
    enum Warning : uint8_t { kNoSystem = 1, kNoClip = 2, kUnknownClip = 4, kVolume = 8, kPitch = 16, kScale = 32 };

    AudioSystem* System(const char* call);
    const ClipData* Resolve(AudioSystem& system, SoundClip id, const char* what);
    void CheckFields();
    bool WarnOnce(Warning w);

    Run run_;
};

} // namespace platform
