// The game's shell end to end in the real window on a private virtual display:
// from the main menu by clicks through the selection scene and the level
// selection into a level, through its dialogs back to the menu and out by the
// menu's exit, with the store on disk checked after the run and in the next one.
// Then the velmora executable itself, quit from its menu and by a signal, must
// leave its store closed cleanly (no write-ahead log left beside the file).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/audio_listener.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/renderer.h"
#include "platform/scenes/scene_manager.h"
#include "platform/services/platform_services.h"
#include "platform/store/store.h"
#include "platform/testing/scenario_runner.h"
#include "platform/ui/rect_transform.h"
#include "support/game_process.h"
#include "support/log_capture.h"
#include "support/window_test.h"

namespace {

namespace fs = std::filesystem;
using platform::Vec2;
using platform::Vec3;
using testing_support::GameProcess;
using testing_support::Rgb;

// A closed store is one file: a write-ahead log beside it means it was not closed.
bool ClosedCleanly(const fs::path& store) {
    return fs::exists(store) && !fs::exists(store.string() + "-wal") && !fs::exists(store.string() + "-shm");
}

class MenuWalkE2E : public testing_support::WindowTest {
protected:
    bool InScene(int index) { return engine_->Scenes().CurrentIndex() == index; }

    Vec3 PositionOf(const char* path) {
        platform::GameObject* o = world_->Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->GetTransform().Position() : Vec3{};
    }
    // A point of an interface element at fractions of its rectangle (from its bottom-left).
    Vec2 PixelOfElement(const char* path, float fx, float fy) {
        platform::GameObject* o = world_->Find(path);
        platform::Rect r;
        const bool placed = o && o->GetComponent<platform::RectTransform>() &&
                            o->GetComponent<platform::RectTransform>()->ScreenRect(r);
        EXPECT_TRUE(placed) << path;
        return placed ? Vec2{r.x + r.w * fx, r.y + r.h * fy} : Vec2{};
    }
    // The reddest pixel of a row of the picture between two columns.
    static Rgb ReddestIn(const frontend::Image& img, float y, float x0, float x1) {
        Rgb best{0, 255, 255};
        for (float x = x0; x < x1; x += 1.0f) {
            const Rgb p = PixelOf(img, {x, y});
            if (p.r - p.g > best.r - best.g) best = p;
        }
        return best;
    }

