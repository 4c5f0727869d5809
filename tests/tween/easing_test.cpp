/*
 * Checks the easing curves by sampling Evaluate and by turning names into Ease values with
 * ParseEase and back with EaseName. Two tests walk the whole enum, so a curve added before
 * Ease::Count is tested for its end points, its name and its range without new code. The table
 * test pins the shape between the ends, and the last test pins how names are matched and refused.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/tween/easing.h"

using namespace platform;

namespace {

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOneAndKnowsItsName) {
    // Relies on the enumerators running from 0 without gaps up to Ease::Count, since each index is
    // cast straight to an Ease.
    for (int i = 0; i < static_cast<int>(Ease::Count); ++i) {
        const Ease e = static_cast<Ease>(i);
        EXPECT_FLOAT_EQ(Evaluate(e, 0), 0) << EaseName(e);
        EXPECT_FLOAT_EQ(Evaluate(e, 1), 1) << EaseName(e);
        EXPECT_FLOAT_EQ(Evaluate(e, -3), 0) << EaseName(e) << ": progress is clamped";
        EXPECT_FLOAT_EQ(Evaluate(e, 7), 1) << EaseName(e);
        Ease back = Ease::Linear;
        EXPECT_TRUE(ParseEase(EaseName(e), back)) << EaseName(e);
        EXPECT_EQ(back, e) << EaseName(e);
    }
}

struct Point {
    const char* name;
    float t;
    float expected;
};

// Values worked out by hand from each curve's formula.
TEST(Easing, CurvesByTheirSceneNames) {
    // For example easeOutBounce at 0.2 is 7.5625 * 0.2 * 0.2 = 0.3025, and easeInBounce mirrors
    // it: at 0.5 it is 1 - 0.765625 = 0.234375.
    const Point points[] = {
        {"linear", 0.3f, 0.3f},
        {"spring", 0.25f, 1.1183326f}, // overshoots early, then settles
        {"spring", 0.5f, 1.0f},
        {"easeInQuad", 0.5f, 0.25f},       {"easeOutQuad", 0.5f, 0.75f},       {"easeInOutQuad", 0.25f, 0.125f},
        {"easeInOutQuad", 0.75f, 0.875f},  {"easeInCubic", 0.5f, 0.125f},      {"easeOutCubic", 0.5f, 0.875f},
        {"easeInOutCubic", 0.25f, 0.0625f}, {"easeInQuart", 0.5f, 0.0625f},    {"easeOutQuart", 0.5f, 0.9375f},
        {"easeInOutQuart", 0.5f, 0.5f},    {"easeInQuint", 0.5f, 0.03125f},    {"easeOutQuint", 0.5f, 0.96875f},
        {"easeInOutQuint", 0.25f, 0.015625f}, {"easeInSine", 0.5f, 0.2928932f}, {"easeOutSine", 0.5f, 0.7071068f},
        {"easeInOutSine", 0.25f, 0.1464466f}, {"easeInExpo", 0.5f, 0.0307617f}, {"easeOutExpo", 0.5f, 0.9692383f},
        {"easeInOutExpo", 0.5f, 0.5f},     {"easeInCirc", 0.5f, 0.1339746f},   {"easeOutCirc", 0.5f, 0.8660254f},
        {"easeInOutCirc", 0.25f, 0.0669873f}, {"easeInBack", 0.5f, -0.0876975f}, {"easeOutBack", 0.5f, 1.0876975f},
        {"easeInOutBack", 0.25f, -0.0438488f}, {"easeInElastic", 0.5f, -0.015625f},
        {"easeOutElastic", 0.5f, 1.015625f}, {"easeInOutElastic", 0.5f, 0.5f}, {"easeOutBounce", 0.5f, 0.765625f},
        {"easeOutBounce", 0.2f, 0.3025f},  {"easeOutBounce", 0.9f, 0.988125f}, {"easeInBounce", 0.5f, 0.234375f},
        {"easeInOutBounce", 0.25f, 0.1171875f},
    };
    for (const Point& p : points) {
        Ease e = Ease::Linear;
        ASSERT_TRUE(ParseEase(p.name, e)) << p.name;
        EXPECT_NEAR(Evaluate(e, p.t), p.expected, 2e-6f) << p.name << " at " << p.t;
    }
}

TEST(Easing, OnlyBackElasticAndSpringLeaveTheRange) {
    for (int i = 0; i < static_cast<int>(Ease::Count); ++i) {
        const Ease e = static_cast<Ease>(i);
        // Both limits start at the normal range, so a curve that stays inside leaves them at 0 and
        // 1.
        float lo = 0, hi = 1;
        for (int k = 0; k <= 1000; ++k) {
            const float v = Evaluate(e, k / 1000.0f);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        const std::string name = EaseName(e);
        const bool overshoots = name.find("Back") != std::string::npos || name.find("Elastic") != std::string::npos ||
                                name == "spring";
        // The 1e-4 margin keeps float rounding near 0 and 1 from counting as overshoot. The
        // comparison fails both ways: for a tame curve that strays and for an overshooting one
        // that no longer does.
        EXPECT_EQ(lo < -1e-4f || hi > 1 + 1e-4f, overshoots) << name << " spans " << lo << ".." << hi;
    }
}

TEST(Easing, NamesMatchWithoutCaseAndUnknownNamesAreRefused) {
    Ease e = Ease::Linear;
    EXPECT_TRUE(ParseEase("EASEOUTBOUNCE", e));
    EXPECT_EQ(e, Ease::EaseOutBounce);
    // Differs from the last parse result and from Linear, so an unwanted write would show.
    e = Ease::Spring;
    EXPECT_FALSE(ParseEase("easeOutWobble", e));
    EXPECT_FALSE(ParseEase("", e));
    EXPECT_EQ(e, Ease::Spring) << "a refused name leaves the value alone";
}

} // namespace
