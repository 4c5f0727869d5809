// Sounds reached through the content's asset registry, as scenes name them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/audio/sound_assets.h"
#include "platform/data/asset_registry.h"
#include "support/log_capture.h"

using namespace platform;

namespace {

TEST(SoundAssets, RegistryIdsResolveToLoadedClipsAndBadFilesAreReportedOnce) {
    testing_support::LogCapture log;
    const auto broken = std::filesystem::temp_directory_path() / "velmora-broken-sound.wav";
    {
        // The RIFF and WAVE marks are in place, but the four bytes after them are too few for a
        // chunk header, so the file opens and then fails in parsing.
        FILE* f = std::fopen(broken.c_str(), "wb");
        std::fputs("RIFF....WAVEjunk", f);
        std::fclose(f);
    }
    AssetRegistry registry;
    registry.Add(AssetKind::Sound, "gunshot", std::string(VELMORA_SOUNDS_DIR) + "/gunshot.wav");
    registry.Add(AssetKind::Sound, "broken", broken.string());
    RegistryClips clips(registry);

    const SoundClip gunshot = registry.Find<AssetKind::Sound>("gunshot");
    const ClipData* clip = clips.Get(gunshot);
    ASSERT_NE(clip, nullptr);
    EXPECT_NEAR(clip->Seconds(), 0.7, 0.01);
    // Comparing pointers, not contents, shows that the second Get returns the stored clip and does
    // not load another.
    EXPECT_EQ(clips.Get(gunshot), clip) << "loaded once, kept in place";

    const SoundClip bad = registry.Find<AssetKind::Sound>("broken");
    // The failure has to be remembered: two requests for the same bad file may leave only one line
    // in the log.
    EXPECT_EQ(clips.Get(bad), nullptr);
    EXPECT_EQ(clips.Get(bad), nullptr);
    EXPECT_EQ(log.Lines(), 1u);
    EXPECT_TRUE(log.Contains("velmora-broken-sound.wav"));
    // A default SoundClip names no sound, and gives null like a failed load.
    EXPECT_EQ(clips.Get(SoundClip{}), nullptr);
    std::filesystem::remove(broken);
}

} // namespace