    // The last lines of the game's log, for failure messages.
    static std::string LastLog(size_t lines = 12) {
        const auto& all = platform::log::Captured();
        std::string out = "\nlast log lines:";
        for (size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i) out += "\n  " + all[i].text;
        return out;
    }
};

TEST_F(MenuWalkE2E, FromTheMenuToALevelAndBackWithProgressKept) {
    testing_support::LogCapture log;
    platform::log::GetSettings().frameLines = false; // the level timer's and the vehicle screen's lines
    const fs::path storePath = FreshFolder("velmora_menu_walk") / "store.sqlite";
    platform::Store store = platform::Store::Open(storePath.string());
    OpenGame(store);
    platform::PlatformServices& services = engine_->Services();

    // ---- the main menu, with its banner up ----
    ASSERT_TRUE(engine_->Scenes().LoadSceneNow(0));
    ASSERT_TRUE(FramesUntil([&] { return services.ads.Banner().loaded; })) << "the menu's banner never loaded";
    Frame();
    const Vec3 play = PositionOf("Buttons/PlayButton");
    const Vec2 plate = OnScreen({play.x - 2.0f, play.y + 0.4f, play.z}); // beside the label
    const Vec2 title = OnScreen(PositionOf("Title/Name"));
    {
        const frontend::Image menu = Shot("main_menu.png");
        const Rgb p = PixelOf(menu, plate);
        EXPECT_GT(p.r + p.g + p.b, 3 * 220) << "the play button's plate is not white: " << p.r << "," << p.g << "," << p.b;
        const Rgb t = ReddestIn(menu, title.y, title.x - 250, title.x + 250);
        EXPECT_GT(t.r, 150) << "the title's letters are not red";
        EXPECT_LT(t.g, 90);
    }

    // The information panel opens over the menu and closes again.
    Click("Buttons/InfoButton");
    ASSERT_TRUE(FramesUntil([&] { return Active("TutorialPanel"); })) << "clicked through the " << route_;
    Frames(14); // the info button's grey has worn off before the shot
    Shot("main_menu_info.png");
    Click("TutorialPanel/CloseButton");
    ASSERT_TRUE(FramesUntil([&] { return Active("Buttons/PlayButton"); }));

    // Sound off in the menu.
    Frames(14);
    Click("Buttons/SoundOnButton");
    ASSERT_TRUE(FramesUntil([] { return platform::AudioListener::pause; }));

    // ---- play: the button greys, the selection scene follows half a second later ----
    Frames(14);
    Click("Buttons/PlayButton");
    ASSERT_TRUE(FramesUntil([&] {
        platform::GameObject* b = world_->Find("Buttons/PlayButton");
        return b && b->GetComponent<platform::SpriteRenderer>()->color.r < 0.6f;
    })) << "clicked through the " << route_;
    {
        const Rgb p = PixelOf(Shot(), plate);
        EXPECT_LT(p.r, 160) << "the pressed play button is not grey";
    }
    ASSERT_TRUE(FramesUntil([&] { return InScene(1); }, 60)) << "play never led to the selection scene";
    Frames(3);

    // ---- the selection scene: the free ride, then a locked one ----
    {
        const frontend::Image sel = Shot("selection.png");
        const Rgb truck = PixelOf(sel, OnScreen(PositionOf("Showroom/Pickup/Model/Body")));
        EXPECT_GT(truck.r, 140) << "no yellow pickup on show: " << truck.r << "," << truck.g << "," << truck.b;
        EXPECT_GT(truck.g, 100);
        EXPECT_LT(truck.b, 90);
    }
    EXPECT_EQ(store.GetInt("choice"), 1);
    Click("Showroom/NextArrow");
    ASSERT_TRUE(FramesUntil([&] { return Active("Showroom/LockMarker"); }))
        << "with no cash the second ride should be locked (clicked through the " << route_ << ")";
    Frame();
    {
        const Vec3 marker = PositionOf("Showroom/LockMarker");
        const Rgb red = PixelOf(Shot("selection_locked.png"), OnScreen(marker + Vec3{-1.2f, 0.25f, 0}));
        EXPECT_GT(red.r, 120) << "the lock marker is not on screen";
        EXPECT_LT(red.g, 60);
    }

    // The pistol is always open: it leads to the level selection.
    Click("WeaponCanvas/Panel/Pistol");
    ASSERT_TRUE(FramesUntil([&] { return InScene(2); }, 60)) << "the weapon never led to the level selection";
    Frames(3);

    // ---- the level selection: one level open on a fresh store ----
    EXPECT_EQ(store.GetInt("LevelOpen"), 1);
    {
        const frontend::Image lvl = Shot("level_selection.png");
        const Rgb open = PixelOf(lvl, PixelOfElement("Canvas/LevelList/Grid/Level1", 0.1f, 0.9f));
        const Rgb shut = PixelOf(lvl, PixelOfElement("Canvas/LevelList/Grid/Level2", 0.1f, 0.9f));
        EXPECT_GT(open.r, 180) << "level 1 does not look open";
        EXPECT_LT(shut.r, 110) << "level 2 does not look locked";
    }
    // A story panel opens and closes.
    Click("Canvas/StoryGrid/Story1/L1");
    ASSERT_TRUE(FramesUntil([&] { return Active("Canvas/Panel1"); }));
    Frame();
    Shot("story_panel.png");
    Click("Canvas/Close");
    ASSERT_TRUE(FramesUntil([&] { return Active("Canvas/StoryGrid"); }));

    // ---- level 1 from the list, sound still off ----
    Click("Canvas/LevelList/Grid/Level1");
    ASSERT_TRUE(FramesUntil([&] { return InScene(3); }, 60)) << "the list never entered level 1";
    EXPECT_EQ(engine_->Scenes().CurrentName(), "level1");
    EXPECT_TRUE(platform::AudioListener::pause) << "sound switched off in the menu came back in the level";

    // Pause: the interstitial the level asked for when it started covers the game; close it, resume.
    Frames(2);
    ASSERT_TRUE(FramesUntil([&] { return services.ads.Interstitial().loaded; }));
    Click("Canvas/PauseButton");
    ASSERT_TRUE(FramesUntil([&] { return services.ads.Interstitial().showing; }))
        << "pause showed no interstitial (clicked through the " << route_ << ")" << LastLog();
    Frame();
    Vec2 close;
    ASSERT_TRUE(window_->DialogButton("Close", close));
    route_ = ClickAt(close);
    ASSERT_TRUE(FramesUntil([&] { return !services.ads.Interstitial().showing; })) << "clicked through the " << route_;
    ASSERT_TRUE(Active("Canvas/PausedDialog"));
    Frames(2);
    Click("Canvas/PausedDialog/Resume");
    ASSERT_TRUE(FramesUntil([&] { return !Active("Canvas/PausedDialog"); }))
        << "resume did not close the pause (clicked through the " << route_ << ")" << LastLog();
    EXPECT_EQ(world_->GetClock().TimeScale(), 1.0f);

    // The level's goal ends it in success (what a goal volume calls), and Main goes home.
    platform::GameObject* relay = world_->FindWithTag("MainCamera2");
    ASSERT_NE(relay, nullptr);
    ASSERT_TRUE(platform::SendMessage(*relay, "Dia_Success") > 0);
    ASSERT_TRUE(FramesUntil([&] { return Active("Canvas/SuccessDialog"); }));
    Click("Canvas/SuccessDialog/Main");
    ASSERT_TRUE(FramesUntil([&] { return InScene(0); }, 60)) << "Main never led back to the menu";
    EXPECT_EQ(store.GetInt("myCash"), 100);
    EXPECT_EQ(store.GetInt("LevelOpen"), 2);

    // ---- out by the menu's exit: the loop ends ----
    Frames(3);
    Click("Buttons/ExitButton");
    bool running = true;
    for (int i = 0; i < 120 && running; ++i) running = Frame();
    EXPECT_FALSE(running) << "the window kept running after EXIT";
    EXPECT_TRUE(services.application.QuitRequested());
    engine_.reset();
    store.Close();
    EXPECT_TRUE(ClosedCleanly(storePath));

    // ---- the next run: the store kept it all, and the list shows two open levels ----
    platform::Store again = platform::Store::Open(storePath.string());
    EXPECT_EQ(again.GetInt("myCash"), 100);
    EXPECT_EQ(again.GetInt("LevelOpen"), 2);
    EXPECT_EQ(again.GetInt("choice"), 1);
    platform::ResetStatics(); // a new run starts from the initial game-wide values
    OpenGame(again);
    ASSERT_TRUE(engine_->Scenes().LoadSceneNow("levelselection"));
    Frames(3);
    EXPECT_FALSE(Active("Canvas/LevelList/Grid/Level2/Lock"));
    EXPECT_TRUE(Active("Canvas/LevelList/Grid/Level3/Lock"));
    const Rgb second = PixelOf(Shot(), PixelOfElement("Canvas/LevelList/Grid/Level2", 0.1f, 0.9f));
    EXPECT_GT(second.r, 180) << "level 2 does not look open in the next run";
    engine_.reset();
    again.Close();
}

// ---- the executable ----

// Where an in-world object of a scene appears on the game's 1280 x 720 screen.
Vec2 ScreenPointIn(const char* scene, const char* path) {
    platform::World world;
    world.Input().SetScreenSize({1280, 720});
    platform::Engine engine(world, {.assetsRoot = VELMORA_TEST_ASSETS});
    EXPECT_TRUE(engine.Scenes().LoadSceneNow(scene));
    world.Frame(1.0f / 60.0f);
    platform::GameObject* o = world.Find(path);
    Vec2 at;
    std::string why;
    EXPECT_TRUE(o && platform::TapPoint(world, *o, at, why)) << path << ": " << why;
    return at;
}

TEST_F(MenuWalkE2E, TheGameQuitFromItsMenuClosesItsStore) {
    testing_support::LogCapture log;
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed: nothing can click into the game's own window";
    const fs::path storePath = FreshFolder("velmora_menu_quit") / "store.sqlite";
    const Vec2 back = ScreenPointIn("selection", "Showroom/Back");
    const Vec2 exitButton = ScreenPointIn("mainmenu", "Buttons/ExitButton");
    auto click = [](Vec2 p) {
        const std::string cmd = "xdotool search --name '^Velmora$' mousemove --window %1 " + std::to_string(int(p.x)) +
                                " " + std::to_string(720 - int(p.y)) + " click 1 >/dev/null 2>&1";
        return std::system(cmd.c_str()) == 0;
    };

    GameProcess game(VELMORA_EXE, {"--scene", "selection", "--store", storePath.string(), "--quiet-frame-log"});
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForLine("Scenes: entered 'selection'"));
    ASSERT_TRUE(game.WaitForLine("audio:")) << "the game's window never came up";
    ASSERT_TRUE(click(back));
    ASSERT_TRUE(game.WaitForLine("Scenes: entered 'mainmenu'")) << "BACK did not lead to the menu";
    ASSERT_TRUE(game.WaitForLine("AdRequester: interstitial 1 requested"));
    ASSERT_TRUE(click(exitButton));
    ASSERT_TRUE(game.WaitForLine("Application: quit requested"));
    const int status = game.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(ClosedCleanly(storePath));
    platform::Store store = platform::Store::Open(storePath.string());
    EXPECT_EQ(store.GetInt("choice"), 1) << "what the selection scene stored was lost";
}

