// A character in the real window: its skinned body drawn with its materials, and
// a whole new material array swapped onto the body showing on screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/image_io.h"
#include "frontend/virtual_display.h"
#include "frontend/window.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/data/asset_registry.h"
#include "platform/data/content_library.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/scenes/scene_manager.h"
#include "support/log_capture.h"

namespace {

using platform::Vec3;

const char* const kScene = R"({ "name": "one boy", "objects": [
  { "name": "Main Camera", "tag": "MainCamera", "position": [0, 1.2, -2.6], "rotation": [4, 0, 0],
    "components": [ { "type": "Camera", "fields": { "fieldOfView": 45, "backgroundColor": [0.05, 0.06, 0.1, 1] } } ] },
  { "name": "Sun", "rotation": [30, 20, 0], "components": [ { "type": "Light", "fields": { "type": 0, "intensity": 1.0 } } ] },
  { "template": "characters/Boy", "name": "Boy", "rotation": [0, 180, 0] } ] })";

struct Rgb {
    int r, g, b;
};

class CharactersE2E : public ::testing::Test {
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
    }
    void TearDown() override {
        window_.reset();
        display_.reset();
    }

    // The colour on screen where a point of the world is drawn.
    Rgb PixelAt(platform::World& world, Vec3 point) {
        const platform::Camera* cam = platform::Camera::Main(world);
        if (!cam) {
            ADD_FAILURE() << "no main camera";
            return {0, 0, 0};
        }
        const Vec3 s = cam->WorldToScreenPoint(point);
        const std::string path = (std::filesystem::temp_directory_path() / "velmora_characters_e2e.png").string();
        EXPECT_TRUE(window_->SaveScreenshot(path));
        frontend::Image img;
        std::string error;
        EXPECT_TRUE(frontend::LoadImage(path, img, &error)) << error;
        std::filesystem::remove(path);
        uint8_t p[4] = {};
        img.Pixel(int(s.x), img.height - 1 - int(s.y), p);
        return {p[0], p[1], p[2]};
    }

    std::unique_ptr<frontend::VirtualDisplay> display_;
    std::unique_ptr<frontend::Window> window_;
};

TEST_F(CharactersE2E, AMaterialArraySwappedOnTheBodyShowsInTheWindow) {
    testing_support::LogCapture log;
    platform::World world;
    world.Input().SetScreenSize({1280, 720});
    platform::Engine engine(world, {.assetsRoot = VELMORA_TEST_ASSETS});
    platform::ProblemList problems;
    auto scene = engine.Content().ParseSceneText(kScene, "one_boy.json", problems);
    ASSERT_TRUE(scene);
    engine.Scenes().LoadSceneNow(scene);
    auto frame = [&] {
        ASSERT_TRUE(window_->PumpEvents(world.Input()));
        world.Frame(1.0f / 60.0f);
        window_->Render(world);
    };
    for (int i = 0; i < 5; ++i) frame();

    platform::GameObject* boy = world.Find("Boy");
    ASSERT_TRUE(boy);
    platform::Transform* chest = boy->GetTransform().Find("Hips/Spine/Chest");
    ASSERT_TRUE(chest);
    // The front of the chest, a little below the hoodie's light stripe.
    const Vec3 front = chest->Position() + Vec3{0, 0.02f, -0.14f};
    const Rgb hoodie = PixelAt(world, front);
    EXPECT_GT(hoodie.b, hoodie.r + 40) << "the cyan hoodie: " << hoodie.r << "," << hoodie.g << "," << hoodie.b;

    // The low-health look: every slot of the body mesh takes a red material.
    auto* body = boy->GetTransform().GetChild(0)->Owner().GetComponent<platform::SkinnedMeshRenderer>();
    ASSERT_TRUE(body);
    platform::AssetRegistry& assets = *world.Service<platform::AssetRegistry>();
    const auto red = assets.Find<platform::AssetKind::Material>("characters/boy_lowhealth");
    ASSERT_TRUE(red);
    const std::vector<platform::MaterialAsset> swapped(body->materials.size(), red);
    body->SetMaterials(swapped);
    for (int i = 0; i < 3; ++i) frame();
    const Rgb hurt = PixelAt(world, front);
    EXPECT_GT(hurt.r, hurt.b + 40) << "the swapped materials: " << hurt.r << "," << hurt.g << "," << hurt.b;
}

} // namespace
