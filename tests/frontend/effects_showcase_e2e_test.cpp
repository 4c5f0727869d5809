// The effects showcase in the real window on a private virtual display: a click on its FIRE
// button through the display server plays the fire set, and the point markers appear over the
// scene only while the debug overlay is shown.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "frontend/image_io.h"
#include "frontend/virtual_display.h"
#include "frontend/window.h"
#include "platform/anim/animation.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/camera.h"
#include "platform/render/particle_system.h"
#include "platform/scenes/scene_manager.h"
#include "platform/store/store.h"
#include "platform/testing/scenario_runner.h"
#include "support/log_capture.h"

namespace {

namespace fs = std::filesystem;
using platform::Vec2;
using platform::Vec3;

// A left click at a pixel (origin bottom-left) through the display server when the pointer
// tool is there, else through the window's own event queue.
void ClickAt(frontend::Window& window, Vec2 pixel) {
    const frontend::SurfaceSize s = window.Size();
    const int x = int(pixel.x / s.ScaleX()), y = int((float(s.drawableHeight) - pixel.y) / s.ScaleY());
    const uint64_t id = window.NativeId();
    if (id != 0 && std::system("command -v xdotool >/dev/null 2>&1") == 0) {
        const std::string cmd = "xdotool mousemove --window " + std::to_string(id) + " " + std::to_string(x) + " " +
                                std::to_string(y) + " click 1";
        if (std::system(cmd.c_str()) == 0) return;
    }
    window.PushClick(pixel);
}

class EffectsShowcaseE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (!frontend::VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not installed: no display to open a window on";
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        display_ = frontend::VirtualDisplay::Start(1280, 720, &error);
        ASSERT_TRUE(display_) << error;
        frontend::WindowOptions options;
        options.vsync = false;
        window_ = frontend::Window::Open(options, &error);
        ASSERT_TRUE(window_) << error;
        engine_ = std::make_unique<platform::Engine>(world_, platform::EngineOptions{.assetsRoot = VELMORA_TEST_ASSETS,
                                                                                     .store = &store_});
    }
    void TearDown() override {
        engine_.reset();
        window_.reset();
        display_.reset();
        platform::ResetStatics();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(window_->PumpEvents(world_.Input()));
            world_.Frame(1.0f / 60.0f);
            window_->Render(world_);
        }
    }
    frontend::Image Shot(const char* docsName) {
        // One file per process: several checkouts may run this test at once on one machine.
        const std::string path =
            (fs::temp_directory_path() / ("velmora_effects_showcase_" + std::to_string(getpid()) + ".png")).string();
        EXPECT_TRUE(window_->SaveScreenshot(path));
        frontend::Image img;
        std::string error;
        EXPECT_TRUE(frontend::LoadImage(path, img, &error)) << error;
        if (const char* dir = std::getenv("VELMORA_SCREENSHOT_DIR")) window_->SaveScreenshot(std::string(dir) + "/" + docsName);
        fs::remove(path);
        return img;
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

    std::unique_ptr<frontend::VirtualDisplay> display_;
    std::unique_ptr<frontend::Window> window_;
    platform::World world_;
    platform::Store store_ = platform::Store::OpenInMemory();
    std::unique_ptr<platform::Engine> engine_;
};

TEST_F(EffectsShowcaseE2E, FireButtonPlaysItsSetAndMarkersShowOnlyWithTheOverlay) {
    testing_support::LogCapture log;
    ASSERT_TRUE(engine_->Scenes().LoadStandaloneSceneNow("effects_showcase"));
    platform::Animation* anim = world_.Find("Showcase")->GetComponent<platform::Animation>();
    ASSERT_NE(anim, nullptr);
    Frames(2);
    ASSERT_TRUE(anim->IsPlaying("Magic")) << "the opening magic set";
    for (int i = 0; i < 600 && anim->IsPlaying(); ++i) Frames(1);
    ASSERT_FALSE(anim->IsPlaying());

    platform::Vec2 at;
    std::string why;
    ASSERT_TRUE(platform::TapPoint(world_, *world_.Find("Buttons/FireButton"), at, why)) << why;
    ClickAt(*window_, at);
    for (int i = 0; i < 60 && !anim->IsPlaying("Fire"); ++i) Frames(1);
    EXPECT_TRUE(anim->IsPlaying("Fire"));
    EXPECT_TRUE(world_.Find("Showcase/FireCore")->GetComponent<platform::ParticleSystem>()->IsPlaying());
    Frames(40);
    const frontend::Image plain = Shot("effects_showcase.png");

    const Vec3 marker = world_.Find("WindVane/Patrol")->GetTransform().Position();
    const Vec3 onScreen = platform::Camera::Main(world_)->WorldToScreenPoint(marker);
    const Vec2 centre{onScreen.x, onScreen.y};
    EXPECT_EQ(MagentaAround(plain, centre, 14), 0) << "no marker in the game's own picture";
    window_->SetOverlayVisible(true);
    Frames(2);
    const frontend::Image debug = Shot("effects_markers.png");
    EXPECT_GT(MagentaAround(debug, centre, 14), 10) << "the patrol point's magenta sphere";
    window_->SetOverlayVisible(false);
}

} // namespace
