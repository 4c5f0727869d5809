// The vehicle on a flat yard, built in code: it rests on its springs where its
// wheels were placed, drives up to its top speed and no further, brakes,
// reverses, steers less at speed, is set back on its wheels after a roll, comes
// home after falling off the world, runs enemies down through their own
// ApplyDamage, holds a patrol it bumps into, and says what is wrong with a bad
// set-up without driving.
#include <gtest/gtest.h>

#include <cmath>

#include "enemies/Shooter.h"
#include "level/TimeController.h"
#include "platform/core/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "player/CharacterMove.h"
#include "support/allocation_counter.h"
#include "support/log_capture.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleWheel.h"

namespace game {
namespace {

using namespace platform;

// Drives a simulated car in 0.02-second frames and judges it by what the physics made of the
// controls. A test builds the car and whatever it is to meet, sets throttle, steering and
// handbrake with SetInput, runs Seconds, then checks speed, position, wheel fields or the captured
// log. Input stays in force until the next SetInput, so one call can be followed by several timed
// checks. The bounds depend on those run times, so a change to the step or to the car's build can
// upset them.
constexpr float kStep = 0.02f;

class VehicleYard : public ::testing::Test {
protected:
    void SetUp() override {
        physics.Install(world);
        GameObject& ground = world.CreateObject("Ground");
        // A slab 1 thick centred at -0.5 has its top at y = 0. It reaches 600 from the origin
        // along x and z.
        ground.GetTransform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().size = {1200, 1, 1200};
    }
    void TearDown() override {
        // The objects go while physics is still installed, so bodies and colliders are not torn
        // down after their system has left the world.
        world.Clear();
        physics.Uninstall(world);
    }

    // The pickup's build: 1400 kg, a chassis box above four 0.45-unit wheels.
    Vehicle& Car(Vec3 at = {}, int wheels = 4, bool body = true) {
        GameObject& car = world.CreateObject("Car");
        car.SetLayer(10);
        car.GetTransform().SetPosition(at);
        if (body) car.AddComponent<Rigidbody>().mass = 1400;
        BoxCollider& box = car.AddComponent<BoxCollider>();
        box.size = {1.95f, 1.3f, 4.1f};
        // With a height of 1.3 the box spans y 0.5 to 1.8, so on level ground it clears the slab
        // and the wheels carry the car. The nose is at z = 2.05.
        box.center = {0, 1.15f, 0};
        Vehicle& v = car.AddComponent<Vehicle>();
        // Wheel centres at 0.45 with a radius of 0.45 touch the ground when the car's origin is at
        // y = 0. The front pair comes first because the loop takes both name and steering from i <
        // 2.
        const Vec3 places[] = {{-0.95f, 0.45f, 1.3f}, {0.95f, 0.45f, 1.3f}, {-0.95f, 0.45f, -1.3f}, {0.95f, 0.45f, -1.3f}};
        for (int i = 0; i < wheels; ++i) {
            GameObject& wheel = world.CreateObject(i < 2 ? "Front" : "Rear", &car.GetTransform());
            wheel.GetTransform().SetLocalPosition(places[i]);
            VehicleWheel& w = wheel.AddComponent<VehicleWheel>();
            w.radius = 0.45f;
            w.steers = i < 2;
            world.CreateObject("Tyre", &wheel.GetTransform());
        }
        return v;
    }
    void Seconds(float s) {
        // Rounded, since truncating could lose a frame when the float quotient falls just short of
        // a whole number; Seconds(0.1f) is 5 frames.
        for (int i = 0; i < int(std::lround(s / kStep)); ++i) world.Frame(kStep);
    }
    static VehicleWheel& Wheel(Vehicle& v, int i) {
        // Wheels are the car's direct children in the order Car made them: 0 and 1 in front, 2 and
        // 3 behind. The index must be below the wheel count given to Car.
        return *v.GetTransform().GetChild(size_t(i) + 0)->Owner().GetComponent<VehicleWheel>();
    }

