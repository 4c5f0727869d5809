// The player in the real window on a private virtual display: W held through
// the display server runs the player down the street (seen on screenshots),
// and a click on PICK, then on FIRE, leaves a projectile in the scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/scenes/scene_manager.h"
#include "support/log_capture.h"
#include "support/window_test.h"

namespace {

using platform::Vec2;
using platform::Vec3;

class PlayerE2E : public testing_support::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Level 2 opens straight on its briefing (level 1 has story panels first); its skip and
        // play buttons hand over to play, which shows the player.
        OpenLevelInPlay("level2");
        if (HasFatalFailure()) return;
    }
    // How far a small patch around a point differs between two pictures (0..255 a channel).
    static int PatchChange(const frontend::Image& a, const frontend::Image& b, Vec2 at) {
        int most = 0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const int x = int(at.x) + dx, y = a.height - 1 - (int(at.y) + dy);
                if (x < 0 || y < 0 || x >= a.width || y >= a.height) continue;
                uint8_t p[4] = {}, q[4] = {};
                a.Pixel(x, y, p);
                b.Pixel(x, y, q);
                most = std::max(most, std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]));
            }
        return most;
    }

    testing_support::LogCapture log_;
};

TEST_F(PlayerE2E, HoldingWRunsThePlayerAwayAndTheCameraFollows) {
    platform::GameObject* player = world_->Find("Pakistan");
    ASSERT_TRUE(player);
    // The camera held still for the first second, so the player's own pixels show the run.
    platform::Component* orbit = world_->Find("Main Camera")->GetComponent(*platform::FindComponentType("CameraOrbit"));
    ASSERT_TRUE(orbit);
    orbit->SetEnabled(false);
    const Vec3 from = player->GetTransform().Position() + Vec3{0, 1.0f, 0}; // the hips: solid body (at knee height a drawn body has a gap between its legs)
    const frontend::Image before = Shot("player_before_walk.png");
    Hold(platform::Key::W, true);
    Frames(60);
    Hold(platform::Key::W, false);
    Frames(2);
    const Vec3 to = player->GetTransform().Position() + Vec3{0, 1.0f, 0};
    EXPECT_GT(to.z - from.z, 3.0f) << "W held for a second runs the player forward";
    const frontend::Image after = Shot("player_after_walk.png");
    EXPECT_GT(PatchChange(before, after, OnScreen(from)), 60) << "the player left its old place on screen";
    EXPECT_GT(PatchChange(before, after, OnScreen(to)), 60) << "the player is drawn at its new place";

    // With the camera following again it comes up behind the player.
    orbit->SetEnabled(true);
    Frames(120);
    const Vec2 seen = OnScreen(player->GetTransform().Position());
    EXPECT_GT(seen.x, 400);
    EXPECT_LT(seen.x, 880);
    EXPECT_GT(seen.y, 60);
    EXPECT_LT(seen.y, 500);
}

TEST_F(PlayerE2E, PickThenFireLeavesAProjectileInTheScene) {
    Click("Canvas/FightControls/PickButton");
    Frames(3);
    ASSERT_TRUE(world_->Find("Canvas/ShootButton")) << "the shooting controls come up with the rifle";
    Frames(100); // the draw: 1.5 s until the rifle is ready
    Click("Canvas/ShootButton");
    bool seen = false;
    for (int i = 0; i < 10 && !seen; ++i) {
        Frames(1);
        seen = world_->Find("PlayerBullet(Clone)") != nullptr;
    }
    EXPECT_TRUE(seen) << "FIRE leaves a projectile copy";
    Shot("player_fire.png");
}

TEST_F(PlayerE2E, DragsOrbitTheCameraAndTheWheelZooms) {
    if (!ThroughServer()) GTEST_SKIP() << "xdotool is not installed: no drag through the display server";
    platform::Component* orbit = world_->Find("Main Camera")->GetComponent(*platform::FindComponentType("CameraOrbit"));
    ASSERT_TRUE(orbit);
    const platform::FieldInfo* yaw = platform::FindField(orbit->Type(), "x");
    const platform::FieldInfo* radius = platform::FindField(orbit->Type(), "distance");
    const float yaw0 = yaw->Ref<float>(*orbit), radius0 = radius->Ref<float>(*orbit);
    // A drag over the far end of the street, away from every control (and from the level's
    // in-world dialog buttons, which a press in the scene would work).
    std::string cmd = "xdotool mousemove --window " + std::to_string(window_->NativeId()) + " 500 150";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    Frames(2); // the move to the start is not part of the drag
    ASSERT_EQ(std::system("xdotool mousedown 1"), 0);
    Frames(2);
    for (int step = 1; step <= 6; ++step) {
        cmd = "xdotool mousemove --window " + std::to_string(window_->NativeId()) + " " + std::to_string(500 + step * 20) + " 150";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        Frames(2);
    }
    ASSERT_EQ(std::system("xdotool mouseup 1"), 0);
    Frames(2);
    EXPECT_GT(yaw->Ref<float>(*orbit) - yaw0, 5.0f) << "a drag to the right turns the orbit";
    // Two notches of the wheel towards the player.
    ASSERT_EQ(std::system("xdotool click --repeat 2 4"), 0);
    Frames(3);
    EXPECT_LT(radius->Ref<float>(*orbit), radius0 - 0.5f) << "the wheel zooms in";
}

} // namespace
