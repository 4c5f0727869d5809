// The camera rigs: the orbit's angle limits, zoom and pull-in at walls, the
// shake's two jolts, and the spinner's per-frame step at two frame rates.
#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/physics/box_collider.h"
#include "player/CameraOrbit.h"
#include "player/CameraShake.h"
#include "player/cuberotatecamera.h"
#include "player_fixture.h"

using namespace platform;
using namespace game;
using namespace player_test;

namespace {

// A value past a full turn has 360 added or taken off once, then the limits apply. So -721 becomes
// -361 and stays there within [-400, 400], while -361 against [-20, 80] becomes -1. Exactly 360
// and -360 pass unwrapped, so both comparisons have to stay strict.
TEST(CameraOrbitAngles, ClampAngleWrapsOnceBy360ThenClamps) {
    struct Case {
        float angle, min, max, expect;
    } cases[] = {
        {100, -20, 80, 80}, {-30, -20, 80, -20}, {45, -20, 80, 45},
        {-361, -400, 400, -1}, {361, -400, 400, 1}, {-360, -400, 400, -360}, {360, -400, 400, 360},
        {-721, -400, 400, -361}, {-361, -20, 80, -1},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CameraOrbit::ClampAngle(c.angle, c.min, c.max), c.expect) << c.angle << " in [" << c.min << ", " << c.max << "]";
}

const char* kOrbit = R"(
  {"name": "Target", "position": [0, 1, 0]},
  {"name": "Cam", "position": [0, 1, -5], "components": [{"type": "CameraOrbit", "fields": {"target": "Target", "distance": 8}}]})";

class Orbit : public PlayerLevel {
protected:
    CameraOrbit& Rig() { return Comp<CameraOrbit>("Cam"); }
};

TEST_F(Orbit, TheScrollWheelMovesTheRadiusByFiveBeforeTheLimits) {
    Enter(kOrbit);
    struct Step {
        // From the scene's 8, the third -1 would give 18 and is held at 15; the last +1 would give
        // 0 and is held at 0.5. Each step starts from the held value, so 15 goes to 10.
        float wheel, expect;
    } steps[] = {{+1, 3}, {-1, 8}, {-1, 13}, {-1, 15}, {+1, 10}, {+1, 5}, {+1, 0.5f}};
    for (const Step& s : steps) {
        // Input is injected after BeginFrame(), so the frame is driven by hand; Frames() would
        // call BeginFrame() after the scroll was added.
        world_.Input().BeginFrame();
        world_.Input().AddScroll(s.wheel / 0.1f); // the axis reads a tenth of the wheel's clicks
        world_.Frame(kDt);
        EXPECT_FLOAT_EQ(Rig().distance, s.expect) << "wheel " << s.wheel;
    }
}

TEST_F(Orbit, ElevationBeyondTheLimitsIsClampedInTheSameFrame) {
    Enter(kOrbit);
    Rig().y = 200;
    Frames(1);
    EXPECT_FLOAT_EQ(Rig().y, 80);
    Rig().y = -361; // wraps to -1, inside the limits
    Frames(1);
    EXPECT_FLOAT_EQ(Rig().y, -1);
    // A drag down raises the elevation by the axis times ySpeed times 0.02.
    world_.Input().BeginFrame();
    world_.Input().SetPointerPosition({640, 360});
    world_.Input().PressPointer();
    world_.Input().AddMouseMotion({0, -10}); // axis -1
    world_.Frame(kDt);
    // -1 + 1 * 120 * 0.02 = 1.4 degrees.
    EXPECT_NEAR(Rig().y, -1 + 120 * 0.02f, 1e-4f);
}

TEST_F(Orbit, AWallBetweenTargetAndCameraShortensTheRadiusAndItStaysShort) {
    Enter(kOrbit);
    Frames(1);
    EXPECT_FLOAT_EQ(Rig().distance, 8);
    GameObject& wall = world_.CreateObject("Wall");
    wall.GetTransform().SetPosition({0, 1, -3});
    BoxCollider& box = wall.AddComponent<BoxCollider>();
    box.size = {4, 4, 0.2f};
    Frames(1);
    // The box is 0.2 deep around z = -3, so its near face is 2.9 from the target and the radius
    // becomes about 5.1; the tolerance covers that half depth.
    EXPECT_NEAR(Rig().distance, 8 - 3, 0.15f) << "shortened by the hit's distance from the target";
    world_.Destroy(&wall);
    Frames(1);
    // The baseline is read a frame after Destroy(), so a last hit on the wall in that frame could
    // not pass for later drift.
    const float shortened = Rig().distance;
    Frames(30);
    EXPECT_FLOAT_EQ(Rig().distance, shortened);
}

TEST_F(Orbit, TheCameraEasesToItsPlaceBehindTheTarget) {
    Enter(kOrbit);
    Seconds(4.0f);
    const Vec3 at = Obj("Cam")->GetTransform().Position();
    EXPECT_NEAR(at.z, -8.0f, 0.05f);
    EXPECT_NEAR(at.y, 1.0f, 0.05f);
}

class Shake : public PlayerLevel {};

TEST_F(Shake, ATenthOfASecondJoltsForwardAndBackOnce) {
    Enter(R"({"name": "Cam", "components": [{"type": "CameraShake"}]})");
    GameObject* cam = Obj("Cam");
    CameraShake::Shakeduration = 0.1f;
    Frames(1);
    // The object starts at the origin, so its z is the jolt itself: 0.5 forward, then the same
    // amount back.
    EXPECT_NEAR(cam->GetTransform().Position().z, 0.5f, 1e-5f);
    Frames(1);
    EXPECT_NEAR(cam->GetTransform().Position().z, 0.0f, 1e-5f);
    Frames(3);
    EXPECT_NEAR(cam->GetTransform().Position().z, 0.0f, 1e-5f) << "two frames only";
    // The jolt is not reset: the next shake starts from the decayed magnitude.
    CameraShake::Shakeduration = 0.1f;
    Frames(1);
    EXPECT_NEAR(cam->GetTransform().Position().z, 0.485f, 1e-5f);
}

class Spinner : public PlayerLevel {};

TEST_F(Spinner, TurnsTwentyFourDegreesASecondAtThirtyFramesAndFortyEightAtSixty) {
    for (int fps : {30, 60}) {
        SCOPED_TRACE(fps);
        world_.Clear();
        Enter(R"({"name": "Cube", "components": [{"type": "cuberotatecamera"}]})");
        GameObject* cube = Obj("Cube");
        // Enter() has already run one frame and turned the cube, so the rotation is zeroed before
        // counting.
        cube->GetTransform().SetRotation({});
        Frames(fps / 2, 1.0f / float(fps)); // half a second: under 180 degrees, so the angle reads plainly
        // The step is 0.8 degrees a frame whatever the frame time: 15 frames give 12 degrees, 30
        // frames give 24.
        EXPECT_NEAR(cube->GetTransform().EulerAngles().y, 0.8f * float(fps) * 0.5f, 1e-2f);
    }
}

} // namespace
