// The ad requester over frames of a world: loading on real time, the show rule,
// replacement, and what the front end sees.
#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/services/ad_requester.h"
#include "support/log_capture.h"

using namespace platform;

namespace {

// The two unit ids differ so that a banner given the interstitial's unit, or the reverse, would be
// noticed.
Settings AdSettings() {
    Settings s;
    s.bannerUnitId = "banner-unit";
    s.interstitialUnitId = "interstitial-unit";
    s.adLoadSeconds = 0.5f; // 32 frames of 1/64 s
    return s;
}

class Ads : public ::testing::Test {
protected:
    void SetUp() override {
        ads.Attach(world);
        ads.Initialize("app-id");
    }
    // 1/64 has an exact binary form, so 32 frames add up to exactly 0.5 s and the tests can tell
    // frame 31 from frame 32.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(1.0f / 64.0f);
    }

    Settings settings = AdSettings();
    AdRequester ads{settings};
    World world;
    testing_support::LogCapture log;
};

TEST_F(Ads, InterstitialShowsOnlyOnceLoadedAndIsSpentWhenShown) {
    ads.RequestInterstitial();
    // Drops what the request itself logged, so the line counted below can only come from the early
    // show.
    log::Clear();
    ads.ShowInterstitial();
    EXPECT_FALSE(ads.Interstitial().showing);
    ASSERT_EQ(log.Lines(), 1u);
    EXPECT_EQ(log::Captured()[0].text, "Interstitial is not ready yet");

    world.GetClock().SetTimeScale(0); // a paused level: ads still load on real time
    // 31 frames are about 0.484 s, just short of the load time; the single frame after them
    // reaches 0.5 s.
    Frames(31);
    EXPECT_FALSE(ads.Interstitial().loaded);
    Frames(1);
    EXPECT_TRUE(ads.Interstitial().loaded);
    ads.ShowInterstitial();
    EXPECT_TRUE(ads.Interstitial().showing);
    EXPECT_EQ(ads.Interstitial().unitId, "interstitial-unit");
    ads.Close();
    EXPECT_FALSE(ads.Interstitial().showing);

    // Over three load times pass without a new request, so a spent interstitial has had ample time
    // to reload if it were going to.
    Frames(100);
    log::Clear();
    ads.ShowInterstitial();
    EXPECT_FALSE(ads.Interstitial().showing) << "a shown interstitial does not load again";
    EXPECT_TRUE(log.Contains("Interstitial is not ready yet"));
}

TEST_F(Ads, NewRequestsReplaceTheCurrentAdAndLoadAfresh) {
    ads.RequestBanner();
    // Eight frames more than loading takes.
    Frames(40);
    ASSERT_TRUE(ads.Banner().loaded);
    EXPECT_EQ(ads.Banner().width, 320);
    EXPECT_EQ(ads.Banner().height, 50);
    EXPECT_EQ(ads.Banner().position, AdPosition::TopLeft);
    EXPECT_EQ(ads.Banner().unitId, "banner-unit");

    ads.RequestBanner();
    EXPECT_EQ(ads.Banner().serial, 2u);
    EXPECT_FALSE(ads.Banner().loaded) << "the replacement loads from scratch";
    EXPECT_TRUE(log.Contains("banner 1 destroyed"));
    Frames(32);
    EXPECT_TRUE(ads.Banner().loaded);

    ads.RequestInterstitial();
    Frames(40);
    ads.ShowInterstitial();
    ads.RequestInterstitial(); // the next scene asks for one while the last is still open
    EXPECT_FALSE(ads.Interstitial().showing);
    EXPECT_FALSE(ads.Interstitial().loaded);
    // Two banners have been requested by now as well, so a 2 here shows that each kind of ad
    // counts its own serials.
    EXPECT_EQ(ads.Interstitial().serial, 2u);
    Frames(32);
    ads.ShowInterstitial();
    EXPECT_TRUE(ads.Interstitial().showing);
}

TEST_F(Ads, AdsWithoutAUnitNeverLoadAndSaySoOnce) {
    // Only the requester built from here on is meant to lack the unit; the fixture's own was set
    // up earlier and makes no request in this test.
    settings.interstitialUnitId.clear();
    AdRequester bare(settings);
    bare.Attach(world);
    bare.RequestInterstitial();
    Frames(100);
    EXPECT_TRUE(bare.Interstitial().failed);
    EXPECT_FALSE(bare.Interstitial().loaded);
    EXPECT_EQ(log.Count("interstitial failed to load: no ad unit configured"), 1u);
    // This requester goes away before the fixture's world does, so it is taken off the world
    // first.
    bare.Detach(world);
}

// Skips Initialize on purpose. Two requests are made but the warning may appear only once, and
// both ads must load in the usual 32 frames.
TEST_F(Ads, RequestsBeforeInitializeStillLoad) {
    AdRequester fresh(settings);
    fresh.Attach(world);
    fresh.RequestBanner();
    fresh.RequestInterstitial();
    EXPECT_EQ(log.Count("before Initialize"), 1u);
    Frames(32);
    EXPECT_TRUE(fresh.Banner().loaded);
    EXPECT_TRUE(fresh.Interstitial().loaded);
    fresh.Detach(world);
}

} // namespace
