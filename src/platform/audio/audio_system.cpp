/*
 * Keeps a fixed pool of voices on the main thread and mixes them on the audio thread. Each frame
 * AdvanceTo moves the logical positions, then Publish copies the voices into a snapshot and swaps
 * it over. Mix takes the newest snapshot and renders its entries from its own cursors. Slot
 * generations tie the two sides together: a new generation makes old ids stale and tells the mixer
 * to start its cursor afresh.
 */
#include "platform/audio/audio_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace platform {
namespace {

// Non-finite values read as 0, the rest are held to [lo, hi].
float Held(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }

// A non-finite pitch reads as normal speed, not the lower limit. AdvanceTo and Publish both use
// this, so the logical position and the mixer run at the same speed.
float PitchOf(const AudioSource& s) {
    return std::isfinite(s.pitch) ? std::clamp(s.pitch, AudioSystem::kMinPitch, AudioSystem::kMaxPitch) : 1.0f;
}

// Adds one voice to `out`; true when a clip that does not loop ran out. Positions
// are 32.32 fixed point inside, so the inner loop is integer steps and two reads;
// it runs in stretches that never need the frame past the clip's last, and only
// that last frame (where the next one is the first, or itself) takes the slow path.
// Templated on the sample format and on stereo so neither is a branch per sample.
template <SampleFormat F, bool Stereo>
bool Render(const ClipData& clip, double& frame, double step, bool loop, float& gain, float gainStep, float* out,
            int frames) {
    constexpr double kOne = 4294967296.0;
    const uint64_t n = clip.frames;
    const uint64_t end = n << 32, lastWhole = (n - 1) << 32;
    // Rounded to the nearest fixed-point step and at least 1, so the position moves on and the
    // division below is never by zero. A step of 0.5 becomes 2147483648.
    const uint64_t inc = std::max<uint64_t>(1, uint64_t(step * kOne + 0.5));
    uint64_t pos = uint64_t(frame * kOne);
    const size_t stride = size_t(clip.channels);
    const auto* data = [&clip] {
        if constexpr (F == SampleFormat::Int16) return clip.pcm16.data();
        else return clip.pcmFloat.data();
    }();
    auto sample = [data](size_t i) {
        if constexpr (F == SampleFormat::Int16) return float(data[i]) * (1.0f / 32768.0f);
        else return data[i];
    };
    // Adds to `out`, since the voices share one buffer. Mono goes to both sides, and the gain
    // moves one step per output frame.
    auto emit = [&](int i, size_t a, size_t b, float t) {
        const float l = sample(a) + (sample(b) - sample(a)) * t;
        float r = l;
        if constexpr (Stereo) r = sample(a + 1) + (sample(b + 1) - sample(a + 1)) * t;
        out[2 * i] += l * gain;
        out[2 * i + 1] += r * gain;
        gain += gainStep;
    };
    int i = 0;
    while (i < frames) {
        if (pos >= end) {
            if (!loop) {
                frame = double(n);
                return true;
            }
            // The remainder keeps the part of a step that ran past the end, so a loop does not
            // drift at the seam.
            pos %= end;
        }
        if (pos < lastWhole) {
            // Rounds up. With 4 frames, position 0 and a step of 1.5, it gives 2: positions 0 and
            // 1.5 lie before frame 3, and the next one, 3.0, takes the slow path.
            const uint64_t fits = (lastWhole - pos + inc - 1) / inc; // steps that stay before the last frame
            const int run = int(std::min<uint64_t>(fits, uint64_t(frames - i)));
            for (int k = 0; k < run; ++k, ++i, pos += inc) {
                const size_t a = size_t(pos >> 32) * stride;
                emit(i, a, a + stride, float(uint32_t(pos)) * (1.0f / 4294967296.0f));
            }
        } else {
            const size_t a = size_t(pos >> 32) * stride;
            emit(i, a, loop ? 0 : a, float(uint32_t(pos)) * (1.0f / 4294967296.0f));
            ++i;
            pos += inc;
        }
    }
    frame = double(pos) / kOne;
    return false;
}

} // namespace

