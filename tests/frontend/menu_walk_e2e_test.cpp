// The game's shell end to end in the real window on a private virtual display:
// from the main menu by clicks through the selection scene and the level
// selection into a level, through its dialogs back to the menu and out by the
// menu's exit, with the store on disk checked after the run and in the next one.
// Then the velmora executable itself, quit from its menu and by a signal, must
// leave its store closed cleanly (no write-ahead log left beside the file).
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frontend/image_io.h"
#include "frontend/virtual_display.h"
#include "frontend/window.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/scenes/scene_manager.h"
#include "platform/services/platform_services.h"
#include "platform/store/store.h"
#include "platform/testing/scenario_runner.h"
#include "platform/ui/rect_transform.h"
#include "support/log_capture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using platform::Vec2;
using platform::Vec3;

struct Rgb {
    int r, g, b;
};

fs::path FreshFolder(const char* name) {
    // One folder per process: several checkouts may run this test on one machine at once.
    const fs::path dir = fs::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A closed store is one file: a write-ahead log beside it means it was not closed.
bool ClosedCleanly(const fs::path& store) {
    return fs::exists(store) && !fs::exists(store.string() + "-wal") && !fs::exists(store.string() + "-shm");
}

// A left click at a pixel (origin bottom-left) through the display server when the pointer
// tool is there, else through the window's own event queue.
std::string ClickAt(frontend::Window& window, Vec2 pixel) {
    const frontend::SurfaceSize s = window.Size();
    const int x = int(pixel.x / s.ScaleX()), y = int((float(s.drawableHeight) - pixel.y) / s.ScaleY());
    const uint64_t id = window.NativeId();
    const char* route = std::getenv("VELMORA_E2E_CLICKS"); // "queue" forces the fallback
    const bool viaServer = !route || std::string(route) != "queue";
    if (viaServer && id != 0 && std::system("command -v xdotool >/dev/null 2>&1") == 0) {
        const std::string cmd = "xdotool mousemove --window " + std::to_string(id) + " " + std::to_string(x) + " " +
                                std::to_string(y) + " click 1";
        if (std::system(cmd.c_str()) == 0) return "display server";
    }
    window.PushClick(pixel);
    return "window event queue";
}

class MenuWalkE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (!frontend::VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not installed: no display to open a window on";
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        display_ = frontend::VirtualDisplay::Start(1280, 720, &error);
        ASSERT_TRUE(display_) << error;
    }
    void TearDown() override {
        engine_.reset();
        window_.reset();
        display_.reset();
        platform::ResetStatics();
    }

    // A run of the game: a fresh world, the window and the engine on `store`.
    void OpenGame(platform::Store& store) {
        engine_.reset();
        window_.reset();
        world_ = std::make_unique<platform::World>();
        std::string error;
        frontend::WindowOptions options;
        options.vsync = false;
        window_ = frontend::Window::Open(options, &error);
        ASSERT_TRUE(window_) << error;
        engine_ = std::make_unique<platform::Engine>(*world_, platform::EngineOptions{.assetsRoot = VELMORA_TEST_ASSETS,
                                                                                      .store = &store});
    }

    /// One frame of the game's loop; false once the window says the run is over.
    bool Frame() {
        if (!window_->PumpEvents(world_->Input())) return false;
        world_->Frame(1.0f / 60.0f);
        window_->Render(*world_);
        return true;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(Frame());
    }
    // Runs frames until `done` holds, at most `frames` of them; false if it never did.
    template <class F>
    bool FramesUntil(F done, int frames = 240) {
        for (int i = 0; i < frames && !done(); ++i)
            if (!Frame()) return done();
        return done();
    }
    bool InScene(int index) { return engine_->Scenes().CurrentIndex() == index; }

    // The object at a path from a top-level object, active or not.
    platform::GameObject* Lookup(const std::string& path) {
        const size_t slash = path.find('/');
        const std::string root = path.substr(0, slash);
        platform::GameObject* found = nullptr;
        world_->ForEachObject([&](platform::GameObject& o) {
            if (found || o.GetTransform().Parent() || o.Name() != root) return;
            if (slash == std::string::npos) {
                found = &o;
            } else if (platform::Transform* t = o.GetTransform().Find(path.substr(slash + 1))) {
                found = &t->Owner();
            }
        });
        return found;
    }
    // Whether the object is there and active in the hierarchy (false, and a failure, if missing).
    bool Active(const char* path) {
        platform::GameObject* o = Lookup(path);
        EXPECT_NE(o, nullptr) << path;
        return o && o->ActiveInHierarchy();
    }
    Vec3 PositionOf(const char* path) {
        platform::GameObject* o = world_->Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->GetTransform().Position() : Vec3{};
    }
    // Clicks an object where the player sees it: an interface element at its centre, an
    // in-world button where the main camera shows it.
    void Click(const char* path) {
        platform::GameObject* o = world_->Find(path);
        ASSERT_NE(o, nullptr) << path;
        Vec2 at;
        std::string why;
        ASSERT_TRUE(platform::TapPoint(*world_, *o, at, why)) << path << ": " << why;
        route_ = ClickAt(*window_, at);
    }
    Vec2 PixelOfWorld(Vec3 p) {
        platform::Camera* cam = platform::Camera::Main(*world_);
        EXPECT_NE(cam, nullptr);
        const Vec3 s = cam ? cam->WorldToScreenPoint(p) : Vec3{};
        return {s.x, s.y};
    }

    frontend::Image Shot(const char* docsName) {
        const std::string path = (fs::temp_directory_path() / "velmora_menu_walk.png").string();
        EXPECT_TRUE(window_->SaveScreenshot(path));
        frontend::Image img;
        std::string error;
        EXPECT_TRUE(frontend::LoadImage(path, img, &error)) << error;
        if (const char* dir = std::getenv("VELMORA_SCREENSHOT_DIR")) window_->SaveScreenshot(std::string(dir) + "/" + docsName);
        return img;
    }
    static Rgb PixelOf(const frontend::Image& img, Vec2 bottomLeft) {
        uint8_t p[4] = {};
        img.Pixel(int(bottomLeft.x), img.height - 1 - int(bottomLeft.y), p);
        return {p[0], p[1], p[2]};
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

    std::unique_ptr<frontend::VirtualDisplay> display_;
    std::unique_ptr<platform::World> world_ = std::make_unique<platform::World>();
    std::unique_ptr<frontend::Window> window_;
    std::unique_ptr<platform::Engine> engine_;
    std::string route_;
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
    const Vec2 plate = PixelOfWorld({play.x - 2.0f, play.y + 0.4f, play.z}); // beside the label
    const Vec2 title = PixelOfWorld(PositionOf("Title/Name"));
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
        const Rgb p = PixelOf(Shot("main_menu_pressed.png"), plate);
        EXPECT_LT(p.r, 160) << "the pressed play button is not grey";
    }
    if (const char* dir = std::getenv("VELMORA_SCREENSHOT_DIR")) fs::remove(fs::path(dir) / "main_menu_pressed.png");
    ASSERT_TRUE(FramesUntil([&] { return InScene(1); }, 60)) << "play never led to the selection scene";
    Frames(3);

    // ---- the selection scene: the free ride, then a locked one ----
    {
        const frontend::Image sel = Shot("selection.png");
        const Rgb truck = PixelOf(sel, PixelOfWorld(PositionOf("Showroom/Pickup/Model/Body")));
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
        const Rgb red = PixelOf(Shot("selection_locked.png"), PixelOfWorld(marker + Vec3{-1.2f, 0.25f, 0}));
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
    route_ = ClickAt(*window_, close);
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
    const Rgb second = PixelOf(Shot("velmora_menu_walk_next_run.png"),
                               PixelOfElement("Canvas/LevelList/Grid/Level2", 0.1f, 0.9f));
    if (const char* dir = std::getenv("VELMORA_SCREENSHOT_DIR"))
        fs::remove(fs::path(dir) / "velmora_menu_walk_next_run.png");
    EXPECT_GT(second.r, 180) << "level 2 does not look open in the next run";
    engine_.reset();
    again.Close();
    platform::log::GetSettings().frameLines = true;
}

// ---- the executable ----

// The velmora executable, its stdout and stderr on one pipe.
class GameProcess {
public:
    explicit GameProcess(const std::vector<std::string>& args) {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<char*> argv;
        std::vector<std::string> all = {VELMORA_EXE};
        all.insert(all.end(), args.begin(), args.end());
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, VELMORA_EXE, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        out_ = fdopen(fds[0], "r");
    }
    ~GameProcess() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            Wait();
        }
        if (out_) std::fclose(out_);
    }
    bool Started() const { return pid_ > 0 && out_; }
    pid_t Pid() const { return pid_; }

    /// Reads the output until a line containing `needle`; false at the end of the output.
    bool WaitForLine(const std::string& needle) {
        char line[4096];
        while (out_ && std::fgets(line, sizeof line, out_))
            if (std::string(line).find(needle) != std::string::npos) return true;
        return false;
    }
    /// Reads the rest of the output (so the game never blocks writing it), then reaps it.
    int Wait() {
        char buf[4096];
        while (out_ && std::fread(buf, 1, sizeof buf, out_) > 0) {
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        return status;
    }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
    bool reaped_ = false;
};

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

    GameProcess game({"--scene", "selection", "--store", storePath.string(), "--quiet-frame-log"});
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
TEST_F(MenuWalkE2E, TheGameEndedBySignalClosesItsStore) {
    testing_support::LogCapture log;
    struct Case {
        const char* how;
        std::vector<std::string> args;
        int signal;
    };
    const fs::path dir = FreshFolder("velmora_menu_signal");
    const std::vector<Case> cases = {
        {"headless", {"--headless", "--frames", "100000000"}, SIGTERM},
        {"in a window", {}, SIGINT},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const fs::path storePath = dir / ("store" + std::to_string(i) + ".sqlite");
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--scene", "selection", "--store", storePath.string()});
        GameProcess game(args);
        ASSERT_TRUE(game.Started()) << c.how;
        ASSERT_TRUE(game.WaitForLine("update")) << c.how << ": the vehicle screen never ran a frame";
        kill(game.Pid(), c.signal);
        const int status = game.Wait();
        ASSERT_TRUE(WIFEXITED(status)) << c.how << ": killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.how;
        EXPECT_TRUE(ClosedCleanly(storePath)) << c.how;
        platform::Store store = platform::Store::Open(storePath.string());
        EXPECT_EQ(store.GetInt("choice"), 1) << c.how;
    }
}

} // namespace
