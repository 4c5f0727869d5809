// The effects showcase as shipped: its sets play one at a time from clicks on its 3D buttons,
// presses during a set are dropped, the overlay picture sits where its offsets say, and the
// scene is entered by name although it is outside the build order.
#include <gtest/gtest.h>

#include "effects/MagicBall.h"
#include "effects/PlayEffects.h"
#include "effects/ShowcaseButton.h"
#include "effects/TextureOverlay.h"
#include "effects_fixture.h"
#include "platform/anim/animation.h"
#include "platform/render/light.h"
#include "platform/render/particle_system.h"
#include "platform/scenes/scene_manager.h"
#include "platform/ui/gui.h"
#include "platform/ui/ui_system.h"
#include "support/allocation_counter.h"
#include "support/log_capture.h"

using namespace platform;
using effects_test::GameRun;

namespace {

struct Showcase : GameRun {
    Animation* anim = nullptr;
    Showcase() {
        EXPECT_TRUE(engine.Scenes().LoadStandaloneSceneNow("effects_showcase"));
        Frames(1);
        GameObject* o = world.Find("Showcase");
        anim = o ? o->GetComponent<Animation>() : nullptr;
    }
    ParticleSystem& Part(const char* name) { return *world.Find(std::string("Showcase/") + name)->GetComponent<ParticleSystem>(); }
    Light& LightOf(const char* name) { return *world.Find(std::string("Showcase/") + name)->GetComponent<Light>(); }
    game::ShowcaseButton& Button(const char* name) {
        return *world.Find(std::string("Buttons/") + name)->GetComponent<game::ShowcaseButton>();
    }
    void WaitForQuiet() {
        for (int i = 0; i < 600 && anim->IsPlaying(); ++i) Frames(1);
    }
};

} // namespace

// The magic set plays at start: clip, light, swirl and the ball's flight. A click on the fire
// button meanwhile is dropped (its flag cleared) and not played once the magic ends.
TEST(PlayEffects, MagicPlaysAtStartAndAFirePressDuringItIsNotRemembered) {
    testing_support::LogCapture log;
    Showcase s;
    ASSERT_NE(s.anim, nullptr);
    EXPECT_TRUE(s.anim->IsPlaying("Magic"));
    EXPECT_TRUE(s.LightOf("MagicLight").Enabled());
    EXPECT_TRUE(s.Part("MagicSwirl").IsPlaying());
    EXPECT_TRUE(s.world.Find("Showcase/MagicBall")->GetComponent<game::MagicBall>()->Animating());
    EXPECT_FALSE(s.Button("MagicButton").pressed);

    s.Tap("Buttons/FireButton");
    EXPECT_FALSE(s.Button("FireButton").pressed) << "the press was seen and cleared";
    EXPECT_TRUE(s.anim->IsPlaying("Magic"));
    EXPECT_FALSE(s.Part("FireCore").IsPlaying());
    s.WaitForQuiet();
    s.Frames(5);
    EXPECT_FALSE(s.anim->IsPlaying()) << "the dropped press plays nothing later";
    EXPECT_FALSE(s.Part("FireCore").IsPlaying());
    EXPECT_FALSE(s.LightOf("MagicLight").Enabled()) << "the light's 4 s run is over";
    EXPECT_FALSE(log.Contains("PlayEffects")) << "the shipped showcase is set up completely";
}

// Each button plays its own set when nothing plays: fire (clip, parts 0 and 1), ray (clip,
// parts 2 to 4 and the ray light), magic again (clip and ball).
TEST(PlayEffects, EachButtonPlaysItsSetWhenTheStageIsQuiet) {
    Showcase s;
    s.WaitForQuiet();
    s.Tap("Buttons/FireButton");
    EXPECT_TRUE(s.anim->IsPlaying("Fire"));
    EXPECT_TRUE(s.Part("FireCore").IsPlaying());
    EXPECT_TRUE(s.Part("FireSparks").IsPlaying());
    EXPECT_FALSE(s.Part("RayBeam").IsPlaying());
    s.WaitForQuiet();

    s.Tap("Buttons/RayButton");
    EXPECT_TRUE(s.anim->IsPlaying("Ray"));
    for (const char* part : {"RayBeam", "RayGlow", "RaySparks"}) EXPECT_TRUE(s.Part(part).IsPlaying()) << part;
    EXPECT_TRUE(s.LightOf("RayLight").Enabled());
    EXPECT_FALSE(s.Button("RayButton").pressed);
    s.WaitForQuiet();

    s.Tap("Buttons/MagicButton");
    EXPECT_TRUE(s.anim->IsPlaying("Magic"));
    EXPECT_TRUE(s.world.Find("Showcase/MagicBall")->GetComponent<game::MagicBall>()->Animating());
}