// A run ended by a signal (Ctrl+C, the session going away) ends like a quit: status 0, store closed.
// Waits until the process has its handler for `signal` in place (its caught-signal mask says so):
// from then on the signal must end the run cleanly however early it comes.
bool CatchesSignal(pid_t pid, int signal) {
    for (int tries = 0; tries < 5000; ++tries) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("SigCgt:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1)) return true;
        usleep(200);
    }
    return false;
}

TEST_F(MenuWalkE2E, TheGameEndedBySignalClosesItsStore) {
    testing_support::LogCapture log;
    struct Case {
        const char* how;
        std::vector<std::string> args;
        int signal;
        bool atOnce; // sent as soon as the process exists, before it ran a frame
    };
    const fs::path dir = FreshFolder("velmora_menu_signal");
    const std::vector<Case> cases = {
        {"headless", {"--headless", "--frames", "100000000"}, SIGTERM, false},
        {"in a window", {}, SIGINT, false},
        {"headless, during start-up", {"--headless", "--frames", "100000000"}, SIGHUP, true},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const fs::path storePath = dir / ("store" + std::to_string(i) + ".sqlite");
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--scene", "selection", "--store", storePath.string()});
        GameProcess game(VELMORA_EXE, args);
        ASSERT_TRUE(game.Started()) << c.how;
        if (c.atOnce) ASSERT_TRUE(CatchesSignal(game.Pid(), c.signal)) << c.how << ": no handler during start-up";
        else ASSERT_TRUE(game.WaitForLine("update")) << c.how << ": the vehicle screen never ran a frame";
        kill(game.Pid(), c.signal);
        const int status = game.Wait();
        ASSERT_TRUE(WIFEXITED(status)) << c.how << ": killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << c.how << ": an interrupted run says so";
        if (c.atOnce && !fs::exists(storePath)) continue;
        EXPECT_TRUE(ClosedCleanly(storePath)) << c.how;
        if (c.atOnce) continue;
        platform::Store store = platform::Store::Open(storePath.string());
        EXPECT_EQ(store.GetInt("choice"), 1) << c.how;
    }
}

} // namespace
