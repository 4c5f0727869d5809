// In-world taps: the first collider under the pointer, on the press frame only,
// and never a press the interface took.
#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_system.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "state/WorldTap.h"
#include "support/log_capture.h"

using namespace platform;
using game::InterfaceTakes;

namespace {

// A camera 10 m in front of a box at the origin (seen at the screen's centre), and a canvas.
struct Taps : ::testing::Test {
    World world;
    PhysicsSystem physics;
    UiSystem ui;
    Camera* camera = nullptr;
    GameObject* box = nullptr;
    GameObject* canvas = nullptr;
    testing_support::LogCapture log;

    void SetUp() override {
        world.Input().SetScreenSize({800, 600});
        physics.Install(world);
        ui.Install(world);
        GameObject& eye = world.CreateObject("Main Camera");
        eye.GetTransform().SetPosition({0, 0, -10});
        camera = &eye.AddComponent<Camera>();
        box = &world.CreateObject("Button_resume");
        box->AddComponent<BoxCollider>();
        canvas = &world.CreateObject("Canvas");
        canvas->AddComponent<Canvas>().referenceResolution = {800, 600};
    }
    // An interface element over the screen's centre.
    GameObject& Over(const char* name) {
        GameObject& o = world.CreateObject(name, &canvas->GetTransform());
        RectTransform& rt = o.AddComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = {0.5f, 0.5f};
        rt.sizeDelta = {200, 200};
        o.AddComponent<Image>();
        return o;
    }
    GameObject* TapCentre(InterfaceTakes takes = InterfaceTakes::Controls) {
        world.Input().BeginFrame(); // the last press lets go first
        world.Input().ReleasePointer();
        world.Frame(1 / 60.f);
        world.Input().BeginFrame();
        world.Input().SetPointerPosition({400, 300});
        world.Input().PressPointer();
        world.Frame(1 / 60.f);
        return game::TappedObject(world, *camera, LayerMask::kDefault, takes);
    }
};

TEST_F(Taps, ThePressFrameHitsTheFirstColliderUnderThePointer) {
    EXPECT_EQ(TapCentre(), box);
    world.Input().BeginFrame(); // still held, no new press
    world.Frame(1 / 60.f);
    EXPECT_EQ(game::TappedObject(world, *camera), nullptr);
    EXPECT_EQ(game::PointedObject(world, *camera), box) << "pointing needs no press";
    world.Input().SetPointerPosition({10, 10});
    EXPECT_EQ(game::PointedObject(world, *camera), nullptr);
}

TEST_F(Taps, APressTheInterfaceTookReachesNothingBehindIt) {
    GameObject& panel = Over("Panel");
    EXPECT_EQ(TapCentre(), box) << "a bare panel takes no press from the world by default";
    EXPECT_EQ(TapCentre(InterfaceTakes::Elements), nullptr) << "unless the screen says any element takes it";

    panel.AddComponent<Button>();
    EXPECT_EQ(TapCentre(), nullptr) << "a control took the press";
    panel.SetActive(false);
    EXPECT_EQ(TapCentre(InterfaceTakes::Elements), box);
}

} // namespace
