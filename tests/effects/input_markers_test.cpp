// Clicks on 3D buttons, the pressable score counter, the cursor lock, the editor markers and
// the hit-flag reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/ClickBehaviour.h"
#include "effects/CursorLockHide.h"
#include "effects/LookPoint.h"
#include "effects/LookTarget.h"
#include "effects/MouseCursor.h"
#include "effects/MovePoint.h"
#include "effects/ShowcaseButton.h"
#include "effects/ValueToExample.h"
#include "effects/asdasdasd.h"
#include "effects_fixture.h"
#include "platform/audio/audio_source.h"
#include "platform/core/transform.h"
#include "platform/physics/box_collider.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/camera.h"
#include "platform/render/gizmos.h"
#include "platform/render/renderer.h"
#include "platform/scenes/scene_manager.h"
#include "state/GameServices.h"
#include "support/log_capture.h"

using namespace platform;
using effects_test::GameRun;

namespace {

constexpr Vec2 kCentre{640, 360};

GameObject& Target(World& w, const char* name, Vec3 at, int layer) {
    GameObject& o = w.CreateObject(name);
    o.GetTransform().SetPosition(at);
    o.SetLayer(layer);
    o.AddComponent<BoxCollider>().size = {2, 2, 2};
    o.AddComponent<game::ShowcaseButton>();
    return o;
}

} // namespace

// A click reaches a showcase button only in layer 12 and within 100 units, through the main
// camera when `cam` is empty and through `cam` when it is set.
TEST(ClickBehaviour, PressesShowcaseButtonsInReachInLayerTwelveOnly) {
    struct Case {
        float distance;
        int layer;
        bool ownCamera; // cam set to a second camera that looks the other way
        bool pressed;
    };
    for (Case c : {Case{20, 12, false, true}, Case{98, 12, false, true}, Case{120, 12, false, false},
                   Case{20, 0, false, false}, Case{20, 13, false, false}, Case{20, 12, true, true}}) {
        GameRun run;
        GameObject& main = run.world.CreateObject("Main Camera");
        main.SetTag("MainCamera");
        main.AddComponent<Camera>();
        auto& click = run.world.CreateObject("Clicks").AddComponent<game::ClickBehaviour>();
        float facing = 1;
        if (c.ownCamera) {
            GameObject& back = run.world.CreateObject("Back Camera");
            back.GetTransform().SetRotation(Quat::Euler({0, 180, 0}));
            click.cam = &back.AddComponent<Camera>();
            facing = -1;
        }
        GameObject& t = Target(run.world, "Button", {0, 0, facing * c.distance}, c.layer);
        run.Frames(2);
        run.ClickAt(kCentre);
        EXPECT_EQ(t.GetComponent<game::ShowcaseButton>()->pressed, c.pressed)
            << c.distance << " units, layer " << c.layer << (c.ownCamera ? ", own camera" : "");
        EXPECT_NEAR(click.ray.direction.z, facing, 1e-3f) << "the ray of the click is kept";
    }
}

// Layer 11 holds scene buttons: a click starts the fade and the load of their scene.
TEST(ClickBehaviour, SceneButtonInLayerElevenLoadsItsScene) {
    GameRun run;
    ASSERT_TRUE(run.engine.Scenes().LoadStandaloneSceneNow("effects_showcase"));
    run.Seconds(3); // the opening fade
    run.Tap("BackButton");
    for (int i = 0; i < 600 && run.engine.Scenes().CurrentName() != "mainmenu"; ++i) run.Frames(1);
    EXPECT_EQ(run.engine.Scenes().CurrentName(), "mainmenu");
}

// Two quick presses of the showcase's counter: the score is 30 at once, the display counts up
// from where the second press found it to 30 with its sound, which stops with the count.
TEST(ValueToExample, TwoQuickPressesLeaveThirtyAtOnceWhileTheDisplayCounts) {
    GameRun run;
    ASSERT_TRUE(run.engine.Scenes().LoadStandaloneSceneNow("effects_showcase"));
    run.Frames(2);
    GameObject* counter = run.world.Find("ScoreCounter");
    ASSERT_NE(counter, nullptr);
    auto& v = *counter->GetComponent<game::ValueToExample>();
    const AudioSource& sound = *v.ads;
    run.Tap("ScoreCounter");
    EXPECT_EQ(v.score, 15);
    run.Seconds(0.2f);
    const std::string firstCount = game::TextOf(v.scoreDisplay);
    run.Tap("ScoreCounter");
    EXPECT_EQ(v.score, 30) << "the score moves at once";
    std::vector<int> shown;
    for (int i = 0; i < 70; ++i) {
        run.Frames(1);
        const std::string t = game::TextOf(v.scoreDisplay);
        ASSERT_EQ(t.rfind("High Score: ", 0), 0u) << t;
        shown.push_back(std::stoi(t.substr(12)));
        if (i == 20) {
            EXPECT_TRUE(sound.IsPlaying()) << "the count ticks";
        }
    }
    EXPECT_NE(firstCount, "High Score: 0") << "the first press had started counting";
    EXPECT_GE(shown.front(), 15) << "the second count starts from 15";
    EXPECT_LT(shown[5], 30) << "the display is still counting";
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i], shown[i - 1]);
    EXPECT_EQ(shown.back(), 30);
    EXPECT_FALSE(sound.IsPlaying()) << "the sound stops with the count";
}