// Without a pointer: Return presses the default button (FIRE) through the keyboard focus,
// and Escape the MENU button.
TEST(PlayEffects, ReturnPressesFireAndEscapeLeavesForTheMenu) {
    Showcase s;
    s.WaitForQuiet();
    s.PressKey(Key::Return);
    s.Frames(1);
    EXPECT_TRUE(s.anim->IsPlaying("Fire"));
    s.PressKey(Key::Escape);
    for (int i = 0; i < 600 && s.engine.Scenes().CurrentName() != "mainmenu"; ++i) s.Frames(1);
    EXPECT_EQ(s.engine.Scenes().CurrentName(), "mainmenu");
}

TEST(TextureOverlay, CornerFollowsTheChosenEdge) {
    struct Case {
        Vec2 offset;
        bool fromLeft;
        Vec2 corner;
    };
    for (Case c : {Case{{10, 50}, false, {1270, 670}}, Case{{10, 50}, true, {10, 670}}, Case{{0, 0}, false, {1280, 720}}}) {
        game::TextureOverlay o;
        o.Offset = c.offset;
        o.fromLeft = c.fromLeft;
        EXPECT_EQ(o.Corner(1280, 720), c.corner) << c.offset.x << "," << c.offset.y << (c.fromLeft ? " left" : " right");
    }
}

// In the running showcase the badge is drawn at its file's own size (128 x 48), 148 px from the
// right edge and 68 px above the bottom.
TEST(TextureOverlay, DrawsTheShowcaseBadgeAtItsOwnSize) {
    Showcase s;
    const UiSystem* ui = UiSystem::Of(s.world);
    ASSERT_NE(ui, nullptr);
    const auto* overlay = s.world.Find("Badge")->GetComponent<game::TextureOverlay>();
    bool found = false;
    for (const GuiCommand& c : ui->Gui().Commands())
        if (c.kind == GuiCommandKind::Texture && c.texture == overlay->tex) {
            found = true;
            EXPECT_FLOAT_EQ(c.rect.x, 1280 - 148);
            EXPECT_FLOAT_EQ(c.rect.y, 720 - 68);
            EXPECT_FLOAT_EQ(c.rect.w, 128);
            EXPECT_FLOAT_EQ(c.rect.h, 48);
        }
    EXPECT_TRUE(found);
}

// Scenes outside the build order are entered by their file's name; a name that could reach
// another file is refused and the running scene stays.
TEST(StandaloneScenes, EnteredByNameAndPathLikeNamesRefused) {
    testing_support::LogCapture log;
    GameRun run;
    SceneManager& scenes = run.engine.Scenes();
    ASSERT_TRUE(scenes.LoadStandaloneSceneNow("effects_showcase"));
    EXPECT_EQ(scenes.CurrentIndex(), -1);
    EXPECT_EQ(scenes.CurrentName(), "effects_showcase");
    for (const char* bad : {"", "../manifest", "scenes/mainmenu", "effects_showcase.json", "no_such_scene"}) {
        EXPECT_FALSE(scenes.LoadStandaloneSceneNow(bad)) << bad;
        EXPECT_EQ(scenes.CurrentName(), "effects_showcase") << bad;
    }
}

// Once the showcase runs, its frames allocate nothing: fire, flicker, bob, vane, wheel, the
// click handler on a pointer press over empty floor, and a set playing.
TEST(ShowcaseFrames, SteadyFramesAllocateNothing) {
    testing_support::LogCapture log;
    Showcase s;
    s.Frames(120);
    s.ClickAt({640, 80}); // the first press warms the focus layer's scratch lists
    s.world.Input().SetPointerPosition({640, 80});
    testing_support::StartCountingNews();
    s.Frames(30);
    s.ClickAt({640, 80});
    const long news = testing_support::StopCountingNews();
    EXPECT_EQ(news, 0);
}
