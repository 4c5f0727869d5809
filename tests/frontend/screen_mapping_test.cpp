/*
 * Checks the arithmetic that carries window points, touches, keys and controller axes into the
 * game's frame, where y grows upwards from the bottom left. The last two tests cover reversing
 * image rows and finding where a radial fill's edge meets a rectangle. The tests share no state
 * and open no window, so each can run alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "frontend/interface_painter.h"
#include "frontend/screen_mapping.h"

namespace frontend {
namespace {

using platform::Vec2;

TEST(ScreenMapping, WindowPointsBecomeBottomLeftPixels) {
    struct Case {
        const char* what;
        SurfaceSize size;
        float x, y;
        Vec2 want;
    };
    // Wanted values are pixel centres: at high density x 320 scales to 640, plus a half is 640.5,
    // and y 180 scales to 360, so 720 - 360 - 0.5 = 359.5.
    const Case cases[] = {
        {"top-left corner", {1280, 720, 1280, 720}, 0, 0, {0.5f, 719.5f}},
        {"bottom-right corner", {1280, 720, 1280, 720}, 1279, 719, {1279.5f, 0.5f}},
        {"centre", {1280, 720, 1280, 720}, 640, 360, {640.5f, 359.5f}},
        {"high density: a point is two pixels", {640, 360, 1280, 720}, 320, 180, {640.5f, 359.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec2 p = WindowPointToPixel(c.x, c.y, c.size);
        EXPECT_FLOAT_EQ(p.x, c.want.x);
        EXPECT_FLOAT_EQ(p.y, c.want.y);
    }
}

TEST(ScreenMapping, TouchesAndMotionUseTheSameFrame) {
    const SurfaceSize hd{640, 360, 1280, 720};
    // Touches arrive as fractions of the window and get no half-pixel shift, so 0 and 1 land
    // exactly on its edges.
    EXPECT_EQ(TouchToPixel(0, 0, hd), Vec2(0, 720));
    EXPECT_EQ(TouchToPixel(1, 1, hd), Vec2(1280, 0));
    EXPECT_EQ(TouchToPixel(-0.5f, 2, hd), Vec2(0, 0)) << "touches outside the window are held to its edge";
    EXPECT_EQ(WindowMotionToPixels(3, 4, hd), Vec2(6, -8)) << "down in the window is negative y in the game";
}

TEST(ScreenMapping, MovementKeysMakeAUnitStick) {
    // The arguments run left, right, down, up.
    EXPECT_EQ(StickFromKeys(false, false, false, false), Vec2(0, 0));
    EXPECT_EQ(StickFromKeys(false, true, false, false), Vec2(1, 0));
    EXPECT_EQ(StickFromKeys(true, true, false, true), Vec2(0, 1)) << "opposite keys cancel";
    const Vec2 diag = StickFromKeys(true, false, true, false);
    EXPECT_NEAR(diag.x, -std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(diag.y, -std::sqrt(0.5f), 1e-6f);
}

TEST(ScreenMapping, ControllerStickHasADeadZoneAndReachesOne) {
    EXPECT_EQ(StickFromAxes(3000, -3000), Vec2(0, 0)) << "inside the dead zone";
    const Vec2 full = StickFromAxes(32767, 0);
    EXPECT_NEAR(full.x, 1.0f, 1e-5f);
    // The negative end reaches one step further than the positive; dividing both by one constant
    // without a limit would miss this tolerance at one end.
    const Vec2 up = StickFromAxes(0, -32768);
    EXPECT_NEAR(up.y, 1.0f, 1e-5f) << "the controller's y grows downwards";
    const Vec2 half = StickFromAxes(0, 19660); // 0.6 of the way: (0.6 - 0.2) / 0.8
    EXPECT_NEAR(half.y, -0.5f, 1e-3f);
}

TEST(ScreenMapping, FlipRowsReversesRowOrder) {
    std::vector<uint8_t> img = {1, 2, 3, 4, 5, 6}; // three rows of one 2-byte pixel
    FlipRows(img.data(), 1, 3, 2);
    EXPECT_EQ(img, (std::vector<uint8_t>{5, 6, 3, 4, 1, 2}));
    FlipRows(img.data(), 1, 1, 2); // one row: nothing to do
    FlipRows(nullptr, 4, 4, 4);    // no image: no crash
    EXPECT_EQ(img, (std::vector<uint8_t>{5, 6, 3, 4, 1, 2}));
}

TEST(ScreenMapping, RadialFillEdgeRunsClockwiseFromTheTop) {
    struct Case {
        float angle;
        Vec2 want;
    };
    const float pi = platform::kPi;
    // Half-extents are 2 and 1, so the corner (2, 1) lies at atan2(2, 1), measured from the upward
    // axis.
    const Case cases[] = {{0, {0, 1}}, {pi / 2, {2, 0}}, {pi, {0, -1}}, {3 * pi / 2, {-2, 0}}, {std::atan2(2.f, 1.f), {2, 1}}};
    for (const Case& c : cases) {
        const Vec2 p = RadialEdgePoint(c.angle, 2, 1);
        EXPECT_NEAR(p.x, c.want.x, 1e-4f) << c.angle;
        EXPECT_NEAR(p.y, c.want.y, 1e-4f) << c.angle;
    }
}

} // namespace
} // namespace frontend
