#pragma once
// The voices that are sounding, and the mixer the audio device pulls them from.
//
// Sources (audio_source.h) start and stop voices on the main thread. At the start
// of each frame the system advances every voice on real time (the clock's
// unscaled time, so a stopped time scale does not hold sound), ending a voice once
// its clip's length divided by its pitch has passed; at the end of each frame it
// publishes what is sounding. The front end's audio callback calls Mix(). A run
// without an audio device advances exactly the same state: only Mix() is skipped.
//
// Threads. Everything but Mix() is main-thread only. Mix() runs on the device's
// thread and reads only the last published snapshot, handed over through a
// lock-free triple buffer (one atomic exchange per callback: no lock, no
// allocation, neither side ever waits), plus the clip data the snapshot points
// at, which the clip source keeps in place while a device is open. The mixer keeps its
// own play position per voice; the main thread's position is the logical one
// (what IsPlaying answers). A voice that ends on the main thread keeps its slot
// for a short drain so the device, a buffer or two behind, still plays its tail.
//
// Voices come from a fixed pool made at construction: playing, advancing,
// publishing and mixing allocate nothing.
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/audio/sound_clip.h"
#include "platform/core/frame_system.h"
#include "platform/core/handle.h"

namespace platform {

class AudioSource;
class World;

/// One voice of the pool; stale once the voice ended (the slot's generation moved on).
struct VoiceId {
    uint32_t generation = 0; // 0: none
    uint16_t slot = 0;
    explicit operator bool() const { return generation != 0; }
    bool operator==(const VoiceId&) const = default;
};

class AudioSystem : public FrameSystem {
public:
    static constexpr int kDefaultVoices = 64;
    /// Real seconds a finished voice keeps its slot so the device can play its tail.
    static constexpr double kDrainSeconds = 0.2;
    /// Pitch and one-shot scale are held to these ranges; volumes to 0..1.
    static constexpr float kMinPitch = 0.05f, kMaxPitch = 4.0f, kMaxVolumeScale = 4.0f;

    explicit AudioSystem(const ClipSource& clips = ClipBank::Shared(), int maxVoices = kDefaultVoices);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    /// Registers the system with the world's frame (and as its service).
    void Attach(World& world);
    void Detach(World& world);
    const ClipSource& Clips() const { return clips_; }

    // ---- main thread: voices (sources call these) ----
    /// Starts `clip` for `source` at real time `now`. `main` marks the source's Play() voice,
    /// which loops while the source's `loop` is set; one-shots never loop. Returns the empty
    /// id when every voice is busy (one log line the first time; later drops are counted).
    VoiceId Start(AudioSource& source, const ClipData& clip, bool main, float volumeScale, double now);
    /// Plays `clip` once with no source behind it: the interface's press sounds. It is an
    /// effect for the volumes below and follows the listener's volume and pause.
    VoiceId StartInterfaceSound(const ClipData& clip, float volumeScale, double now);
    void Stop(VoiceId voice);
    /// Stops every voice of `source` (its Play() clip and its one-shots).
    void StopSource(const AudioSource& source);
    void StopAll();
    /// True while the voice sounds: started, not stopped, its clip not yet over.
    bool IsSounding(VoiceId voice) const;
    /// Sounding voices of `source`, or of every source.
    int VoicesOf(const AudioSource& source) const;
    int ActiveVoices() const;
    int Capacity() const { return static_cast<int>(voices_.size()); }
    /// Voices refused because the pool was full, since construction.
    uint64_t Dropped() const { return dropped_; }

    /// Advances every voice to real time `now` (BeginFrame does this with the clock).
    void AdvanceTo(double now);
    /// Hands what is sounding to the mixer (EndFrame does this).
    void Publish();

    /// The player's volumes, each 0..1 (held to range): `master` scales every voice, `music`
    /// the voices of sources marked as music, `effects` every other voice.
    void SetVolumes(float master, float music, float effects);
    float MasterVolume() const { return master_; }
    float MusicVolume() const { return music_; }
    float EffectsVolume() const { return effects_; }

    // ---- FrameSystem ----
    void BeginFrame(World& world) override;
    void EndFrame(World& world) override;
    void OnObjectDestroyed(GameObject& object) override;

    // ---- audio thread ----
    /// Writes `frames` frames of interleaved stereo at `sampleRate` into `out`: the sum of
    /// every published voice, resampled (linear) to the device rate, scaled by its gain and
    /// clamped to -1..1. Silence while the listener is paused (every voice held in place).
    /// Call from one thread at a time.
    void Mix(float* out, int frames, int sampleRate);

private:
    struct Voice {
        ComponentRef<AudioSource> owner;
        const GameObject* object = nullptr;
        const ClipData* clip = nullptr;
        double position = 0;   // seconds into the clip (logical, at pitch)
        double lastTick = 0;   // real time it was last advanced to
        double drainLeft = 0;  // real seconds of drain left once the clip is over
        float volumeScale = 1;
        uint32_t generation = 1;
        bool used = false;
        bool main = false;
        bool draining = false;
        bool sourceless = false; // an interface sound: no owner to follow
    };
    // What the mixer sees of one voice.
    struct Entry {
        const ClipData* clip = nullptr;
        double startFrame = 0; // where to start the first time the mixer meets this generation
        uint32_t generation = 0;
        uint16_t slot = 0;
        float gain = 0;
        float pitch = 1;
        bool loop = false;
        bool paused = false;
    };
    struct Snapshot {
        std::vector<Entry> entries; // capacity entries, `count` used
        int count = 0;
        bool listenerPaused = false;
    };
    // The mixer's own state of one slot.
    struct Cursor {
        uint32_t generation = 0;
        double frame = 0;
        float gain = 0;
        bool done = false;
    };

    void Free(uint16_t slot);
    int FindSlot();

    const ClipSource& clips_;
    std::vector<Voice> voices_;
    std::vector<uint16_t> free_; // free slots, used as a stack
    uint64_t dropped_ = 0;
    float master_ = 1, music_ = 1, effects_ = 1;

    // Triple buffer: the writer fills back_, swaps it into middle_ with the fresh bit;
    // the reader swaps middle_ into front_ when it sees the bit.
    static constexpr uint32_t kFresh = 4;
    Snapshot snapshots_[3];
    std::atomic<uint32_t> middle_{1};
    uint32_t back_ = 0;  // main thread
    uint32_t front_ = 2; // audio thread
    std::vector<Cursor> cursors_; // audio thread
};

} // namespace platform
