/*
 * Opens an SDL audio output and feeds it from the audio system through a callback that SDL runs on
 * its own thread. Open tries the real driver, then the silent one, and if both fail returns an
 * object with no device. The flags it sets on the way record which SDL parts were started, and the
 * destructor undoes those.
 */
#include "frontend/audio_device.h"

#include <SDL.h>

#include <cstring>

#include "platform/audio/audio_system.h"
#include "platform/core/log.h"

namespace frontend {

void AudioDevice::Callback(void* self, unsigned char* stream, int bytes) {
    auto* d = static_cast<AudioDevice*>(self);
    // A frame is two floats, 8 bytes, so 8192 bytes ask for 1024 frames.
    const int frames = bytes / int(sizeof(float) * 2);
    if (!d->system_ || frames <= 0) {
        // SDL does not promise a cleared buffer, so silence has to be written.
        std::memset(stream, 0, size_t(bytes));
        return;
    }
    d->system_->Mix(reinterpret_cast<float*>(stream), frames, d->rate_);
}

std::unique_ptr<AudioDevice> AudioDevice::Open(platform::AudioSystem* system, const AudioOptions& options) {
    auto d = std::unique_ptr<AudioDevice>(new AudioDevice());
    // Only the pointer is kept, so the audio system must outlive the device.
    d->system_ = system;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        d->subsystem_ = true;
    } else {
        // No sound driver: the silent one still runs the callback at the real pace.
        LOG_INFO("audio: no sound driver (%s); using the silent one", SDL_GetError());
        if (SDL_AudioInit("dummy") != 0) {
            LOG_WARN("audio: no audio device at all (%s); sound is skipped", SDL_GetError());
            return d;
        }
        d->audioInit_ = true;
    }

    SDL_AudioSpec want{}, have{};
    want.freq = options.sampleRate > 0 ? options.sampleRate : 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(options.bufferFrames > 0 ? options.bufferFrames : 1024);
    want.callback = [](void* self, Uint8* stream, int bytes) { Callback(self, stream, bytes); };
    want.userdata = d.get();
    d->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (d->device_ == 0 && !d->audioInit_) {
        LOG_INFO("audio: the sound device cannot be opened (%s); using the silent one", SDL_GetError());
        if (d->subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // Cleared so the destructor does not quit the subsystem a second time.
        d->subsystem_ = false;
        if (SDL_AudioInit("dummy") == 0) {
            d->audioInit_ = true;
            d->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        }
    }
    if (d->device_ == 0) {
        LOG_WARN("audio: cannot open a device (%s); sound is skipped", SDL_GetError());
        return d;
    }
    // The granted frequency may differ from the requested one. The device opens paused, which lets
    // the rate be stored before the first callback reads it.
    d->rate_ = have.freq;
    const char* driver = SDL_GetCurrentAudioDriver();
    d->driver_ = driver ? driver : "unknown";
    d->silent_ = d->driver_ == "dummy" || d->driver_ == "disk";
    SDL_PauseAudioDevice(d->device_, 0);
    LOG_INFO("audio: %s device at %d Hz, %d frames a buffer%s", d->driver_.c_str(), have.freq, int(have.samples),
             d->silent_ ? " (silent)" : "");
    return d;
}

AudioDevice::~AudioDevice() {
    // Closed first: this stops the callback, which uses this object, before SDL's audio is shut
    // down.
    if (device_) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (audioInit_) SDL_AudioQuit();
}

} // namespace frontend
