// Menu behaviour that scenarios cannot see: what reaches the platform (links,
// the feedback mail, the exit dialog), what reaches the disk, the loading bar
// against a slow background load, and steady frames that allocate nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/allocation_counter.h"
#include "menus/LevelSelection1.h"
#include "menus/excavatorselectionscript.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/engine/desktop_controls.h"
#include "platform/engine/engine.h"
#include "platform/reflect/type_registry.h"
#include "platform/scenes/scene_manager.h"
#include "platform/services/platform_services.h"
#include "platform/store/store.h"
#include "platform/testing/scenario_runner.h"
#include "platform/ui/graphic.h"
#include "support/log_capture.h"

using namespace platform;

namespace {

constexpr float kFrame = 1 / 60.f;

// One run of the game on the checkout's content: a world, an in-memory store, the engine.
struct MenuRun {
    World world;
    Store store = Store::OpenInMemory();
    Engine engine{world, {.assetsRoot = VELMORA_TEST_ASSETS, .store = &store}};

    explicit MenuRun(PlatformKind platform = PlatformKind::Desktop) { world.Input().SetPlatform(platform); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world.Input().BeginFrame();
            world.Frame(kFrame);
        }
    }
    // Presses the pointer on an object for one frame (as a finger would), then lets go.
    void Tap(const char* path) {
        GameObject* o = world.Find(path);
        ASSERT_NE(o, nullptr) << path;
        Vec2 at;
        std::string why;
        ASSERT_TRUE(TapPoint(world, *o, at, why)) << why;
        world.Input().BeginFrame();
        world.Input().SetPointerPosition(at);
        world.Input().PressPointer();
        world.Frame(kFrame);
        world.Input().BeginFrame();
        world.Input().ReleasePointer();
        world.Frame(kFrame);
    }
    void PressBack() {
        world.Input().BeginFrame();
        world.Input().PressKey(Key::Escape);
        world.Frame(kFrame);
        world.Input().BeginFrame();
        world.Input().ReleaseKey(Key::Escape);
        world.Frame(kFrame);
    }
    const std::vector<std::vector<std::string>>& Opened() { return engine.Services().opener.Launched(); }
};

bool Contains(const std::vector<std::string>& argv, const std::string& needle) {
    for (const std::string& a : argv)
        if (a.find(needle) != std::string::npos) return true;
    return false;
}

TEST(MainMenuLinks, MoreGamesOpensTheStorePageAndFeedbackComposesTheMail) {
    testing_support::LogCapture log;
    MenuRun run;
    ASSERT_TRUE(run.engine.Scenes().LoadSceneNow("mainmenu"));
    run.Frames(2);
    const Settings& settings = run.engine.Services().settings;

    run.Tap("Buttons/MoreGamesButton");
    ASSERT_EQ(run.Opened().size(), 1u);
    EXPECT_TRUE(Contains(run.Opened().back(), settings.moreGamesUrl)) << settings.moreGamesUrl;

    run.Frames(15);
    run.Tap("Buttons/FeedbackButton");
    ASSERT_EQ(run.Opened().size(), 2u) << "feedback opens the mail composer once";
    const std::vector<std::string>& mail = run.Opened().back();
    EXPECT_TRUE(Contains(mail, "mailto:" + settings.feedbackRecipient));
    // The product, the package and the version text, in the composer's percent-encoding.
    EXPECT_TRUE(Contains(mail, "Velmora"));
    EXPECT_TRUE(Contains(mail, "com.velmora"));
    EXPECT_TRUE(Contains(mail, UrlOpener::PercentEncode("1 , 1.0")));
    EXPECT_FALSE(log.Contains("refused"));
}

// The back key: on a phone the menu creates the native exit dialog at start and shows it
// when the key is released; on a desktop it does neither. Yes then ends the run.
// The phone creates its native dialog when the menu starts and shows it on the back key;
// the desktop has no native dialog, and its Escape opens the same confirmation.
TEST(MainMenuBackKey, OpensTheExitConfirmationOnPhoneAndDesktop) {
    testing_support::LogCapture log;
    struct Case {
        PlatformKind platform;
        bool createdAtStart;
    };
    for (Case c : {Case{PlatformKind::Desktop, false}, Case{PlatformKind::Android, true}}) {
        MenuRun run(c.platform);
        ASSERT_TRUE(run.engine.Scenes().LoadSceneNow("mainmenu"));
        run.Frames(1);
        ExitDialog& dialog = run.engine.Services().exitDialog;
        EXPECT_EQ(dialog.Created(), c.createdAtStart);
        EXPECT_FALSE(dialog.Visible());
        run.PressBack();
        EXPECT_TRUE(dialog.Visible());
        EXPECT_EQ(run.engine.Scenes().CurrentIndex(), 0) << "the back key never leaves the menu";
        dialog.No();
        EXPECT_FALSE(run.engine.Services().application.QuitRequested());
        run.PressBack();
        ASSERT_TRUE(dialog.Visible()) << "the confirmation opens again after No";
        dialog.Yes();
        EXPECT_TRUE(run.engine.Services().application.QuitRequested());
    }
}

