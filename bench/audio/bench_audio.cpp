// Mixer and frame costs. Mixing is measured as one device callback of 10 ms at
// 48 kHz (480 frames) with 32 voices, against summing 32 ready-made streams of
// the same length: the least work any mixer must do. The per-frame cost of the
// voices is measured against the same world's frame without the audio system.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace {

using namespace platform;

constexpr int kVoices = 32;
constexpr int kFrames = 480; // 10 ms at 48 kHz
constexpr int kRate = 48000;

ClipData Tone(int rate, int channels, SampleFormat format, double seconds) {
    ClipData c;
    c.name = "tone";
    c.format = format;
    c.channels = channels;
    c.sampleRate = rate;
    c.frames = size_t(seconds * rate);
    for (size_t i = 0; i < c.frames * size_t(channels); ++i) {
        const float v = 0.02f * std::sin(float(i) * 0.05f);
        if (format == SampleFormat::Int16) c.pcm16.push_back(int16_t(v * 32767));
        else c.pcmFloat.push_back(v);
    }
    return c;
}

// A world with 32 looping sources, published and ready to mix.
struct Scene {
    ClipBank bank;
    AudioSystem system{bank};
    World world;
    std::vector<AudioSource*> sources;

    Scene(const ClipData& clip, bool attach, float pitchSpread) {
        log::GetSettings().echo = false;
        if (attach) system.Attach(world);
        const SoundClip id = bank.Add(clip);
        for (int i = 0; i < kVoices; ++i) {
            AudioSource& s = world.CreateObject("s").AddComponent<AudioSource>();
            s.clip = id;
            s.loop = true;
            s.pitch = 1.0f + pitchSpread * float(i) / kVoices;
            if (attach) s.Play();
            sources.push_back(&s);
        }
        world.Frame(1 / 60.f);
    }
    ~Scene() { world.Clear(); }
};

void BM_Baseline_Sum32Streams(benchmark::State& state) {
    std::vector<std::vector<float>> streams(kVoices, std::vector<float>(2 * kFrames));
    for (auto& s : streams)
        for (size_t i = 0; i < s.size(); ++i) s[i] = 0.02f * std::sin(float(i) * 0.05f);
    std::vector<float> out(2 * kFrames);
    for (auto _ : state) {
        std::fill(out.begin(), out.end(), 0.0f);
        for (const auto& s : streams)
            for (size_t i = 0; i < out.size(); ++i) out[i] += s[i] * 0.8f;
        for (float& v : out) v = std::clamp(v, -1.0f, 1.0f);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Baseline_Sum32Streams);

void MixScene(benchmark::State& state, const ClipData& clip, float pitchSpread) {
    Scene scene(clip, true, pitchSpread);
    std::vector<float> out(2 * kFrames);
    for (auto _ : state) {
        scene.system.Mix(out.data(), kFrames, kRate);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

// The shipped sounds' format: mono 16-bit at 22050 Hz, resampled to the device.
void BM_Mix32Voices_Int16Mono22k(benchmark::State& state) {
    MixScene(state, Tone(22050, 1, SampleFormat::Int16, 2.0), 0.0f);
}
BENCHMARK(BM_Mix32Voices_Int16Mono22k);

void BM_Mix32Voices_FloatStereo48k(benchmark::State& state) {
    MixScene(state, Tone(48000, 2, SampleFormat::Float32, 2.0), 0.0f);
}
BENCHMARK(BM_Mix32Voices_FloatStereo48k);

void BM_Mix32Voices_PitchedInt16Mono(benchmark::State& state) {
    MixScene(state, Tone(22050, 1, SampleFormat::Int16, 2.0), 1.0f);
}
BENCHMARK(BM_Mix32Voices_PitchedInt16Mono);

// The same world's frame with its 32 sources idle and no audio system.
void BM_Baseline_FrameWithoutAudio(benchmark::State& state) {
    Scene scene(Tone(22050, 1, SampleFormat::Int16, 2.0), false, 0.0f);
    for (auto _ : state) scene.world.Frame(1 / 60.f);
}
BENCHMARK(BM_Baseline_FrameWithoutAudio);

// Advancing 32 voices on real time and publishing them, inside the frame.
void BM_FrameWith32Voices(benchmark::State& state) {
    Scene scene(Tone(22050, 1, SampleFormat::Int16, 2.0), true, 0.0f);
    for (auto _ : state) scene.world.Frame(1 / 60.f);
}
BENCHMARK(BM_FrameWith32Voices);

// A one-shot started and stopped on a source, per iteration.
void BM_FramePlusOneShotStartStop(benchmark::State& state) {
    Scene scene(Tone(22050, 1, SampleFormat::Int16, 2.0), true, 0.0f);
    const SoundClip clip = scene.bank.Add(Tone(22050, 1, SampleFormat::Int16, 0.1));
    AudioSource& s = *scene.sources[0];
    for (auto _ : state) {
        s.PlayOneShot(clip);
        scene.world.Frame(1 / 60.f);
        s.Stop();
    }
}
BENCHMARK(BM_FramePlusOneShotStartStop);

} // namespace
