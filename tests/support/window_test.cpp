/*
 * Runs the game in a window on a virtual display, so that tests can step it frame by frame, send
 * it input and check its pixels. The display has to exist before a window opens, and the window
 * and world before the engine. Input goes through the display server when xdotool can reach the
 * window, and otherwise through the window's own queue or a set of held keys. Either way the game
 * reacts only when later frames are run. World and click positions count y from the bottom, while
 * window and image positions count it from the top, so the helpers flip between them.
 */
#include "support/window_test.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/scenes/scene_manager.h"
#include "platform/render/camera.h"
#include "platform/testing/scenario_runner.h"

namespace testing_support {

namespace fs = std::filesystem;
using platform::Key;
using platform::Vec2;
using platform::Vec3;

namespace {

// A fixed step, whatever the real time taken: 45 frames advance the world by 0.75 seconds on a
// slow machine too.
constexpr float kFrameSeconds = 1.0f / 60.0f;
// Where the pointer goes to give the window the keyboard (window pixels from the top left): over
// the scene, clear of a level's controls.
constexpr int kKeyFocusX = 640, kKeyFocusY = 200;

bool HaveXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

// The display server's name of a key, or nullptr for keys it is never asked for.
const char* XKeyName(Key k) {
    // A key that ends in nullptr here makes Type and Hold skip the display server and use their
    // fallback.
    switch (k) {
    case Key::Escape: return "Escape";
    case Key::Return: return "Return";
    case Key::Space: return "space";
    case Key::Up: return "Up";
    case Key::Down: return "Down";
    case Key::Left: return "Left";
    case Key::Right: return "Right";
    case Key::Tab: return "Tab";
    case Key::F: return "f";
    case Key::W: return "w";
    case Key::A: return "a";
    case Key::S: return "s";
    case Key::D: return "d";
    case Key::V: return "v";
    case Key::LeftShift: return "Shift_L";
    default: return nullptr;
    }
}

} // namespace

void WindowTest::SetUp() {
    if (!frontend::VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not installed: no display to open a window on";
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    StartDisplay(kWidth, kHeight);
}

// Also runs after a skipped SetUp, so it has to cope with no display and no game. Frame lines are
// switched back on because OpenLevelInPlay turns them off in settings that outlive the fixture.
void WindowTest::TearDown() {
    CloseGame();
    display_.reset();
    platform::log::GetSettings().frameLines = true;
    platform::ResetStatics();
}

// The game is closed first because its window lives on the display being replaced.
void WindowTest::StartDisplay(int width, int height) {
    CloseGame();
    display_.reset();
    std::string error;
    display_ = frontend::VirtualDisplay::Start(width, height, &error);
    ASSERT_TRUE(display_) << error;
}

void WindowTest::OpenWindow(int width, int height) {
    window_.reset();
    held_.reset();
    std::string error;
    frontend::WindowOptions options;
    options.vsync = false;
    options.width = width;
    options.height = height;
    window_ = frontend::Window::Open(options, &error);
    ASSERT_TRUE(window_) << error;
}

void WindowTest::OpenGame(platform::Store* store, int width, int height) {
    CloseGame();
    world_ = std::make_unique<platform::World>();
    driven_ = world_.get();
    OpenWindow(width, height);
    // A failed ASSERT in OpenWindow returns only from OpenWindow, so the failure is checked here
    // before an engine is built without a window.
    if (HasFatalFailure()) return;
    engine_ = std::make_unique<platform::Engine>(*world_, platform::EngineOptions{.assetsRoot = VELMORA_TEST_ASSETS,
                                                                                  .store = store ? store : &store_});
}

void WindowTest::OpenLevelInPlay(const char* level, int framesAfterPlay) {
    OpenGame();
    if (HasFatalFailure()) return;
    platform::log::GetSettings().frameLines = false;
    ASSERT_TRUE(engine_->Scenes().LoadSceneNow(level)) << level;
    Frames(5);
    Click("Canvas/SkipLevels");
    Frames(45);
    Click("Canvas/MissionBriefing/Play");
    Frames(framesAfterPlay);
}

// The engine goes first because it was built on a reference to the world. driven_ is compared
// while world_ still holds its pointer; a driven_ that points to some other world is left alone.
void WindowTest::CloseGame() {
    engine_.reset();
    window_.reset();
    if (driven_ == world_.get()) driven_ = nullptr;
    world_.reset();
}

bool WindowTest::Frame() {
    platform::World& world = GameWorld();
    if (!window_->PumpEvents(world.Input())) return false;
    // Keys held by the fallback are pressed again each frame, after the window's events are read
    // and before the world steps, so that this step sees them.
    for (size_t k = 0; k < held_.size(); ++k)
        if (held_[k]) world.Input().PressKey(static_cast<Key>(k));
    world.Frame(kFrameSeconds);
    window_->Render(world);
    return true;
}

void WindowTest::Frames(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(Frame()) << "the window closed";
}

bool WindowTest::ThroughServer() const { return window_ && window_->NativeId() != 0 && HaveXdotool(); }

std::string WindowTest::ClickAt(Vec2 pixel) {
    const frontend::SurfaceSize s = window_->Size();
    // Turns drawable pixels from the bottom left into window units from the top left. With a scale
    // of 2 and a drawable height of 1440, (200, 1040) becomes x 100, y 200.
    const int x = int(pixel.x / s.ScaleX()), y = int((float(s.drawableHeight) - pixel.y) / s.ScaleY());
    const char* route = std::getenv("VELMORA_E2E_CLICKS"); // "queue" forces the fallback
    const bool viaServer = !route || std::string(route) != "queue";
    if (viaServer && ThroughServer()) {
        const std::string cmd = "xdotool mousemove --window " + std::to_string(window_->NativeId()) + " " +
                                std::to_string(x) + " " + std::to_string(y) + " click 1";
        if (std::system(cmd.c_str()) == 0) return "display server";
    }
    // The queue takes the original pixel, not the converted x and y.
    window_->PushClick(pixel);
    return "window event queue";
}

void WindowTest::Click(const char* path) {
    platform::GameObject* o = GameWorld().Find(path);
    ASSERT_NE(o, nullptr) << path;
    Vec2 at;
    std::string why;
    ASSERT_TRUE(platform::TapPoint(GameWorld(), *o, at, why)) << path << ": " << why;
    route_ = ClickAt(at);
}

void WindowTest::Type(Key key) {
    const char* name = XKeyName(key);
    if (name && ThroughServer()) {
        const std::string cmd = "xdotool key --window " + std::to_string(window_->NativeId()) + " " + name;
        if (std::system(cmd.c_str()) == 0) return;
    }
    window_->PushKey(key);
}

void WindowTest::Hold(Key key, bool down) {
    const char* name = XKeyName(key);
    if (name && ThroughServer()) {
        const std::string cmd = "xdotool mousemove --window " + std::to_string(window_->NativeId()) + " " +
                                std::to_string(kKeyFocusX) + " " + std::to_string(kKeyFocusY) + " " +
                                (down ? "keydown " : "keyup ") + name;
        if (std::system(cmd.c_str()) == 0) return;
    }
    held_[static_cast<size_t>(key)] = down;
    // Clearing the bit only stops Frame from pressing the key again, so the release is sent
    // explicitly.
    if (!down) GameWorld().Input().ReleaseKey(key);
}

frontend::Image WindowTest::Shot(const char* docsName) {
    // One file per process: several checkouts may run these tests on one machine at once.
    const std::string path = (fs::temp_directory_path() / ("velmora_e2e_shot_" + std::to_string(::getpid()) + ".png")).string();
    EXPECT_TRUE(window_->SaveScreenshot(path));
    frontend::Image img;
    std::string error;
    EXPECT_TRUE(frontend::LoadImage(path, img, &error)) << error;
    fs::remove(path);
    if (docsName) DocsShot(docsName);
    return img;
}

void WindowTest::DocsShot(const char* docsName) {
    if (const char* dir = std::getenv("VELMORA_SCREENSHOT_DIR")) {
        EXPECT_TRUE(window_->SaveScreenshot(std::string(dir) + "/" + docsName)) << docsName;
    }
}

Rgb WindowTest::PixelOf(const frontend::Image& img, Vec2 bottomLeft) {
    uint8_t p[4] = {};
    // Flips y to image rows: in an image 720 high, y 0 reads row 719 and y 719 reads row 0.
    // Fractions are cut off first.
    img.Pixel(int(bottomLeft.x), img.height - 1 - int(bottomLeft.y), p);
    return {p[0], p[1], p[2]};
}

Vec2 WindowTest::OnScreen(Vec3 point) {
    const platform::Camera* cam = platform::Camera::Main(GameWorld());
    EXPECT_NE(cam, nullptr) << "no main camera";
    if (!cam) return {};
    const Vec3 s = cam->WorldToScreenPoint(point);
    return {s.x, s.y};
}

// Splits the path at the first slash: "Canvas/MissionBriefing/Play" looks for a parentless
// "Canvas", then for "MissionBriefing/Play" below it. A root of the right name without that child
// is passed over, so a later root of the same name can still match.
platform::GameObject* WindowTest::Lookup(const std::string& path) {
    const size_t slash = path.find('/');
    const std::string root = path.substr(0, slash);
    platform::GameObject* found = nullptr;
    GameWorld().ForEachObject([&](platform::GameObject& o) {
        if (found || o.GetTransform().Parent() || o.Name() != root) return;
        if (slash == std::string::npos) {
            found = &o;
        } else if (platform::Transform* t = o.GetTransform().Find(path.substr(slash + 1))) {
            found = &t->Owner();
        }
    });
    return found;
}

bool WindowTest::Active(const std::string& path) {
    platform::GameObject* o = Lookup(path);
    EXPECT_NE(o, nullptr) << path;
    // A missing object fails the test but lets it go on, with false as the answer.
    return o && o->ActiveInHierarchy();
}

fs::path WindowTest::FreshFolder(const char* name) {
    const fs::path dir = fs::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid()));
    // Clears what an earlier call with the same name, or an earlier process with the same id, left
    // behind.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

} // namespace testing_support
