#pragma once
// The sound card: an SDL audio device at 48 kHz stereo float whose callback
// pulls the audio system's mix. Listener volume and pause live in the audio
// model, so the device only ever asks for samples.
//
// Without a sound card (no driver, SDL_AUDIODRIVER=dummy, a headless machine)
// the device falls back to SDL's silent driver, which still pulls the mix at
// the real rate, or, failing that, to a device that pulls nothing: the game
// runs the same either way.
#include <memory>
#include <string>

namespace platform {
class AudioSystem;
}

namespace frontend {

struct AudioOptions {
    int sampleRate = 48000;
    int bufferFrames = 1024; // per callback: about 21 ms at 48 kHz
};

class AudioDevice {
public:
    /// Opens the device and starts pulling `system`'s mix (which may be nullptr: silence).
    /// Never fails: see above for what stands in when there is no sound card.
    static std::unique_ptr<AudioDevice> Open(platform::AudioSystem* system, const AudioOptions& options = {});
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    /// True when nothing reaches a speaker (the silent driver or no device at all).
    bool Silent() const { return silent_; }
    /// The rate the device really runs at (the mix is resampled to it).
    int SampleRate() const { return rate_; }
    /// The driver in use ("pulseaudio", "alsa", "dummy"), or "none".
    const std::string& Driver() const { return driver_; }

private:
    AudioDevice() = default;
    static void Callback(void* self, unsigned char* stream, int bytes);

    platform::AudioSystem* system_ = nullptr;
    unsigned int device_ = 0;
    int rate_ = 0;
    bool silent_ = true;
    bool subsystem_ = false; // SDL_INIT_AUDIO taken
    bool audioInit_ = false; // the silent driver started by hand
    std::string driver_ = "none";
};

} // namespace frontend
