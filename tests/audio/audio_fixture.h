#pragma once
// A world with an AudioSystem over a private clip bank, a clock stepped in
// 1/64 s frames (exact in binary, so clip ends land on known frames) and clips
// made in code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/world.h"
#include "support/log_capture.h"

namespace audio_test {

constexpr float kDt = 1.0f / 64.0f;

/// `seconds` of a constant value (or `right` on the second channel when stereo) at `rate`.
inline platform::ClipData ConstantClip(float value, double seconds, int rate = 8000, int channels = 1,
                                       platform::SampleFormat format = platform::SampleFormat::Float32,
                                       float right = 0.0f) {
    platform::ClipData c;
    c.name = "constant";
    c.format = format;
    c.channels = channels;
    c.sampleRate = rate;
    c.frames = size_t(seconds * rate + 0.5);
    for (size_t i = 0; i < c.frames * size_t(channels); ++i) {
        const float v = (channels == 2 && i % 2) ? right : value;
        if (format == platform::SampleFormat::Int16) c.pcm16.push_back(int16_t(v * 32768.0f));
        else c.pcmFloat.push_back(v);
    }
    return c;
}

/// Sample i is i / frames: where the mixer reads shows in the value it mixes.
inline platform::ClipData RampClip(size_t frames, int rate) {
    platform::ClipData c;
    c.name = "ramp";
    c.format = platform::SampleFormat::Float32;
    c.sampleRate = rate;
    c.frames = frames;
    for (size_t i = 0; i < frames; ++i) c.pcmFloat.push_back(float(i) / float(frames));
    return c;
}

class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::AudioListener::volume = 1;
        platform::AudioListener::pause = false;
        system.Attach(world);
    }
    void TearDown() override {
        world.Clear();
        platform::AudioListener::volume = 1;
        platform::AudioListener::pause = false;
    }

    platform::SoundClip Bank(platform::ClipData c) { return bank.Add(std::move(c)); }

    /// A source that does not play on its own.
    platform::AudioSource& Source(const std::string& name = "speaker") {
        auto& s = world.CreateObject(name).AddComponent<platform::AudioSource>();
        s.playOnAwake = false;
        return s;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kDt);
    }
    // Voices started outside a frame and then run through one are 1/64 s in when
    // published, and the mixer starts them there; tests that read play positions
    // hand over with system.Publish() instead, so no time passes.

    /// Mixes `frames` frames at `rate` of what the last frame published.
    std::vector<float> Mix(int frames, int rate = 8000) {
        std::vector<float> out(size_t(frames) * 2, 99.0f);
        system.Mix(out.data(), frames, rate);
        return out;
    }

    platform::ClipBank bank;
    platform::AudioSystem system{bank};
    platform::World world;
    testing_support::LogCapture log;
};

} // namespace audio_test