// Letting go gives a wide bounce from (1.5, y, 1.5) and a yellow flash, both back where they were.
TEST(ValueToExample, ReleaseBouncesWideAndFlashesThenSettles) {
    GameRun run;
    ASSERT_TRUE(run.engine.Scenes().LoadStandaloneSceneNow("effects_showcase"));
    run.Frames(2);
    GameObject& counter = *run.world.Find("ScoreCounter");
    const auto& v = *counter.GetComponent<game::ValueToExample>();
    const Vec3 rest = counter.GetTransform().LocalScale();
    const Color colour = counter.GetComponent<Renderer>()->GetColor();
    EXPECT_EQ(v.initialScale, rest);
    run.Tap("ScoreCounter");
    const Vec3 bounced = counter.GetTransform().LocalScale();
    EXPECT_GT(bounced.x, rest.x * 1.3f);
    EXPECT_FLOAT_EQ(bounced.y, rest.y);
    EXPECT_GT(bounced.z, rest.z * 1.3f);
    EXPECT_LT(counter.GetComponent<Renderer>()->GetColor().b, 0.5f) << "yellow: little blue";
    run.Seconds(0.7f);
    const Vec3 settled = counter.GetTransform().LocalScale();
    EXPECT_NEAR(settled.x, rest.x, 1e-4f);
    EXPECT_NEAR(settled.z, rest.z, 1e-4f);
    const Color back = counter.GetComponent<Renderer>()->GetColor();
    EXPECT_NEAR(back.b, colour.b, 1e-3f);
    EXPECT_NEAR(back.r, colour.r, 1e-3f);
}

// MouseCursor locks and lets go on escape; with CursorLockHide the lock is back the next frame,
// and leaving the scene frees and shows the cursor.
TEST(Cursor, EscapeFreesForAtMostAFrameUnderCursorLockHide) {
    for (bool hide : {false, true}) {
        GameRun run;
        GameObject& o = run.world.CreateObject("Cursor");
        o.AddComponent<game::MouseCursor>();
        if (hide) o.AddComponent<game::CursorLockHide>();
        run.Frames(1);
        const InputState& in = run.world.Input();
        EXPECT_TRUE(in.CursorLocked());
        EXPECT_EQ(in.CursorVisible(), !hide);
        run.world.Input().BeginFrame();
        run.world.Input().PressKey(Key::Escape);
        run.world.Frame(run.frame);
        EXPECT_FALSE(in.CursorLocked()) << "escape frees the cursor" << (hide ? " for this frame" : "");
        run.world.Input().BeginFrame();
        run.world.Input().ReleaseKey(Key::Escape);
        run.world.Frame(run.frame);
        EXPECT_EQ(in.CursorLocked(), hide) << (hide ? "locked again the next frame" : "stays free");
        run.world.Destroy(&o);
        run.Frames(1);
        EXPECT_FALSE(in.CursorLocked());
        EXPECT_TRUE(in.CursorVisible());
    }
}

// Markers draw their spheres for the debug view; inactive or disabled ones draw nothing, and
// components without markers are not asked.
TEST(EditorMarkers, CollectedFromLiveMarkersWithTheirShapesAndColours) {
    GameRun run;
    auto place = [&run](const char* name, Vec3 at) -> GameObject& {
        GameObject& o = run.world.CreateObject(name);
        o.GetTransform().SetPosition(at);
        return o;
    };
    place("Patrol", {1, 2, 3}).AddComponent<game::MovePoint>();
    place("Look", {4, 5, 6}).AddComponent<game::LookPoint>();
    place("Aim", {7, 8, 9}).AddComponent<game::LookTarget>();
    GameObject& hidden = place("Hidden", {0, 0, 0});
    hidden.AddComponent<game::MovePoint>();
    hidden.SetActive(false);
    place("Off", {0, 0, 0}).AddComponent<game::LookPoint>().SetEnabled(false);
    run.Frames(1);
    GizmoList list;
    list.Collect(run.world);
    ASSERT_EQ(list.Shapes().size(), 3u);
    struct Want {
        GizmoShape shape;
        Vec3 at;
        Color colour;
    };
    const Want want[] = {{GizmoShape::WireSphere, {1, 2, 3}, {1, 0, 1, 1}},
                         {GizmoShape::WireSphere, {4, 5, 6}, {0, 1, 1, 1}},
                         {GizmoShape::Sphere, {7, 8, 9}, {0, 1, 1, 1}}};
    for (size_t i = 0; i < 3; ++i) {
        const Gizmo& g = list.Shapes()[i];
        EXPECT_EQ(g.shape, want[i].shape) << i;
        EXPECT_EQ(g.center, want[i].at) << i;
        EXPECT_EQ(g.color, want[i].colour) << i;
        EXPECT_FLOAT_EQ(g.radius, 0.25f) << i;
    }
    Gizmos::DrawSphere({0, 0, 0}, 1); // outside a collection: nothing is recorded
    EXPECT_EQ(list.Shapes().size(), 3u);
}

// The hit flags are cleared before the first frame when the build has them; a build without
// them says so once and goes on.
TEST(HitFlagReset, ClearsBothFlagsOrReportsTheMissingOnes) {
    testing_support::LogCapture log;
    const char* const names[] = {"PlayerHealthSystem.mycounter", "Shooter.isPlayerHitted"};
    for (const char* n : names)
        if (StaticInfo* s = FindStatic(n)) {
            ASSERT_TRUE(SetStaticValue(*s, Value(true)));
        }
    GameRun run;
    run.world.CreateObject("Reset").AddComponent<game::asdasdasd>();
    run.Frames(2);
    for (const char* n : names) {
        if (StaticInfo* s = FindStatic(n)) {
            EXPECT_EQ(GetStaticValue(*s), Value(false)) << n;
        } else {
            EXPECT_EQ(log.Count(n), 1u) << n;
        }
    }
}