// The limit of 4096 keeps slot numbers within 16 bits. Snapshots and cursors get one element per
// slot, so neither has to grow later. Slots are pushed in reverse, so slot 0 is handed out first.
AudioSystem::AudioSystem(const ClipSource& clips, int maxVoices) : clips_(clips) {
    const int n = std::clamp(maxVoices, 1, 4096);
    voices_.resize(size_t(n));
    free_.reserve(size_t(n));
    for (int i = n - 1; i >= 0; --i) free_.push_back(uint16_t(i));
    for (Snapshot& s : snapshots_) s.entries.resize(size_t(n));
    cursors_.resize(size_t(n));
}

AudioSystem::~AudioSystem() = default;

void AudioSystem::Attach(World& world) {
    world.AddSystem(*this);
    world.SetService<AudioSystem>(this);
}

void AudioSystem::Detach(World& world) {
    world.RemoveSystem(*this);
    // Clears the service only if it is still this system, leaving another one registered since
    // then in place.
    if (world.Service<AudioSystem>() == this) world.SetService<AudioSystem>(nullptr);
}

// ---------------------------------------------------------------------------
// Voices (main thread)

int AudioSystem::FindSlot() {
    if (!free_.empty()) {
        const uint16_t s = free_.back();
        free_.pop_back();
        return s;
    }
    // Every slot is taken: a voice that has finished and only drains gives its slot up.
    int best = -1;
    for (size_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].draining && (best < 0 || voices_[i].drainLeft < voices_[size_t(best)].drainLeft)) best = int(i);
    // Free() pushes the slot onto the stack, which was empty, so the pop takes that same slot off
    // again for the caller. Going through Free() also moves the generation on.
    if (best >= 0) {
        Free(uint16_t(best));
        free_.pop_back();
    }
    return best;
}

VoiceId AudioSystem::Start(AudioSource& source, const ClipData& clip, bool main, float volumeScale, double now) {
    const int slot = FindSlot();
    if (slot < 0) {
        if (dropped_++ == 0)
            LOG_WARN("AudioSystem: all %d voices are sounding; '%s' on '%s' not played (further drops are counted, "
                     "not logged)",
                     Capacity(), clip.name.c_str(), source.Object().Path().c_str());
        return {};
    }
    Voice& v = voices_[size_t(slot)];
    v.owner = &source;
    v.object = &source.Object();
    v.clip = &clip;
    v.position = 0;
    // Counting starts here, so the first advance adds only the time since the start. The fields
    // are all set again because slots are reused; the generation was already moved on by Free().
    v.lastTick = now;
    v.drainLeft = 0;
    v.volumeScale = Held(volumeScale, 0.0f, kMaxVolumeScale);
    v.used = true;
    v.main = main;
    v.draining = false;
    v.sourceless = false;
    return {v.generation, uint16_t(slot)};
}

VoiceId AudioSystem::StartInterfaceSound(const ClipData& clip, float volumeScale, double now) {
    const int slot = FindSlot();
    if (slot < 0) {
        ++dropped_;
        return {};
    }
    Voice& v = voices_[size_t(slot)];
    v.owner = nullptr;
    v.object = nullptr;
    v.clip = &clip;
    v.position = 0;
    v.lastTick = now;
    v.drainLeft = 0;
    v.volumeScale = Held(volumeScale, 0.0f, kMaxVolumeScale);
    v.used = true;
    v.main = false;
    v.draining = false;
    // Tells AdvanceTo and Publish that the empty owner is intended; without it the voice would be
    // freed as an orphan at the next advance.
    v.sourceless = true;
    return {v.generation, uint16_t(slot)};
}

void AudioSystem::SetVolumes(float master, float music, float effects) {
    master_ = Held(master, 0.0f, 1.0f);
    music_ = Held(music, 0.0f, 1.0f);
    effects_ = Held(effects, 0.0f, 1.0f);
}

