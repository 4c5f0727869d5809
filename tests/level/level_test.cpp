// Level core behaviour that scenarios cannot express: a pointer held down
// without a new press.
#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "platform/scenes/scene_manager.h"
#include "support/log_capture.h"

using namespace platform;

namespace {

TEST(InWorldButtons, AHeldPointerWithoutANewPressDoesNothing) {
    testing_support::LogCapture log;
    World world;
    Engine engine(world, {.assetsRoot = VELMORA_TEST_ASSETS});
    ASSERT_TRUE(engine.Scenes().LoadSceneNow("level1"));
    world.Frame(1 / 60.f);

    GameObject* button = world.Find("Button_main");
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

} // namespace
