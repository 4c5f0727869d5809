/*
 * Opens the device under SDL's dummy driver, first with an audio system and then with a null one,
 * expecting the same silent 48000 Hz result.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "frontend/audio_device.h"
#include "platform/audio/audio_system.h"
#include "support/log_capture.h"

namespace frontend {
namespace {

TEST(AudioDevice, SilentDriverStandsInForTheSoundCard) {
    testing_support::LogCapture log;
    // Set before Open so the driver choice is in place; the 1 overwrites an existing value.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::AudioSystem system;
    for (platform::AudioSystem* s : {&system, static_cast<platform::AudioSystem*>(nullptr)}) {
        auto device = AudioDevice::Open(s);
        ASSERT_TRUE(device);
        EXPECT_TRUE(device->Silent());
        EXPECT_EQ(device->SampleRate(), 48000);
        EXPECT_EQ(device->Driver(), "dummy");
    }
    EXPECT_TRUE(log.Contains("audio: dummy device at 48000 Hz"));
}

} // namespace
} // namespace frontend