// The caller must know the slot is in use, or it would enter the free list twice. Moving the
// generation on makes every id handed out for this voice stale; 0 is skipped on wrap-around
// because it means no voice.
void AudioSystem::Free(uint16_t slot) {
    Voice& v = voices_[slot];
    v.used = false;
    v.draining = false;
    v.sourceless = false;
    v.owner = nullptr;
    v.object = nullptr;
    v.clip = nullptr;
    if (++v.generation == 0) v.generation = 1;
    free_.push_back(slot);
}

void AudioSystem::Stop(VoiceId voice) {
    if (!voice || voice.slot >= voices_.size()) return;
    Voice& v = voices_[voice.slot];
    if (v.used && v.generation == voice.generation) Free(voice.slot);
}

void AudioSystem::StopSource(const AudioSource& source) {
    for (size_t i = 0; i < voices_.size(); ++i) {
        Voice& v = voices_[i];
        // Draining voices are freed too, so stopping a source also cuts off a tail still being
        // played.
        if (v.used && v.owner.RawComponent() == &source) Free(uint16_t(i));
    }
}

void AudioSystem::StopAll() {
    for (size_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].used) Free(uint16_t(i));
}

bool AudioSystem::IsSounding(VoiceId voice) const {
    if (!voice || voice.slot >= voices_.size()) return false;
    const Voice& v = voices_[voice.slot];
    return v.used && !v.draining && v.generation == voice.generation;
}

int AudioSystem::VoicesOf(const AudioSource& source) const {
    int n = 0;
    for (const Voice& v : voices_)
        if (v.used && !v.draining && v.owner.RawComponent() == &source) ++n;
    return n;
}

int AudioSystem::ActiveVoices() const {
    int n = 0;
    for (const Voice& v : voices_)
        if (v.used && !v.draining) ++n;
    return n;
}

void AudioSystem::AdvanceTo(double now) {
    const bool held = AudioListener::pause;
    for (size_t i = 0; i < voices_.size(); ++i) {
        Voice& v = voices_[i];
        if (!v.used) continue;
        const AudioSource* src = v.owner.Get();
        if (!src && !v.sourceless) { // owner gone without its OnDisable (a world torn down): nothing to follow
            Free(uint16_t(i));
            continue;
        }
        const double dt = std::max(0.0, now - v.lastTick);
        // Updated before the pause check, so held time is dropped instead of being caught up on
        // resuming. After a pause from 10 s to 13 s, an advance to 13.02 adds only 0.02.
        v.lastTick = now;
        if (held || (src && src->IsPaused())) continue;
        if (v.draining) {
            v.drainLeft -= dt;
            if (v.drainLeft <= 0) Free(uint16_t(i));
            continue;
        }
        // At pitch 2, half a real second moves the position by 1 s, so a 3 s clip is over after
        // 1.5 s.
        v.position += dt * (src ? PitchOf(*src) : 1.0f);
        const double length = v.clip->Seconds();
        if (v.position < length) continue;
        // `loop` is read live, so clearing it lets the current pass play out. The remainder
        // carries the overshoot: 3.02 s into a 3 s clip becomes 0.02.
        if (src && v.main && src->loop) {
            v.position = std::fmod(v.position, length);
        } else {
            v.draining = true;
            v.drainLeft = kDrainSeconds;
        }
    }
}