// Every press on a button gives the press sound, by pointer or by key (in-world and
// interface buttons alike); a tap beside every button gives none.
TEST(MenuPresses, EveryPressOnAButtonSounds) {
    testing_support::LogCapture log;
    MenuRun run;
    ASSERT_TRUE(run.engine.Scenes().LoadSceneNow("mainmenu"));
    run.Frames(2);
    const DesktopControls& desk = run.engine.Desktop();
    run.Tap("Buttons/InfoButton");
    EXPECT_EQ(desk.PressSounds(), 1) << "an in-world button";
    run.Tap("TutorialPanel/CloseButton");
    EXPECT_EQ(desk.PressSounds(), 2);
    run.world.Input().BeginFrame();
    run.world.Input().SetPointerPosition({640, 700}); // the sky above the title
    run.world.Input().PressPointer();
    run.world.Frame(kFrame);
    run.world.Input().BeginFrame();
    run.world.Input().ReleasePointer();
    run.world.Frame(kFrame);
    EXPECT_EQ(desk.PressSounds(), 2) << "a tap on nothing sounded";
    run.Tap("QuestsButton");
    EXPECT_EQ(desk.PressSounds(), 3) << "an interface button";
}

// The vehicle screen stores "choice" every frame; only the first write may reach the disk.
TEST(VehicleScreen, StoringChoiceEveryFrameCommitsOnce) {
    testing_support::LogCapture log;
    MenuRun run;
    ASSERT_TRUE(run.engine.Scenes().LoadSceneNow("selection"));
    const uint64_t before = run.store.CommitCount();
    run.Frames(1);
    EXPECT_EQ(run.store.GetInt("choice"), 1);
    EXPECT_EQ(run.store.CommitCount(), before + 1);
    run.Frames(120);
    run.Tap("Showroom/NextArrow");
    run.Frames(30);
    EXPECT_EQ(run.store.CommitCount(), before + 1) << "frames that store the same value touched the disk";
}

// With a slow background load the bar starts empty, follows the load's progress frame by
// frame and the level is entered once the load is done.
TEST(LoadingBar, FollowsASlowLoadIntoTheLevel) {
    testing_support::LogCapture log;
    MenuRun run;
    run.store.SetInt("LevelOpen", 3);
    ASSERT_TRUE(run.engine.Scenes().LoadSceneNow("levelselection"));
    run.Frames(1);
    run.engine.Scenes().SetLoadBytesPerFrame(512); // a level file of ~3 KiB takes several frames
    GameObject* list = run.world.Find("Canvas/LevelList");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(CallMethod(*list->GetComponent<game::LevelSelection1>(), "button", Value(int32_t{3})));
    Image* bar = run.world.Find("Canvas/Loading/BarBack/Bar")->GetComponent<Image>();

    std::vector<float> fills;
    for (int i = 0; i < 200 && run.engine.Scenes().CurrentName() != "level3"; ++i) {
        run.Frames(1);
        if (run.engine.Scenes().CurrentName() == "levelselection") fills.push_back(bar->fillAmount);
    }
    EXPECT_EQ(run.engine.Scenes().CurrentName(), "level3");
    EXPECT_EQ(run.engine.Scenes().CurrentIndex(), 5);
    ASSERT_GE(fills.size(), 3u) << "the load should have taken several frames";
    EXPECT_FLOAT_EQ(fills.front(), 0.0f) << "the bar starts empty";
    for (size_t i = 1; i < fills.size(); ++i) EXPECT_GE(fills[i], fills[i - 1]) << "frame " << i;
    EXPECT_GT(fills.back(), 0.5f);
    EXPECT_LT(fills.back(), 1.0f);
}

// Once a menu screen runs, its frames allocate nothing, with the pointer resting over the
// screen (the level screens cast a ray through it every frame).
TEST(MenuFrames, SteadyFramesAllocateNothing) {
    testing_support::LogCapture log;
    platform::log::GetSettings().frameLines = false; // the vehicle screen's per-frame lines
    for (const char* scene : {"mainmenu", "selection", "levelselection"}) {
        MenuRun run;
        ASSERT_TRUE(run.engine.Scenes().LoadSceneNow(scene));
        run.Frames(90); // the ads load after a second of real time, caches fill
        run.world.Input().SetPointerPosition({900, 80});
        testing_support::StartCountingNews();
        run.Frames(30);
        const long news = testing_support::StopCountingNews();
        EXPECT_EQ(news, 0) << "allocations in 30 steady frames of " << scene;
    }
    platform::log::GetSettings().frameLines = true;
}

} // namespace