    // Declared before the world and so destroyed after it, which keeps the capture in place for
    // the world's whole life.
    testing_support::LogCapture log;
    World world;
    PhysicsSystem physics;
};

TEST_F(VehicleYard, RestsOnItsSpringsWhereItsWheelsWerePlaced) {
    Vehicle& v = Car();
    Seconds(3);
    EXPECT_EQ(v.WheelCount(), 4u);
    EXPECT_EQ(v.groundedWheels, 4);
    EXPECT_NEAR(v.GetTransform().Position().y, 0.0f, 0.03f) << "the springs' sag was allowed for";
    EXPECT_LT(std::fabs(v.speed), 0.05f);
    EXPECT_TRUE(v.Upright());
    const Vec3 wheel = Wheel(v, 0).GetTransform().Position();
    EXPECT_NEAR(wheel.y, 0.45f, 0.05f) << "the wheel drawn where it touches the ground";

    // At rest the step allocates nothing.
    Seconds(0.2f);
    // Read after 3.2 seconds of stepping, so start-up growth is not charged to the 25 frames
    // measured next.
    const long before = testing_support::AllocationCount();
    Seconds(0.5f);
    EXPECT_EQ(testing_support::AllocationCount(), before);
}

TEST_F(VehicleYard, DrivesUpToTopSpeedBrakesAndReversesNoFasterThanItsLimit) {
    Vehicle& v = Car();
    Seconds(1);
    v.SetInput(1, 0, false);
    Seconds(1);
    const float pulling = v.speed;
    EXPECT_GT(pulling, 4.0f);
    // A wheel that rolls without slipping turns at speed / radius: at 4.5 the rate is 10, and the
    // check accepts anything above 9.
    EXPECT_GT(Wheel(v, 2).spinSpeed, pulling / 0.45f * 0.9f) << "the wheels roll with the ground";
    Seconds(7);
    EXPECT_EQ(v.groundedWheels, 4);
    EXPECT_GT(v.speed, v.topSpeed * 0.85f);
    EXPECT_LE(v.speed, v.topSpeed + 0.3f) << "no faster than its top speed";
    EXPECT_NEAR(v.GetTransform().Position().x, 0.0f, 0.5f) << "straight ahead with the wheels straight";

    v.SetInput(0.5f, 1, false);
    Seconds(0.5f);
    // Steering has been held at full for 25 frames, so an angle under 60% of maxSteer comes from
    // the speed and not from a small input.
    const float lockAtSpeed = Wheel(v, 0).steerAngle;
    EXPECT_GT(lockAtSpeed, 0.0f);
    EXPECT_LT(lockAtSpeed, v.maxSteer * 0.6f) << "less lock at speed";
    EXPECT_EQ(Wheel(v, 2).steerAngle, 0.0f);

    // One unchanged input covers both phases: full back throttle first has to take the speed off,
    // then, within 9 seconds in all, drive the car backwards.
    v.SetInput(-1, 0, false);
    Seconds(4);
    EXPECT_LT(v.speed, 1.0f) << "back on the stick brakes";
    Seconds(5);
    EXPECT_LT(v.speed, -1.0f) << "and then reverses";
    EXPECT_GE(v.speed, -v.reverseSpeed - 0.3f);

    v.SetInput(0, 0, true);
    Seconds(3);
    EXPECT_LT(std::fabs(v.speed), 0.2f) << "the handbrake holds it";

    // No frame runs before the checks, so SetInput itself must turn a NaN throttle into 0 and
    // clamp a steering of 7 to 1.
    v.SetInput(NAN, 7, false);
    EXPECT_EQ(v.throttle, 0.0f);
    EXPECT_EQ(v.steering, 1.0f);
}

TEST_F(VehicleYard, SetBackOnItsWheelsAfterLyingOnItsRoof) {
    Vehicle& v = Car({0, 3, 0});
    // Rolled by 180 the roof hangs 1.8 below the origin, so from y = 3 it starts 1.2 above the
    // ground. The yaw of 30 gives the car a heading that righting has to preserve.
    v.GetTransform().SetRotation(Quat::Euler({0, 30, 180}));
    Seconds(1.5f);
    EXPECT_FALSE(v.Upright());
    // The wait follows the car's own righting time, with 2 seconds more to drop and settle on its
    // springs.
    Seconds(v.righting + 2);
    EXPECT_TRUE(v.Upright());
    EXPECT_EQ(v.groundedWheels, 4);
    EXPECT_NEAR(std::fabs(v.GetTransform().EulerAngles().y - 30), 0.0f, 2.0f) << "facing the way it faced";
}

TEST_F(VehicleYard, FallenOffTheWorldItComesBackWhereItBegan) {
    Vehicle& v = Car({0, 0.05f, 100});
    Seconds(0.5f);
    // The ground ends at x = 600, so here the car can only fall. Its start at z = 100 tells a
    // return to that place from a reset to the world origin.
    v.GetTransform().SetPosition({1000, 0, 0}); // over no ground
    Seconds(4);
    EXPECT_LT(Distance(v.GetTransform().Position(), {0, 0, 100}), 1.5f);
}

TEST_F(VehicleYard, RunningAnEnemyDownKillsItThroughItsApplyDamageAndAPatrolIsHeld) {
    Vehicle& v = Car();
    GameObject& zombie = world.CreateObject("Zombie");
    zombie.SetTag("Enemy");
    zombie.GetTransform().SetPosition({0, 0, 25});
    CapsuleCollider& body = zombie.AddComponent<CapsuleCollider>();
    body.radius = 0.4f;
    body.height = 1.8f;
    body.center = {0, 0.9f, 0};
    Shooter& shooter = zombie.AddComponent<Shooter>();
    shooter.lives = 10;
    GameObject& head = world.CreateObject("Head", &zombie.GetTransform()); // a collider of its own, met first
    head.GetTransform().SetLocalPosition({0, 1.6f, -0.1f});
    head.AddComponent<SphereCollider>().radius = 0.25f;
    GameObject& walker = world.CreateObject("Walker");
    walker.GetTransform().SetPosition({0, 0, 70});
    CapsuleCollider& walkerBody = walker.AddComponent<CapsuleCollider>();
    walkerBody.radius = 0.4f;
    walkerBody.center = {0, 1, 0};
    CharacterMove& patrol = walker.AddComponent<CharacterMove>();

    // The reference tests false once the Shooter is gone, so it can be asked after the kill, when
    // a plain pointer would dangle.
    const ComponentRef<Shooter> hit = &shooter;
    // The counter is static and carries over between tests, so the kill is measured as a
    // difference. It must rise by exactly one although the zombie has two colliders to touch.
    const int killsBefore = TimeController::enemyCounter;
    Seconds(0.5f);
    v.SetInput(1, 0, false);
    Seconds(3);
    EXPECT_FALSE(hit) << "run down at speed, it dies";
    EXPECT_EQ(TimeController::enemyCounter, killsBefore + 1) << "and the kill counts as a shot one does";
    EXPECT_GT(v.GetTransform().Position().z, 27.0f);
    EXPECT_GT(v.speed, 10.0f) << "it ploughs on";

    v.SetInput(0, 0, true);
    Seconds(4);
    v.SetInput(0.3f, 0, false);
    EXPECT_TRUE([&] {
        // Creeps forward for at most 400 frames, 8 seconds, and stops at the first contact, so a
        // car that stalls short fails the test and does not hang it.
        for (int i = 0; i < 400 && !patrol.isCollideWithPoliceCar; ++i) world.Frame(kStep);
        return patrol.isCollideWithPoliceCar;
    }()) << "the patrol it bumps into stands still";
    v.SetInput(0, 0, true);
    // The flag has to drop within 5 frames of contact ending; the handbrake keeps the car from
    // rolling back into the walker meanwhile.
    v.GetTransform().SetPosition(v.GetTransform().Position() - Vec3{0, 0, 10});
    Seconds(0.1f);
    EXPECT_FALSE(patrol.isCollideWithPoliceCar) << "and walks on once the vehicle is clear";
}

TEST_F(VehicleYard, AnEnemyMetSlowlyIsShovedOverWhileTheVehicleKeepsPushing) {
    Vehicle& v = Car();
    Seconds(1);
    GameObject& zombie = world.CreateObject("Zombie");
    zombie.SetTag("Enemy");
    // The capsule's near side is at 2.6 - 0.4 = 2.2 and the nose at 2.05, so a gap of 0.15 leaves
    // no run-up and the first touch is slow.
    zombie.GetTransform().SetPosition({0, 0, 2.6f});
    CapsuleCollider& body = zombie.AddComponent<CapsuleCollider>();
    body.radius = 0.4f;
    body.center = {0, 1, 0};
    zombie.AddComponent<Shooter>().lives = 10;
    const ComponentRef<Shooter> standing = zombie.GetComponent<Shooter>();
    v.SetInput(0.3f, 0, false);
    Seconds(0.4f);
    EXPECT_TRUE(standing) << "a slow touch does not run it down";
    v.SetInput(1, 0, false);
    Seconds(1.5f);
    EXPECT_FALSE(standing) << "pushing on shoves it over";
    EXPECT_GT(v.GetTransform().Position().z, 3.0f) << "and the vehicle gets through";
}

TEST_F(VehicleYard, ABadSetUpSaysWhatIsWrongAndDoesNotDrive) {
    Vehicle& noWheels = Car({0, 0, 0}, 0);
    Vehicle& noBody = Car({20, 0, 0}, 4, false);
    Vehicle& flat = Car({40, 0, 0});
    // Set after Car has returned but before any frame; the count of 3 below needs the radius to be
    // judged later than that.
    Wheel(flat, 1).radius = 0;
    noWheels.SetInput(1, 0, false);
    Seconds(1);
    // A count of exactly one after 50 frames shows that each fault is reported once and not on
    // every step.
    EXPECT_EQ(log.Count("no VehicleWheel under the vehicle"), 1u);
    EXPECT_EQ(log.Count("the vehicle has no Rigidbody"), 1u);
    EXPECT_EQ(log.Count("must be positive; the wheel is left off the vehicle"), 1u);
    EXPECT_EQ(noWheels.WheelCount(), 0u);
    EXPECT_EQ(noBody.GetTransform().Position(), (Vec3{20, 0, 0}));
    EXPECT_EQ(flat.WheelCount(), 3u);
}

} // namespace
} // namespace game