void AudioSystem::Publish() {
    Snapshot& s = snapshots_[back_];
    const float listener = Held(AudioListener::volume, 0.0f, 1.0f);
    s.listenerPaused = AudioListener::pause;
    int n = 0;
    for (size_t i = 0; i < voices_.size(); ++i) {
        const Voice& v = voices_[i];
        if (!v.used) continue;
        const AudioSource* src = v.owner.Get();
        if (!src && !v.sourceless) continue;
        Entry& e = s.entries[size_t(n++)];
        e.clip = v.clip;
        // A draining voice the mixer has never met starts at its end and so adds nothing; one
        // already playing goes on from its own cursor. Otherwise seconds become clip frames: 0.5 s
        // at 44100 Hz is frame 22050.
        e.startFrame = v.draining ? double(v.clip->frames) : v.position * v.clip->sampleRate;
        e.generation = v.generation;
        e.slot = uint16_t(i);
        if (!src) {
            e.gain = v.volumeScale * listener * master_ * effects_;
            e.pitch = 1;
            e.loop = false;
            e.paused = false;
            continue;
        }
        const float category = src->music ? music_ : effects_;
        // A muted voice is still published with gain 0, so its cursor keeps moving and unmuting
        // resumes at the right place.
        e.gain = src->mute ? 0.0f : Held(src->volume, 0.0f, 1.0f) * v.volumeScale * listener * master_ * category;
        e.pitch = PitchOf(*src);
        // Off during the drain, so the mixer runs to the end of the clip instead of wrapping
        // round.
        e.loop = v.main && src->loop && !v.draining;
        e.paused = src->IsPaused();
    }
    s.count = n;
    // Publishes the filled snapshot and takes back the one in the middle, which the mixer is not
    // reading. From back 0 and middle 1, the middle becomes 4 (index 0 plus the fresh bit) and
    // back becomes 1.
    back_ = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel) & 3u;
}

void AudioSystem::BeginFrame(World& world) { AdvanceTo(world.GetClock().UnscaledTime()); }

void AudioSystem::EndFrame(World&) { Publish(); }

void AudioSystem::OnObjectDestroyed(GameObject& object) {
    // The object pointer is only compared, never followed. Interface sounds hold null here and so
    // are left alone.
    for (size_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].used && voices_[i].object == &object) Free(uint16_t(i));
}

// ---------------------------------------------------------------------------
// Mixing (audio thread)

void AudioSystem::Mix(float* out, int frames, int sampleRate) {
    if (!out || frames <= 0) return;
    std::memset(out, 0, sizeof(float) * 2 * size_t(frames));
    if (sampleRate <= 0) return;
    // Swaps only when the fresh bit is set; otherwise the exchange would bring back an older
    // snapshot. With nothing new, the current one is used again and the cursors simply go on.
    if (middle_.load(std::memory_order_acquire) & kFresh)
        front_ = middle_.exchange(front_, std::memory_order_acq_rel) & 3u;
    const Snapshot& s = snapshots_[front_];
    if (s.listenerPaused) return;

    for (int k = 0; k < s.count; ++k) {
        const Entry& e = s.entries[size_t(k)];
        Cursor& c = cursors_[e.slot];
        // Cursors begin at generation 0, which no voice has. Taking the gain over directly starts
        // a new voice at its full level instead of gliding from the slot's previous one.
        if (c.generation != e.generation) {
            // A voice this mixer has not played yet: start where the main thread says it is.
            c.generation = e.generation;
            c.frame = e.startFrame;
            c.gain = e.gain;
            c.done = false;
        }
        if (e.paused || c.done) continue;
        const ClipData& clip = *e.clip;
        // Clip frames per output frame: a 44100 Hz clip at pitch 2 on a 48000 Hz device steps by
        // 1.8375.
        const double step = double(clip.sampleRate) * e.pitch / sampleRate;
        // Gain changes glide over the buffer so volume moves don't click.
        const float gainStep = (e.gain - c.gain) / float(frames);
        const bool stereo = clip.channels > 1;
        float gain = c.gain;
        bool ended;
        if (clip.format == SampleFormat::Int16)
            ended = stereo ? Render<SampleFormat::Int16, true>(clip, c.frame, step, e.loop, gain, gainStep, out, frames)
                           : Render<SampleFormat::Int16, false>(clip, c.frame, step, e.loop, gain, gainStep, out, frames);
        else
            ended = stereo ? Render<SampleFormat::Float32, true>(clip, c.frame, step, e.loop, gain, gainStep, out, frames)
                           : Render<SampleFormat::Float32, false>(clip, c.frame, step, e.loop, gain, gainStep, out, frames);
        // Set to the exact target, so rounding in the ramp does not build up from buffer to
        // buffer.
        c.gain = e.gain;
        // Stays set until the slot's generation changes, so a finished voice that is still
        // published is not played again.
        c.done = ended;
    }
    // Clamps the finished sum, not each voice: two voices at 0.8 add up to 1.6 and come out as 1.
    for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

} // namespace platform
