// The deterministic maths against the C library: as accurate as float can show (within one
// unit in the last place of the correctly rounded value) over the ranges the game uses and
// beyond, and the same special values (zeros, infinities, NaN, domain edges).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "platform/core/det_math.h"

namespace dm = platform::detmath;

namespace {

// Distance in units of the last place between two finite floats of the same sign region.
int64_t UlpDistance(float a, float b) {
    // Turns the bit pattern into an integer that grows with the float's value. Positive floats
    // already sort that way; negative ones run backwards, so they are mirrored below zero. Both
    // 0.0 and -0.0 get key 0, and the smallest negative float gets -1. The keys are 64-bit so that
    // their difference cannot overflow.
    auto key = [](float f) {
        int32_t i;
        std::memcpy(&i, &f, sizeof i);
        return i < 0 ? int64_t(INT32_MIN) - i : int64_t(i);
    };
    return std::llabs(key(a) - key(b));
}

// One function to compare, with the range to sample. The reference takes and returns double, so
// its own error is tiny beside a float's last place.
struct Unary {
    const char* name;
    float (*ours)(float);
    double (*reference)(double);
    float lo, hi;
};

// Samples steps + 1 evenly spaced points, both ends included, and returns the largest distance.
// The place is written only when some distance is above zero, so the caller has to initialise it.
float WorstUlps(const Unary& f, int steps, float* at) {
    int64_t worst = 0;
    for (int i = 0; i <= steps; ++i) {
        const float x = f.lo + (f.hi - f.lo) * (float(i) / float(steps));
        // Computed in double from the very same float input and rounded once, which stands in for
        // the correctly rounded result.
        const float want = static_cast<float>(f.reference(x));
        const float got = f.ours(x);
        const int64_t d = UlpDistance(got, want);
        if (d > worst) worst = d, *at = x;
    }
    return float(worst);
}

} // namespace

TEST(DetMath, WithinOneUlpOfTheCorrectlyRoundedValue) {
    // The ranges keep every result finite, as the distance has no meaning for infinities or NaN.
    // Exp stops at 88 because a float overflows a little above 88.7, Tan stops short of pi / 2,
    // and Log stays above zero. At the low end, Exp and Exp2 reach into the subnormal floats. The
    // lambdas pick the double version of each overloaded library function.
    const Unary cases[] = {
        {"Sin", dm::Sin, [](double x) { return std::sin(x); }, -20.0f, 20.0f},
        {"Sin far", dm::Sin, [](double x) { return std::sin(x); }, -1e5f, 1e5f},
        {"Cos", dm::Cos, [](double x) { return std::cos(x); }, -20.0f, 20.0f},
        {"Tan", dm::Tan, [](double x) { return std::tan(x); }, -1.5f, 1.5f},
        {"Asin", dm::Asin, [](double x) { return std::asin(x); }, -1.0f, 1.0f},
        {"Acos", dm::Acos, [](double x) { return std::acos(x); }, -1.0f, 1.0f},
        {"Atan", dm::Atan, [](double x) { return std::atan(x); }, -50.0f, 50.0f},
        {"Exp", dm::Exp, [](double x) { return std::exp(x); }, -100.0f, 88.0f},
        {"Exp2", dm::Exp2, [](double x) { return std::exp2(x); }, -140.0f, 127.0f},
        {"Log", dm::Log, [](double x) { return std::log(x); }, 1e-30f, 1e4f},
        {"Log near 1", dm::Log, [](double x) { return std::log(x); }, 0.9f, 1.1f},
    };
    for (const Unary& f : cases) {
        float at = 0;
        EXPECT_LE(WorstUlps(f, 20000, &at), 1.0f) << f.name << " at " << at;
    }
    // A grid of 401 by 401 points. Atan2 and Hypot see all four quadrants, from -10 to 10 on both
    // axes.
    for (int i = 0; i <= 400; ++i)
        for (int j = 0; j <= 400; ++j) {
            const float y = -10.0f + 0.05f * float(i), x = -10.0f + 0.05f * float(j);
            ASSERT_LE(UlpDistance(dm::Atan2(y, x), float(std::atan2(double(y), double(x)))), 1) << y << ", " << x;
            ASSERT_LE(UlpDistance(dm::Hypot(y, x), float(std::hypot(double(y), double(x)))), 1) << y << ", " << x;
            // Pow has its own scale: bases from 0.01 to 20.01, kept positive so that fractional
            // exponents have a real result, and exponents from -4 to 4.
            const float b = 0.01f + 0.05f * float(i), e = -4.0f + 0.02f * float(j);
            ASSERT_LE(UlpDistance(dm::Pow(b, e), float(std::pow(double(b), double(e)))), 1) << b << "^" << e;
        }
    // Exact equality for this input; the large argument below is allowed an error of 1e-15.
    EXPECT_EQ(dm::Sin(3.0), std::sin(3.0)) << "the double overloads are as close as the C library";
    EXPECT_NEAR(dm::Cos(1e4), std::cos(1e4), 1e-15);
}

