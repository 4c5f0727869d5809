#pragma once
// Decoded sound clips and the bank that turns SoundClip handles into them.
//
// The game's sounds are short, so a clip is its whole PCM in memory: 16-bit
// integer or 32-bit float samples, interleaved, at the clip's own rate. Once a
// clip is banked its data never moves or changes, which is what lets the mixer
// read it on the audio thread without a lock (see audio_system.h).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/reflect/asset_ref.h"

namespace platform {

enum class SampleFormat : uint8_t { Int16, Float32 };

struct ClipData {
    std::string name;                       // asset or file name, for messages
    SampleFormat format = SampleFormat::Int16;
    int channels = 1;                       // interleaved; beyond two, only the first two are heard
    int sampleRate = 22050;                 // frames per second
    size_t frames = 0;                      // samples per channel
    std::vector<int16_t> pcm16;             // frames * channels samples when format is Int16
    std::vector<float> pcmFloat;            // frames * channels samples when format is Float32

    /// Length in seconds at pitch 1.
    double Seconds() const { return sampleRate > 0 ? double(frames) / sampleRate : 0.0; }
    /// One sample as -1..1; `frame` < frames and `channel` < channels.
    float Sample(size_t frame, int channel) const {
        const size_t i = frame * size_t(channels) + size_t(channel);
        return format == SampleFormat::Int16 ? pcm16[i] * (1.0f / 32768.0f) : pcmFloat[i];
    }
    /// Sizes agree with frames and channels, and rate and channel count are usable.
    bool Valid() const;
};

/// Where the audio system looks clips up. The data a lookup returns must stay
/// where it is, unchanged, for as long as a voice may play it.
class ClipSource {
public:
    virtual ~ClipSource() = default;
    /// The clip, or nullptr for none or an id with nothing loaded under it.
    virtual const ClipData* Get(SoundClip id) const = 0;
};

/// Clips by handle. Ids are the asset registry's once it hands them out; Add()
/// numbers clips itself for tools, tests and runs without a registry.
class ClipBank : public ClipSource {
public:
    ClipBank() = default;
    ClipBank(const ClipBank&) = delete;
    ClipBank& operator=(const ClipBank&) = delete;

    /// The process-wide bank that sources resolve their clips in unless told otherwise.
    static ClipBank& Shared();

    /// Banks `clip` under a new id (one past the highest in use). An invalid clip is refused
    /// with one log line and an empty handle.
    SoundClip Add(ClipData clip);
    /// Banks `clip` under `id`, replacing what was there. The replaced data stays alive until
    /// Clear(), because a voice may still be playing it. False (one log line) if refused.
    bool Put(SoundClip id, ClipData clip);
    /// Loads a WAV file and banks it under a new id, named after the file's stem
    /// ("assets/sounds/click.wav" is "click"). Empty handle (one log line) if it fails.
    SoundClip Load(const std::string& path);

    const ClipData* Get(SoundClip id) const override {
        return id.id < clips_.size() ? clips_[id.id].get() : nullptr;
    }
    /// The clip banked most recently under this name; empty if none.
    SoundClip Find(std::string_view name) const;
    size_t Count() const { return count_; }
    /// Frees every clip. Only while no mixer can be reading them (audio device closed).
    void Clear();

private:
    std::vector<std::unique_ptr<ClipData>> clips_; // index = id; [0] stays empty
    std::vector<std::unique_ptr<ClipData>> retired_;
    std::unordered_map<std::string, uint32_t> byName_;
    size_t count_ = 0;
};

} // namespace platform
