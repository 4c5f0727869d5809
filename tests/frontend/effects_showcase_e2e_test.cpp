// The effects showcase in the real window on a private virtual display: a click on its FIRE
// button through the display server plays the fire set, and the point markers appear over the
// scene only while the debug overlay is shown.
#include <gtest/gtest.h>

#include "platform/anim/animation.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/render/particle_system.h"
#include "platform/scenes/scene_manager.h"
#include "support/log_capture.h"
#include "support/window_test.h"

namespace {

using platform::Vec2;
using platform::Vec3;

class EffectsShowcaseE2E : public testing_support::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        OpenGame();
    }
    // Magenta pixels in a square of `half` pixels about a point (origin bottom-left).
    static int MagentaAround(const frontend::Image& img, Vec2 at, int half) {
        int n = 0;
        for (int dy = -half; dy <= half; ++dy)
            for (int dx = -half; dx <= half; ++dx) {
                const int x = int(at.x) + dx, y = img.height - 1 - (int(at.y) + dy);
                if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
                uint8_t p[4] = {};
                img.Pixel(x, y, p);
                if (p[0] > 170 && p[1] < 90 && p[2] > 170) ++n;
            }
        return n;
    }
};

TEST_F(EffectsShowcaseE2E, FireButtonPlaysItsSetAndMarkersShowOnlyWithTheOverlay) {
    testing_support::LogCapture log;
    ASSERT_TRUE(engine_->Scenes().LoadStandaloneSceneNow("effects_showcase"));
    platform::Animation* anim = world_->Find("Showcase")->GetComponent<platform::Animation>();
    ASSERT_NE(anim, nullptr);
    Frames(2);
    ASSERT_TRUE(anim->IsPlaying("Magic")) << "the opening magic set";
    for (int i = 0; i < 600 && anim->IsPlaying(); ++i) Frames(1);
    ASSERT_FALSE(anim->IsPlaying());

    Click("Buttons/FireButton");
    for (int i = 0; i < 60 && !anim->IsPlaying("Fire"); ++i) Frames(1);
    EXPECT_TRUE(anim->IsPlaying("Fire"));
    EXPECT_TRUE(world_->Find("Showcase/FireCore")->GetComponent<platform::ParticleSystem>()->IsPlaying());
    Frames(40);
    const frontend::Image plain = Shot("effects_showcase.png");

    const Vec2 centre = OnScreen(world_->Find("WindVane/Patrol")->GetTransform().Position());
    EXPECT_EQ(MagentaAround(plain, centre, 14), 0) << "no marker in the game's own picture";
    window_->SetOverlayVisible(true);
    Frames(2);
    const frontend::Image debug = Shot("effects_markers.png");
    EXPECT_GT(MagentaAround(debug, centre, 14), 10) << "the patrol point's magenta sphere";
    window_->SetOverlayVisible(false);
}

} // namespace
