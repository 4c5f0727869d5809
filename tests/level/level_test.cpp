// Level core behaviour that scenarios cannot express: a pointer held down
// without a new press, the briefing's clicks, the wolf's materials, the timer's
// first text when its first frame has no Update.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "level/GameDialogs.h"
#include "level/LevelStart.h"
#include "level/Missions.h"
#include "level/TimeController.h"
#include "platform/audio/audio_source.h"
#include "platform/core/world.h"
#include "platform/data/asset_registry.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/scenes/scene_manager.h"
#include "platform/services/ad_requester.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/text.h"
#include "state/GameServices.h"
#include "support/log_capture.h"

using namespace platform;

namespace {

TEST(InWorldButtons, AHeldPointerWithoutANewPressDoesNothing) {
    testing_support::LogCapture log;
    World world;
    Engine engine(world, {.assetsRoot = VELMORA_TEST_ASSETS});
    ASSERT_TRUE(engine.Scenes().LoadSceneNow("level1"));
    world.Frame(1 / 60.f);
    // The in-world buttons are there only with their dialog: show the game-over dialog first.
    GameObject* camObj = world.FindWithTag("MainCamera");
    ASSERT_TRUE(camObj && CallMethod(*camObj->GetComponent<game::GameDialogs>(), "Dia_GameOver"));
    world.Frame(1 / 60.f);

    GameObject* button = world.Find("Canvas/GameOverDialog/Button_main");
    Camera* cam = Camera::Main(world);
    ASSERT_TRUE(button && cam);
    Vec3 onScreen = cam->WorldToScreenPoint(button->GetTransform().Position());

    // Pressed on empty sky, then dragged over the button and held there.
    InputState& input = world.Input();
    input.BeginFrame();
    input.SetPointerPosition({5, 700});
    input.PressPointer();
    world.Frame(1 / 60.f);
    for (int i = 0; i < 10; ++i) {
        input.BeginFrame();
        input.SetPointerPosition({onScreen.x, onScreen.y});
        input.PressPointer(); // still held: no new press
        world.Frame(1 / 60.f);
    }
    EXPECT_EQ(engine.Scenes().CurrentName(), "level1");

    // Let go, then press on it: now it counts.
    input.BeginFrame();
    input.ReleasePointer();
    world.Frame(1 / 60.f);
    input.BeginFrame();
    input.PressPointer();
    world.Frame(1 / 60.f);
    EXPECT_EQ(engine.Scenes().CurrentIndex(), 0);
}

constexpr float kFrame = 1 / 60.f;

TEST(Briefing, SceneIndexFourTypesItsSentenceInAbout3Point3SecondsWithThirtyFourClicks) {
    testing_support::LogCapture log;
    World world;
    Engine engine(world, {.assetsRoot = VELMORA_TEST_ASSETS});
    ASSERT_TRUE(engine.Scenes().LoadSceneNow(4));
    GameObject* panel = world.Find("Canvas/MissionBriefing");
    ASSERT_TRUE(panel);
    auto* missions = panel->GetComponent<game::Missions>();
    auto* source = panel->GetComponent<AudioSource>();
    ASSERT_TRUE(missions && source && missions->missionText);
    auto* text = missions->missionText.Get()->GetComponent<Text>();
    ASSERT_TRUE(text);

    // A click lasts 0.05 s and letters come every 0.1 s: each click is one new voice.
    int clicks = 0, voices = 0;
    float firstLetter = -1, lastLetter = -1, now = 0;
    size_t letters = 0;
    for (int frame = 0; frame < 10 * 60; ++frame) {
        world.Frame(kFrame);
        now += kFrame;
        const int v = source->VoiceCount();
        if (v > voices) clicks += v - voices;
        voices = v;
        if (text->GetText().size() != letters) {
            letters = text->GetText().size();
            if (firstLetter < 0) firstLetter = now;
            lastLetter = now;
        }
    }
    EXPECT_EQ(text->GetText(), "kill and eat animal for survival.");
    EXPECT_EQ(clicks, 34) << "one per letter and one when the sentence is done";
    EXPECT_TRUE(missions->isMissionTyping);
    EXPECT_NEAR(lastLetter - firstLetter + 0.1f, 3.3f, 2 * kFrame) << "33 letters, one every 0.1 s";
}

// Level 6's intro turns the wolf at 6.5 s; skipping before then leaves it as it was.
TEST(Briefing, LevelSixWolfTakesItsNewMaterialsUnlessSkippedFirst) {
    for (bool skipped : {false, true}) {
        testing_support::LogCapture log;
        World world;
        Engine engine(world, {.assetsRoot = VELMORA_TEST_ASSETS});
        ASSERT_TRUE(engine.Scenes().LoadSceneNow("level6"));
        GameObject* body = world.Find("Briefing/Level6/Wolf/Body");
        GameObject* start = world.Find("Briefing/Level6");
        ASSERT_TRUE(body && start);
        auto* mesh = body->GetComponent<SkinnedMeshRenderer>();
        ASSERT_TRUE(mesh);
        const MaterialAsset fur = mesh->Material();
        const MaterialAsset infected = start->GetComponent<game::LevelStart>()->newMaterial.at(0);
        ASSERT_NE(fur, infected);

        for (int frame = 0; frame < 3 * 60; ++frame) world.Frame(kFrame);
        if (skipped) start->GetComponent<game::LevelStart>()->skip();
        for (int frame = 0; frame < 5 * 60; ++frame) world.Frame(kFrame);
        EXPECT_EQ(mesh->Material(), skipped ? fur : infected) << (skipped ? "skipped" : "not skipped");
        EXPECT_EQ(world.Find("Briefing/Level6/Boy") != nullptr, skipped);
    }
}

// Switches the level timer off in its own Start, which runs after the timer's: the timer's
// first frame then has no Update, and its text is what its Start wrote.
struct TimerStopper : Component {
    void Start() override {
        if (GameObject* cam = GetWorld().FindWithTag("MainCamera"))
            if (auto* timer = cam->GetComponent<game::TimeController>()) timer->SetEnabled(false);
    }
};

TEST(LevelTimer, ItsFirstTextIsTheSecondsInTheirDefaultTextFormWhenNoUpdateFollows) {
    struct Case {
        const char* scene;
        const char* shown;
    } cases[] = {{"level1", "150"}, {"level4", "450"}, {"level8", "850"}, {"level16", "100"}};
    for (const Case& c : cases) {
        testing_support::LogCapture log;
        World world;
        Engine engine(world, {.assetsRoot = VELMORA_TEST_ASSETS});
        ASSERT_TRUE(engine.Scenes().LoadSceneNow(c.scene));
        GameObject* cam = world.FindWithTag("MainCamera");
        auto* timer = cam ? cam->GetComponent<game::TimeController>() : nullptr;
        ASSERT_TRUE(timer);
        world.CreateObject("Stopper").AddComponent<TimerStopper>();
        world.Frame(kFrame);
        EXPECT_FALSE(timer->Enabled());
        EXPECT_EQ(game::TextOf(timer->timeTM), c.shown) << c.scene;
    }
}

// The banner sits at the top left of the screen in every level: the health bar and
// every other visible HUD element of the canvas stay clear of it, in all sixteen levels.
TEST(LevelCanvas, TheHudStaysClearOfTheTopLeftBannerInEveryLevel) {
    testing_support::LogCapture log;
    World world;
    Engine engine(world, {.assetsRoot = VELMORA_TEST_ASSETS});
    const BannerAd banner;
    for (int level = 1; level <= 16; ++level) {
        const std::string name = "level" + std::to_string(level);
        ASSERT_TRUE(engine.Scenes().LoadSceneNow(name)) << name;
        world.Frame(1 / 60.f);
        GameObject* cam = world.FindWithTag("MainCamera");
        ASSERT_TRUE(cam && CallMethod(*cam->GetComponent<game::GameDialogs>(), "Play"));
        world.Frame(1 / 60.f);
        Rect screen;
        ASSERT_TRUE(UiScreenRect(*world.Find("Canvas"), screen)) << name;
        const float h = screen.h;
        const Rect top{0, h - static_cast<float>(banner.height), static_cast<float>(banner.width),
                       static_cast<float>(banner.height)};
        GameObject* bar = world.Find("Canvas/HealthBar");
        ASSERT_TRUE(bar && bar->ActiveInHierarchy()) << name << ": play shows the health bar";
        world.ForEachObject([&](GameObject& o) {
            Rect r;
            if (!o.ActiveInHierarchy() || !o.GetComponent<Image>() || !UiScreenRect(o, r)) return;
            if (r.w >= screen.w && r.h >= h) return; // full-screen tints (the blood screen)
            const bool overlaps = r.x < top.XMax() && r.XMax() > top.x && r.y < top.YMax() && r.YMax() > top.y;
            EXPECT_FALSE(overlaps) << name << ": '" << o.Path() << "' at (" << r.x << ", " << r.y << ", " << r.w
                                   << " x " << r.h << ") lies under the banner";
        });
    }
}

// No two buttons shown at once cover each other, during the briefing (the skip
// buttons, the light and pause buttons) or in play, in the levels of every kind of
// start (level 1, the plain levels, the intros of 6, 13 and 15).
TEST(LevelCanvas, NoShownButtonCoversAnother) {
    testing_support::LogCapture log;
    World world;
    Engine engine(world, {.assetsRoot = VELMORA_TEST_ASSETS});
    auto check = [&](const std::string& when) {
        std::vector<std::pair<GameObject*, Rect>> shown;
        world.ForEachObject([&](GameObject& o) {
            Rect r;
            if (!o.ActiveInHierarchy() || !o.GetComponent<Button>() || !UiScreenRect(o, r)) return;
            if (r.w > 0.5f && r.h > 0.5f) shown.emplace_back(&o, r);
        });
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const Rect& a = shown[i].second;
                const Rect& b = shown[j].second;
                const bool overlaps = a.x < b.XMax() && a.XMax() > b.x && a.y < b.YMax() && a.YMax() > b.y;
                EXPECT_FALSE(overlaps) << when << ": '" << shown[i].first->Path() << "' and '"
                                       << shown[j].first->Path() << "' overlap";
            }
    };
    for (int level : {1, 4, 6, 7, 13, 15}) {
        const std::string name = "level" + std::to_string(level);
        ASSERT_TRUE(engine.Scenes().LoadSceneNow(name)) << name;
        for (int frame = 0; frame < 30; ++frame) world.Frame(1 / 60.f);
        check(name + ", briefing");
        GameObject* cam = world.FindWithTag("MainCamera");
        ASSERT_TRUE(cam && CallMethod(*cam->GetComponent<game::GameDialogs>(), "Play"));
        for (int frame = 0; frame < 30; ++frame) world.Frame(1 / 60.f);
        check(name + ", play");
    }
}

} // namespace
