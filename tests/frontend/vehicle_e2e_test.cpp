// The vehicle in the real window on a private virtual display: in level 16 the
// player stands by the parked vehicle, ENTER is clicked through the display
// server, W held drives it up the snowy street through a snowman in its way
// (seen on screenshots), S brakes and V gets the player out beside it; a game
// controller's right trigger drives it and its left trigger brakes.
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/scenes/scene_manager.h"
#include "support/log_capture.h"
#include "support/window_test.h"

namespace {

using platform::Key;
using platform::Vec3;

class VehicleE2E : public testing_support::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        OpenLevelInPlay("level16");
        if (HasFatalFailure()) return;
        player_ = world_->Find("Pakistan");
        car_ = world_->Find("Pickup(Clone)");
        ASSERT_TRUE(player_ && car_) << "the player and the vehicle chosen (model 1) are in the level";
    }
    template <class T>
    T& Field(const char* type, const char* field) {
        platform::Component* c = car_->GetComponent(*platform::FindComponentType(type));
        EXPECT_TRUE(c) << type;
        return platform::FindField(c->Type(), field)->Ref<T>(*c);
    }
    // The player steps up to the driver's door and clicks ENTER.
    void GetIn() {
        player_->GetTransform().SetPosition(car_->GetTransform().Position() + Vec3{-2.5f, 0, 0});
        ASSERT_TRUE(FramesUntil([&] { return Active("Pickup(Clone)/EnterCanvas/Enter"); }, 10))
            << "ENTER shows beside the vehicle";
        DocsShot("vehicle_enter.png");
        Click("Pickup(Clone)/EnterCanvas/Enter");
        ASSERT_TRUE(FramesUntil([&] { return Field<bool>("VehicleEntry", "isDriving"); }, 10)) << "the click gets the player in";
        EXPECT_FALSE(player_->ActiveSelf());
    }

    testing_support::LogCapture log_;
    platform::GameObject* player_ = nullptr;
    platform::GameObject* car_ = nullptr;
};

TEST_F(VehicleE2E, EnterClickedWDrivesUpTheStreetAndVGetsOut) {
    GetIn();
    if (HasFatalFailure()) return;
    // A snowman stands in the road ahead.
    platform::GameObject* snowman = world_->Find("Snowmen/Snowman2");
    ASSERT_TRUE(snowman);
    const Vec3 from = car_->GetTransform().Position();
    snowman->GetTransform().SetPosition(from + Vec3{0, 0, 16});
    const platform::ObjectRef standing = snowman;
    Hold(Key::W, true);
    Frames(90);
    EXPECT_GT(car_->GetTransform().Position().z - from.z, 6.0f) << "W held for a second and a half drives it up the street";
    EXPECT_GT(Field<float>("Vehicle", "speed"), 5.0f);
    EXPECT_EQ(Field<int>("Vehicle", "groundedWheels"), 4) << "on its four wheels";
    EXPECT_TRUE(FramesUntil([&] { return !standing; }, 90))
        << "the snowman in the way is run down; vehicle at " << car_->GetTransform().Position().x << ", "
        << car_->GetTransform().Position().z;
    Frames(10);
    DocsShot("vehicle_snowman.png");
    Hold(Key::W, false);

    // S brakes; V gets the player out once it has slowed, beside it.
    Hold(Key::S, true);
    Frames(40);
    Hold(Key::S, false);
    Hold(Key::V, true);
    Frames(2);
    Hold(Key::V, false);
    EXPECT_TRUE(FramesUntil([&] { return player_->ActiveSelf(); }, 180))
        << "V gets the player out; at " << car_->GetTransform().Position().x << " " << car_->GetTransform().Position().z
        << " speed " << Field<float>("Vehicle", "speed") << " leaving " << Field<bool>("VehicleEntry", "leaving");
    EXPECT_FALSE(Field<bool>("VehicleEntry", "isDriving"));
    EXPECT_LT(platform::Distance(player_->GetTransform().Position(), car_->GetTransform().Position()), 4.0f)
        << "beside the vehicle";
}

TEST_F(VehicleE2E, AControllersTriggersDriveAndBrake) {
    GetIn();
    if (HasFatalFailure()) return;
    window_->PushControllerTrigger(true, 1.0f);
    Frames(60);
    const float driving = Field<float>("Vehicle", "speed");
    EXPECT_GT(driving, 4.0f) << "the right trigger drives on";
    window_->PushControllerTrigger(true, 0.0f);
    window_->PushControllerTrigger(false, 1.0f);
    Frames(45);
    EXPECT_LT(Field<float>("Vehicle", "speed"), driving * 0.4f) << "the left trigger brakes";
    window_->PushControllerTrigger(false, 0.0f);
    Frames(2);
    EXPECT_FALSE(world_->Input().GetKey(Key::LeftTrigger)) << "let go, the trigger is up again";
}

} // namespace
