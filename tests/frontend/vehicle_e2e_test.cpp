// The vehicle in the real window on a private virtual display: in level 16 the
// player stands by the parked vehicle, ENTER is clicked through the display
// server, W held drives it up the snowy street (seen on screenshots), and V
// gets the player out again beside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frontend/image_io.h"
#include "frontend/virtual_display.h"
#include "frontend/window.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/camera.h"
#include "platform/scenes/scene_manager.h"
#include "platform/store/store.h"
#include "platform/testing/scenario_runner.h"
#include "support/log_capture.h"

namespace {

namespace fs = std::filesystem;
using platform::Key;
using platform::Vec2;
using platform::Vec3;

bool HaveXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

class VehicleE2E : public ::testing::Test {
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
        store_ = std::make_unique<platform::Store>(platform::Store::OpenInMemory());
        engine_ = std::make_unique<platform::Engine>(world_, platform::EngineOptions{.assetsRoot = VELMORA_TEST_ASSETS,
                                                                                     .store = store_.get()});
        platform::log::GetSettings().frameLines = false;
        ASSERT_TRUE(engine_->Scenes().LoadSceneNow("level16"));
        Frames(5);
        Click("Canvas/SkipLevels");
        Frames(45);
        Click("Canvas/MissionBriefing/Play");
        Frames(30);
    }
    void TearDown() override {
        platform::log::GetSettings().frameLines = true;
        engine_.reset();
        window_.reset();
        display_.reset();
        platform::ResetStatics();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(window_->PumpEvents(world_.Input()));
            for (Key k : fallbackHeld_) world_.Input().PressKey(k);
            world_.Frame(1.0f / 60.0f);
            window_->Render(world_);
        }
    }
    std::string WindowId() const { return std::to_string(window_->NativeId()); }
    // A key held or let go through the display server (the pointer over the scene gives the
    // window the keyboard); without the tool, straight into the frame's input.
    void SendKey(const char* name, platform::Key key, bool down) {
        if (HaveXdotool() && window_->NativeId() != 0) {
            const std::string cmd = "xdotool mousemove --window " + WindowId() + " 640 200 " +
                                    (down ? "keydown " : "keyup ") + name;
            if (std::system(cmd.c_str()) == 0) return;
        }
        std::erase(fallbackHeld_, key);
        if (down)
            fallbackHeld_.push_back(key);
        else
            world_.Input().ReleaseKey(key);
    }
    void Click(const char* path) {
        platform::GameObject* o = world_.Find(path);
        ASSERT_NE(o, nullptr) << path;
        Vec2 at;
        std::string why;
        ASSERT_TRUE(platform::TapPoint(world_, *o, at, why)) << path << ": " << why;
        const frontend::SurfaceSize s = window_->Size();
        const int x = int(at.x / s.ScaleX()), y = int((float(s.drawableHeight) - at.y) / s.ScaleY());
        if (HaveXdotool() && window_->NativeId() != 0) {
            const std::string cmd = "xdotool mousemove --window " + WindowId() + " " + std::to_string(x) + " " +
                                    std::to_string(y) + " click 1";
            if (std::system(cmd.c_str()) == 0) return;
        }
        window_->PushClick(at);
    }
    void Shot(const char* name) {
        const std::string path = (fs::temp_directory_path() / name).string();
        EXPECT_TRUE(window_->SaveScreenshot(path));
        frontend::Image img;
        std::string error;
        EXPECT_TRUE(frontend::LoadImage(path, img, &error)) << error;
        EXPECT_GT(img.width, 0);
        if (const char* dir = std::getenv("VELMORA_SCREENSHOT_DIR")) window_->SaveScreenshot(std::string(dir) + "/" + name);
    }
    template <class T>
    T& Field(platform::GameObject& o, const char* type, const char* field) {
        platform::Component* c = o.GetComponent(*platform::FindComponentType(type));
        EXPECT_TRUE(c) << type;
        return platform::FindField(c->Type(), field)->Ref<T>(*c);
    }

    std::unique_ptr<frontend::VirtualDisplay> display_;
    testing_support::LogCapture log_;
    platform::World world_;
    std::unique_ptr<frontend::Window> window_;
    std::unique_ptr<platform::Store> store_;
    std::unique_ptr<platform::Engine> engine_;
    std::vector<platform::Key> fallbackHeld_;
};

TEST_F(VehicleE2E, EnterClickedWDrivesUpTheStreetAndVGetsOut) {
    platform::GameObject* player = world_.Find("Pakistan");
    platform::GameObject* car = world_.Find("Pickup(Clone)");
    ASSERT_TRUE(player && car);
    // The player steps up to the driver's door.
    player->GetTransform().SetPosition(car->GetTransform().Position() + Vec3{-2.5f, 0, 0});
    Frames(3);
    platform::GameObject* enter = world_.Find("Pickup(Clone)/EnterCanvas/Enter");
    ASSERT_TRUE(enter && enter->ActiveInHierarchy()) << "ENTER shows beside the vehicle";
    Click("Pickup(Clone)/EnterCanvas/Enter");
    Frames(3);
    ASSERT_TRUE(Field<bool>(*car, "VehicleEntry", "isDriving")) << "the click gets the player in";
    EXPECT_FALSE(player->ActiveSelf());
    Shot("vehicle_parked.png");

    const Vec3 from = car->GetTransform().Position();
    SendKey("w", Key::W, true);
    Frames(90);
    const float speed = Field<float>(*car, "Vehicle", "speed");
    Shot("vehicle_driving.png");
    const Vec3 to = car->GetTransform().Position();
    EXPECT_GT(to.z - from.z, 6.0f) << "W held for a second and a half drives it up the street";
    EXPECT_GT(speed, 5.0f);
    EXPECT_EQ(Field<int>(*car, "Vehicle", "groundedWheels"), 4) << "on its four wheels";
    // On up the road, where the snowmen stand (a picture of the first one it blows up).
    platform::GameObject* snowmen = world_.Find("Snowmen");
    ASSERT_TRUE(snowmen);
    const size_t standing = snowmen->GetTransform().ChildCount();
    for (int i = 0; i < 150 && snowmen->GetTransform().ChildCount() == standing; ++i) Frames(1);
    if (snowmen->GetTransform().ChildCount() < standing) {
        Frames(12);
        Shot("vehicle_snowman.png");
    }
    SendKey("w", Key::W, false);

    // Brake on S, then V gets the player out once it has slowed.
    SendKey("s", Key::S, true);
    Frames(40);
    SendKey("s", Key::S, false);
    SendKey("v", Key::V, true);
    Frames(2);
    SendKey("v", Key::V, false);
    Frames(120);
    EXPECT_TRUE(player->ActiveSelf()) << "V gets the player out";
    EXPECT_FALSE(Field<bool>(*car, "VehicleEntry", "isDriving"));
    EXPECT_LT(platform::Distance(player->GetTransform().Position(), car->GetTransform().Position()), 4.0f)
        << "beside the vehicle";
}

} // namespace