TEST(DetMath, SpecialValuesAreTheCLibrarys) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::string what;
        float got, want;
    };
    // Rounded to float first, so that the expected multiples of pi are float values like the
    // results they are compared with.
    const float pi = float(M_PI);
    // The sign of a zero matters here: Atan2(0, -0) is pi while Atan2(-0, 1) is -0. Some cases
    // give a number in spite of a NaN argument, as the C library does: Pow(nan, 0) is 1 and
    // Hypot(inf, nan) is infinity. Exp2(-149) is the smallest positive float.
    const Case cases[] = {
        {"Sin(-0)", dm::Sin(-0.0f), -0.0f},       {"Sin(inf)", dm::Sin(inf), nan},
        {"Cos(0)", dm::Cos(0.0f), 1.0f},          {"Cos(nan)", dm::Cos(nan), nan},
        {"Tan(-0)", dm::Tan(-0.0f), -0.0f},       {"Asin(1)", dm::Asin(1.0f), pi / 2},
        {"Asin(-1)", dm::Asin(-1.0f), -pi / 2},   {"Asin(1.5)", dm::Asin(1.5f), nan},
        {"Acos(1)", dm::Acos(1.0f), 0.0f},        {"Acos(-1)", dm::Acos(-1.0f), pi},
        {"Atan(inf)", dm::Atan(inf), pi / 2},     {"Atan(-0)", dm::Atan(-0.0f), -0.0f},
        {"Atan2(0,-0)", dm::Atan2(0.0f, -0.0f), pi}, {"Atan2(-0,-0)", dm::Atan2(-0.0f, -0.0f), -pi},
        {"Atan2(-0,1)", dm::Atan2(-0.0f, 1.0f), -0.0f}, {"Atan2(1,0)", dm::Atan2(1.0f, 0.0f), pi / 2},
        {"Atan2(-1,-inf)", dm::Atan2(-1.0f, -inf), -pi}, {"Atan2(1,inf)", dm::Atan2(1.0f, inf), 0.0f},
        {"Atan2(inf,-inf)", dm::Atan2(inf, -inf), 3 * pi / 4}, {"Atan2(nan,1)", dm::Atan2(nan, 1.0f), nan},
        {"Exp(0)", dm::Exp(0.0f), 1.0f},          {"Exp(100)", dm::Exp(100.0f), inf},
        {"Exp(-inf)", dm::Exp(-inf), 0.0f},       {"Exp2(10)", dm::Exp2(10.0f), 1024.0f},
        {"Exp2(-149)", dm::Exp2(-149.0f), std::ldexp(1.0f, -149)}, {"Exp2(0)", dm::Exp2(0.0f), 1.0f},
        {"Log(1)", dm::Log(1.0f), 0.0f},          {"Log(0)", dm::Log(0.0f), -inf},
        {"Log(-1)", dm::Log(-1.0f), nan},         {"Log(inf)", dm::Log(inf), inf},
        {"Pow(nan,0)", dm::Pow(nan, 0.0f), 1.0f}, {"Pow(-2,3)", dm::Pow(-2.0f, 3.0f), -8.0f},
        {"Pow(-2,0.5)", dm::Pow(-2.0f, 0.5f), nan}, {"Pow(-0,-1)", dm::Pow(-0.0f, -1.0f), -inf},
        {"Pow(0.5,inf)", dm::Pow(0.5f, inf), 0.0f}, {"Pow(-1,inf)", dm::Pow(-1.0f, inf), 1.0f},
        {"Pow(-inf,3)", dm::Pow(-inf, 3.0f), -inf}, {"Pow(2,-200)", dm::Pow(2.0f, -200.0f), 0.0f},
        {"Hypot(inf,nan)", dm::Hypot(inf, nan), inf}, {"Hypot(3,4)", dm::Hypot(3.0f, 4.0f), 5.0f},
    };
    for (const Case& c : cases) {
        // NaN is unequal even to itself, so it needs a check of its own.
        if (std::isnan(c.want)) {
            EXPECT_TRUE(std::isnan(c.got)) << c.what << " = " << c.got;
        } else {
            EXPECT_EQ(c.got, c.want) << c.what;
            // 0.0 and -0.0 compare equal, so only this check tells them apart.
            EXPECT_EQ(std::signbit(c.got), std::signbit(c.want)) << c.what << ": sign";
        }
    }
}
