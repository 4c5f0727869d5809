/*
 * Checks the rotation and matrix maths and the seeded random numbers through round trips and
 * values worked out by hand. Rotations are compared by where they send an axis, within a small
 * tolerance, because one rotation can have several sets of Euler angles.
 */
#include <gtest/gtest.h>

#include "platform/core/math.h"
#include "platform/core/random.h"

using namespace platform;

TEST(Math, EulerAnglesRoundTrip) {
    const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {0, 270, 0}, {45, 0, 90}, {350, 180, 5}};
    for (Vec3 e : cases) {
        Quat q = Quat::Euler(e);
        Quat back = Quat::Euler(q.EulerAngles());
        // Two axes are enough: where forward and up land also fixes the third.
        for (Vec3 axis : {Vec3::Forward(), Vec3::Up()}) {
            Vec3 a = q * axis, b = back * axis;
            EXPECT_LT(Length(a - b), 1e-4f) << e.x << "," << e.y << "," << e.z;
        }
    }
    // Z first, then X, then Y: yaw 90 turns forward to +X whatever the roll.
    Vec3 f = Quat::Euler({0, 90, 30}) * Vec3::Forward();
    EXPECT_NEAR(f.x, 1, 1e-5f);
}

TEST(Math, InverseAffineUndoesTRS) {
    // The uneven scale takes p to (8, -15, 3) before the rotation, so the inverse needs a separate
    // factor for each axis.
    Mat4 m = Mat4::TRS({1, 2, 3}, Quat::Euler({10, 70, -20}), {2, 3, 0.5f});
    Vec3 p{4, -5, 6};
    Vec3 back = InverseAffine(m).TransformPoint(m.TransformPoint(p));
    EXPECT_NEAR(back.x, p.x, 1e-4f);
    EXPECT_NEAR(back.y, p.y, 1e-4f);
    EXPECT_NEAR(back.z, p.z, 1e-4f);
}

TEST(Random, RangesAndDeterminism) {
    Random a(7), b(7);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 20000; ++i) {
        int v = a.Range(0, 3);
        EXPECT_EQ(v, b.Range(0, 3));
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3) << "integer range excludes the top";
        sawLow |= v == 0;
        sawHigh |= v == 2;
        float f = a.Range(1.0f, 2.0f);
        // Drawn only to keep b in step with a, so that the next integers still match.
        b.Range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    EXPECT_EQ(a.Range(5, 5), 5);
    // With the bounds reversed, the first one comes back.
    EXPECT_EQ(a.Range(2.0f, 1.0f), 2.0f);
}
