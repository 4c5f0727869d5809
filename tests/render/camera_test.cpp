/*
 * Tests how a camera maps world points to screen pixels and back to rays, and how the main camera
 * is chosen. The fixture sets a 1280 by 720 screen, installs the render system and adds one tagged
 * camera, which the tests then move, reshape or disable. Expected values come from geometry or
 * from mapping a point forth and back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/render_system.h"

namespace platform {
namespace {

struct CameraFixture : ::testing::Test {
    World world;
    RenderSystem render;
    Camera* cam = nullptr;

    void SetUp() override {
        world.Input().SetScreenSize({1280, 720});
        render.Install(world);
        GameObject& o = world.CreateObject("Camera");
        o.SetTag("MainCamera");
        cam = &o.AddComponent<Camera>();
    }
};

// A point projected to the screen and cast back through that pixel lies on the ray,
// at the reported depth, for cameras turned and placed in different ways.
TEST_F(CameraFixture, ScreenPointRayRoundTrip) {
    struct Case {
        Vec3 camPos, camEuler;
        float fov;
        Vec2 vpPos, vpSize;
        Vec3 point;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, 60, {0, 0}, {1, 1}, {0, 0, 10}},
        {{0, 0, 0}, {0, 0, 0}, 60, {0, 0}, {1, 1}, {3, -2, 7}},
        {{5, 2, -3}, {20, 45, 0}, 40, {0, 0}, {1, 1}, {9, 1, 4}},
        {{-1, 8, 2}, {60, -120, 10}, 90, {0.5f, 0}, {0.5f, 1}, {-4, 0, -2}},
        {{0, 1, 0}, {0, 180, 0}, 25, {0.1f, 0.2f}, {0.6f, 0.5f}, {0.5f, 1.2f, -30}},
    };
    // Each case sets position, rotation, field of view and viewport anew, so none of these carries
    // over from the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "point " << c.point.x << "," << c.point.y << "," << c.point.z);
        cam->GetTransform().SetPosition(c.camPos);
        cam->GetTransform().SetEulerAngles(c.camEuler);
        cam->fieldOfView = c.fov;
        cam->viewportPosition = c.vpPos;
        cam->viewportSize = c.vpSize;

        const Vec3 screen = cam->WorldToScreenPoint(c.point);
        const Vec3 toPoint = c.point - cam->GetTransform().Position();
        // Screen z is depth along the view direction, not straight-line distance: the unturned
        // camera at the origin sees {3, -2, 7} at depth 7, though it is about 7.87 away.
        EXPECT_NEAR(screen.z, Dot(toPoint, cam->GetTransform().Forward()), 1e-3f);

        const Ray ray = cam->ScreenPointToRay({screen.x, screen.y});
        EXPECT_NEAR(Length(ray.direction), 1.0f, 1e-5f);
        const float along = Dot(c.point - ray.origin, ray.direction);
        // Closeness to the line alone would also hold for a ray pointing the opposite way, so the
        // point must lie ahead of the origin.
        EXPECT_GT(along, 0.0f);
        EXPECT_LT(Distance(ray.GetPoint(along), c.point), 1e-3f);
    }
}

TEST_F(CameraFixture, ScreenCentreAndCornersOfTheViewport) {
    cam->GetTransform().SetPosition({0, 0, -10});
    const Vec3 centre = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(centre.x, 640, 1e-3f);
    EXPECT_NEAR(centre.y, 360, 1e-3f);
    EXPECT_NEAR(centre.z, 10, 1e-4f);
    // Up and right in the world are up and right on screen (origin bottom-left).
    const Vec3 upRight = cam->WorldToScreenPoint({1, 1, 0});
    EXPECT_GT(upRight.x, 640);
    EXPECT_GT(upRight.y, 360);
    // The top edge of the view at distance 10 is 10 * tan(30°) up.
    const Vec3 top = cam->WorldToScreenPoint({0, 10 * std::tan(30 * kDeg2Rad), 0});
    // This counts on a default field of view of 60 degrees, of which 30 lie above the centre.
    EXPECT_NEAR(top.y, 720, 1e-2f);
}

TEST_F(CameraFixture, MainIsTheFirstEnabledTaggedCamera) {
    GameObject& other = world.CreateObject("Other");
    Camera& second = other.AddComponent<Camera>();
    other.SetTag("MainCamera");
    GameObject& untagged = world.CreateObject("Untagged");
    untagged.AddComponent<Camera>();

    EXPECT_EQ(Camera::Main(world), cam);
    cam->SetEnabled(false);
    EXPECT_EQ(Camera::Main(world), &second);
    other.SetActive(false);
    // An inactive object rules its camera out even while the component is enabled, and the
    // untagged camera is no fallback.
    EXPECT_EQ(Camera::Main(world), nullptr);
    cam->SetEnabled(true);
    EXPECT_EQ(Camera::Main(world), cam);
}

} // namespace
} // namespace platform
