// The mixer as the audio device sees it: sums, gains, clamping, resampling, the
// listener's pause, and the hand-over from the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "audio_fixture.h"

using namespace platform;
using audio_test::AudioFixture;
using audio_test::ConstantClip;
using audio_test::RampClip;

namespace {

using Mixer = AudioFixture;

// Every case is expected to give the sum of its clips times source volume, one-shot scale and
// listener volume, with the clamp applied last. For "source volume" that is (0.5 + 0.25) * 0.5 =
// 0.375; for "clamped high" 0.75 + 0.5 = 1.25 is held to 1.
TEST_F(Mixer, SumsVoicesScalesByGainsAndClamps) {
    struct Case {
        const char* what;
        std::vector<float> values; // one constant one-shot each
        float volume, scale, listener;
        bool mute;
        float expect;
    } cases[] = {
        {"sum", {0.25f, 0.5f}, 1, 1, 1, false, 0.75f},
        {"clamped high", {0.75f, 0.5f}, 1, 1, 1, false, 1.0f},
        {"clamped low", {-0.75f, -0.5f}, 1, 1, 1, false, -1.0f},
        {"source volume", {0.5f, 0.25f}, 0.5f, 1, 1, false, 0.375f},
        {"one-shot scale", {0.5f}, 1, 0.5f, 1, false, 0.25f},
        {"listener volume", {0.5f, 0.5f}, 1, 1, 0.25f, false, 0.25f},
        {"mute", {0.5f}, 1, 1, 1, true, 0.0f},
        {"volume held to 1", {0.5f}, 3, 1, 1, false, 0.5f},
    };
    for (const Case& c : cases) {
        AudioSource& s = Source(c.what);
        s.volume = c.volume;
        s.mute = c.mute;
        // The listener's volume is global, not per source, so each case has to set it again or it
        // would inherit the last one.
        AudioListener::volume = c.listener;
        for (float v : c.values) s.PlayOneShot(Bank(ConstantClip(v, 1.0)), c.scale);
        Frames(1);
        const std::vector<float> out = Mix(64);
        for (size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], c.expect, 1e-6f) << c.what << " at " << i;
        // The clips last a full second and Mix takes only 64 frames, so a source left active would
        // still sound in the next case and add to its sum.
        s.Object().SetActive(false);
    }
}

// Quarters and halves have exact 16-bit values (0.25 is 8192 / 32768), which lets one set of
// expected numbers serve both formats.
TEST_F(Mixer, MonoFeedsBothChannelsStereoKeepsThemApartInEitherFormat) {
    for (SampleFormat format : {SampleFormat::Int16, SampleFormat::Float32}) {
        AudioSource& mono = Source("mono");
        mono.PlayOneShot(Bank(ConstantClip(0.25f, 1.0, 8000, 1, format)));
        Frames(1);
        std::vector<float> out = Mix(16);
        EXPECT_FLOAT_EQ(out[0], 0.25f);
        EXPECT_FLOAT_EQ(out[1], 0.25f);
        mono.Stop();

        AudioSource& stereo = Source("stereo");
        stereo.PlayOneShot(Bank(ConstantClip(0.5f, 1.0, 8000, 2, format, -0.25f)));
        Frames(1);
        out = Mix(16);
        // Output is interleaved, left then right, so 30 and 31 are the two channels of frame 15,
        // the last of the sixteen.
        EXPECT_FLOAT_EQ(out[30], 0.5f) << "left";
        EXPECT_FLOAT_EQ(out[31], -0.25f) << "right";
        stereo.Stop();
    }
}

TEST_F(Mixer, ResamplesToTheDeviceRateAndFollowsPitch) {
    struct Case {
        int deviceRate;
        float pitch;
        // Clip rate times pitch over device rate: 8000 * 0.5 / 32000 = 0.125.
        double step; // clip frames per device frame
    } cases[] = {{8000, 1, 1.0}, {16000, 1, 0.5}, {8000, 2, 2.0}, {32000, 0.5f, 0.125}};
    for (const Case& c : cases) {
        AudioSource& s = Source();
        s.pitch = c.pitch;
        // Ramp frame n holds n / 1000, so an output value tells which clip position was read. At
        // 16000 Hz output frame 11 falls at position 5.5 and must give 0.0055, a value between two
        // stored frames. The largest step, 2, reaches only position 198 of 1000, so the end of the
        // clip plays no part.
        s.PlayOneShot(Bank(RampClip(1000, 8000)));
        system.Publish();
        const std::vector<float> out = Mix(100, c.deviceRate);
        for (int i = 0; i < 100; i += 11)
            EXPECT_NEAR(out[size_t(2 * i)], float(i * c.step / 1000.0), 1e-5f)
                << "device " << c.deviceRate << " Hz, pitch " << c.pitch << ", frame " << i;
        s.Stop();
    }
}

TEST_F(Mixer, ClipEndsInTheMixerUnlessItLoops) {
    for (const bool loop : {false, true}) {
        AudioSource& s = Source();
        // Exactly 100 clip frames, played one for one: frame 99 is the last with sound and frame
        // 100 the first past the end. The 250 frames mixed take a looping clip over its seam
        // twice, within a single Mix call.
        s.clip = Bank(ConstantClip(0.5f, 100.0 / 8000));
        s.loop = loop;
        s.Play();
        system.Publish();
        const std::vector<float> out = Mix(250);
        EXPECT_FLOAT_EQ(out[2 * 99], 0.5f);
        EXPECT_FLOAT_EQ(out[2 * 100], loop ? 0.5f : 0.0f) << (loop ? "looping" : "once");
        EXPECT_FLOAT_EQ(out[2 * 249], loop ? 0.5f : 0.0f) << (loop ? "looping" : "once");
        s.Stop();
    }
}

TEST_F(Mixer, ListenerPauseSilencesAndHoldsThePlayPosition) {
    AudioSource& s = Source();
    s.PlayOneShot(Bank(RampClip(8000, 8000)));
    system.Publish();
    std::vector<float> out = Mix(100);
    // Neighbouring ramp frames differ by 1 / 8000 = 0.000125, far above the tolerance, so being
    // off by a single frame fails.
    EXPECT_NEAR(out[2 * 99], 99 / 8000.0f, 1e-6f);
    AudioListener::pause = true;
    system.Publish();
    // Had the position kept moving through these five silent buffers, the ramp would resume at
    // frame 600 instead of 100.
    for (int k = 0; k < 5; ++k) {
        out = Mix(100);
        for (float v : out) ASSERT_EQ(v, 0.0f);
    }
    AudioListener::pause = false;
    system.Publish();
    out = Mix(100);
    EXPECT_NEAR(out[0], 100 / 8000.0f, 1e-6f) << "picks up where it was held";
}

TEST_F(Mixer, StoppedVoicesLeaveTheNextPublishedMix) {
    AudioSource& s = Source();
    s.clip = Bank(ConstantClip(0.5f, 1.0));
    s.Play();
    Frames(1);
    EXPECT_FLOAT_EQ(Mix(8)[0], 0.5f);
    s.Stop();
    // Stop alone changes nothing the mixer sees; the voice sounds on until the next frame has run.
    EXPECT_FLOAT_EQ(Mix(8)[0], 0.5f) << "the mixer hears of it at the end of the frame";
    Frames(1);
    EXPECT_FLOAT_EQ(Mix(8)[0], 0.0f);
    s.Play();
    Frames(1);
    const std::vector<float> out = Mix(8);
    EXPECT_FLOAT_EQ(out[0], 0.5f) << "a new voice in the same slot starts afresh";
}

TEST_F(Mixer, BadDeviceArgumentsAreHarmless) {
    // The mixer clamps to the range -1 to 1, so a 3 can only be memory it has not written. That
    // tells "left alone" from "filled with silence".
    std::vector<float> out(4, 3.0f);
    system.Mix(nullptr, 10, 48000);
    system.Mix(out.data(), 0, 48000);
    EXPECT_EQ(out[0], 3.0f);
    system.Mix(out.data(), 2, 0);
    EXPECT_EQ(out[0], 0.0f) << "no rate: silence";
}

// Mixing on its own thread while the main thread starts and stops voices every
// frame: run under a thread sanitizer build this checks the hand-over itself.
TEST_F(Mixer, MixesOnAnotherThreadWhileVoicesChange) {
    // The clips differ in length, rate, channels and sample format, and neither default plays at
    // the 48000 Hz device rate by intent of the mix below; the tone has opposite signs left and
    // right, pushing towards both limits.
    const SoundClip tick = Bank(ConstantClip(0.2f, 0.05));
    const SoundClip tone = Bank(ConstantClip(0.3f, 0.5, 22050, 2, SampleFormat::Int16, -0.3f));
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 8; ++i) sources.push_back(&Source("s" + std::to_string(i)));
    std::atomic<bool> done{false};
    // Range failures are only noted on the device thread and checked by the main thread after the
    // join.
    std::atomic<bool> inRange{true};
    std::atomic<int> callbacks{0};
    std::thread device([&] {
        std::vector<float> out(2 * 256);
        while (!done) {
            system.Mix(out.data(), 256, 48000);
            // Written as a negated range test so that NaN, which fails both comparisons, counts as
            // out of range too.
            for (float v : out)
                if (!(v >= -1.0f && v <= 1.0f)) inRange = false;
            ++callbacks;
        }
    });
    // Sources take turns starting a sound, every fifth frame stops the source three places ahead,
    // and the listener's pause flips every 50 frames (on for 50 to 99, off for 100 to 149).
    for (int f = 0; f < 400; ++f) {
        AudioSource& s = *sources[size_t(f % 8)];
        s.PlayOneShot(f % 3 ? tick : tone);
        if (f % 5 == 0) sources[size_t((f + 3) % 8)]->Stop();
        AudioListener::pause = (f / 50) % 2 == 1;
        Frames(1);
    }
    while (callbacks < 10) std::this_thread::yield();
    // Set only after ten callbacks, so the device thread has really mixed even if the main loop
    // finished before it got going.
    done = true;
    // The thread uses this function's locals by reference, so it must have ended before they go
    // out of scope.
    device.join();
    EXPECT_TRUE(inRange);
}

} // namespace
