// Decorative motion and lights: the fire's die-down and flare, per-frame turns, the bobbing
// motion, flickering and animated lights, and the curves they read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/AnimateLight.h"
#include "effects/LightFlicker.h"
#include "effects/SineCosineMovement.h"
#include "effects/fire_wiggle.h"
#include "effects/tyrerotate.h"
#include "effects/wind_rot.h"
#include "effects_fixture.h"
#include "platform/anim/curve.h"
#include "platform/core/transform.h"
#include "platform/render/light.h"
#include "platform/render/particle_system.h"
#include "support/log_capture.h"

using namespace platform;
using effects_test::GameRun;

namespace {

struct Fire {
    GameRun run;
    ParticleSystem* particles = nullptr;
    game::fire_wiggle* fire = nullptr;

    explicit Fire(float k) {
        GameObject& o = run.world.CreateObject("Fire");
        particles = &o.AddComponent<ParticleSystem>();
        particles->emissionRate = 100;
        particles->startLifetime = 2;
        particles->startSpeed = 3;
        particles->startSize = 0.5f;
        fire = &o.AddComponent<game::fire_wiggle>();
        fire->fire_k = k;
        run.Frames(1); // Start records the initial values
        // A known pace from here on: both timers at real speed, from zero.
        fire->randomizer = 1;
        fire->t = fire->wiggle_t = 0;
        particles->emissionRate = 100;
    }
};

} // namespace

// A strong fire (fire_k 2) dies down towards 0.8x its rate, flares at 0.84x to 2.2x (with
// longer, bigger, slower particles) and then recovers towards its own initial values.
TEST(FireWiggle, StrongFireDiesTowardsPointEightAndFlaresToTwoPointTwo) {
    Fire f(2);
    float lowest = 1e9f;
    bool dying = false, flared = false;
    for (int i = 0; i < 60 * 12 && !flared; ++i) {
        const float before = f.particles->emissionRate;
        f.run.Frames(1);
        const float rate = f.particles->emissionRate;
        if (rate > before + 50) {
            flared = true;
        } else if (!dying && rate < before) {
            dying = true;
            // The first step: a thirtieth of the way to 0.4 x 2 x 100 and 0.9 x 2 x 2.
            EXPECT_NEAR(rate, 100.0f + (80.0f - 100.0f) / 30.0f, 1e-3f);
            EXPECT_NEAR(f.particles->startLifetime, 2.0f + (3.6f - 2.0f) / 30.0f, 1e-4f);
        }
        if (!flared) lowest = std::min(lowest, rate);
    }
    ASSERT_TRUE(dying);
    ASSERT_TRUE(flared);
    EXPECT_GE(lowest, 84.0f - 0.01f) << "it flares as soon as the rate falls below 0.42 x k x initial";
    EXPECT_LT(lowest, 85.0f) << "the last step before the flare lies just above the flare line";
    EXPECT_FLOAT_EQ(f.particles->emissionRate, 220.0f);
    EXPECT_FLOAT_EQ(f.particles->startLifetime, 4.4f);
    EXPECT_FLOAT_EQ(f.particles->startSpeed, 4.2f);
    EXPECT_FLOAT_EQ(f.particles->startSize, 1.1f);
    EXPECT_FLOAT_EQ(f.fire->t, 0.0f);
    EXPECT_GE(f.fire->randomizer, 0.75f);
    EXPECT_LE(f.fire->randomizer, 1.25f);
    // Recovering: a thirtieth of the way back to the initial rate per frame (without fire_k).
    f.run.Frames(1);
    EXPECT_NEAR(f.particles->emissionRate, 220.0f + (100.0f - 220.0f) / 30.0f, 0.01f);
}

// With randomizer 1 the fire recovers (nothing changes at its initial values) until t first
// exceeds 4 - sin(t), at about 4.97 s, and only then starts dying down.
TEST(FireWiggle, FirstDyingDownStartsAfterAboutFourPointNineSevenSeconds) {
    Fire f(1);
    float startedAt = -1;
    for (int i = 1; i <= 60 * 8; ++i) {
        f.run.Frames(1);
        if (f.particles->emissionRate < 100.0f - 1e-4f) {
            startedAt = f.fire->t;
            break;
        }
    }
    EXPECT_NEAR(startedAt, 4.97f, 0.02f);
}

TEST(FireWiggle, WithoutParticleSystemItReportsOnceAndDoesNothing) {
    testing_support::LogCapture log;
    GameRun run;
    run.world.CreateObject("Bare").AddComponent<game::fire_wiggle>();
    run.Frames(3);
    EXPECT_EQ(log.Count("finds no particle system"), 1u);
}

// Vanes and wheels turn by a fixed step each frame, so their speed follows the frame rate.
TEST(PerFrameTurns, FollowTheFrameRateNotTheClock) {
    struct Case {
        bool wheel;
        int fps;
        float degreesPerSecond;
    };
    for (Case c : {Case{false, 60, 3.0f}, Case{false, 30, 1.5f}, Case{true, 60, 540.0f}, Case{true, 30, 270.0f}}) {
        GameRun run;
        run.frame = 1.0f / float(c.fps);
        GameObject& o = run.world.CreateObject("Turner");
        if (c.wheel)
            o.AddComponent<game::tyrerotate>();
        else
            o.AddComponent<game::wind_rot>();
        // A sixth of a second keeps the wheel's turn under a half revolution, so the angle reads back.
        const float seconds = c.wheel ? 1.0f / 6.0f : 0.5f;
        run.Frames(static_cast<int>(float(c.fps) * seconds + 0.5f));
        const Vec3 probe = c.wheel ? Vec3::Up() : Vec3::Forward();
        const Vec3 axis = c.wheel ? Vec3::Right() : Vec3::Up();
        const Vec3 turned = o.GetTransform().Rotation() * probe;
        const float degrees = std::atan2(Length(Cross(probe, turned)), Dot(probe, turned)) / kDeg2Rad;
        EXPECT_NEAR(degrees, c.degreesPerSecond * seconds, 0.01f) << (c.wheel ? "wheel" : "vane") << " at " << c.fps;
        EXPECT_NEAR(Dot(o.GetTransform().Rotation() * axis, axis), 1.0f, 1e-4f) << "turns about its own axis";
    }
}

// The bob: x and y waves about the start position, z pinned to 0.
TEST(SineCosineMovement, WavesAboutTheStartAndPinsZ) {
    GameRun run;
    GameObject& o = run.world.CreateObject("Lantern");
    o.GetTransform().SetLocalPosition({1, 2, 5});
    auto& m = o.AddComponent<game::SineCosineMovement>();
    m.startOffset = {0.5f, 1.0f};
    m.strength = {2, 3};
    m.speed = 1.5f;
    run.Frames(37);
    const float t = static_cast<float>(run.world.GetClock().Time());
    const Vec3 p = o.GetTransform().LocalPosition();
    EXPECT_NEAR(p.x, 1 + std::sin(t * 1.5f + 0.5f) * 2, 1e-4f);
    EXPECT_NEAR(p.y, 2 + std::sin(1.0f + t * 1.5f * 2) * 3, 1e-4f);
    EXPECT_EQ(p.z, 0.0f);
    EXPECT_EQ(m.startPos, (Vec3{1, 2, 5}));
}

// Before the first interval is over the target is 0, so the light fades; then targets are drawn
// from the range and the light follows them.
TEST(LightFlicker, FadesTowardsZeroFirstThenFollowsTargetsInRange) {
    GameRun run;
    GameObject& o = run.world.CreateObject("Lamp");
    Light& light = o.AddComponent<Light>();
    light.intensity = 2;
    auto& f = o.AddComponent<game::LightFlicker>();
    f.flickerSpeed = 3;
    f.flickerInterval = 0.5f;
    f.flickerRange = {4, 6};
    float last = light.intensity;
    for (int i = 0; i < 25; ++i) { // under the interval
        run.Frames(1);
        EXPECT_LT(light.intensity, last) << "frame " << i;
        EXPECT_EQ(f.currentIntensity, 0.0f);
        last = light.intensity;
    }
    EXPECT_NEAR(light.intensity, 2 * std::pow(1 - 3 / 60.f, 25.f), 1e-3f);
    run.Seconds(3);
    EXPECT_GE(f.currentIntensity, 4.0f);
    EXPECT_LE(f.currentIntensity, 6.0f);
    EXPECT_GT(light.intensity, 3.0f) << "it has caught up with the targets";
    EXPECT_GE(f.lastChange, 2.5f);
}

// A run lasts as many seconds as the intensity curve has keys, whatever their times; the value
// holds at the last key after it. The light is on for the run and off after it.
TEST(AnimateLight, TwoKeysRunTwoSecondsEvenWithTheLastKeyAtHalfASecond) {
    GameRun run;
    GameObject& o = run.world.CreateObject("Flash");
    Light& light = o.AddComponent<Light>();
    light.SetEnabled(false);
    auto& a = o.AddComponent<game::AnimateLight>();
    a.intensity = {{0, 0}, {0.5f, 4}};
    a.range = {{0, 2}, {0.5f, 10}};
    run.Frames(1);
    a.StartRoutine(a.StartAnimating(), "StartAnimating");
    EXPECT_TRUE(light.Enabled());
    EXPECT_FLOAT_EQ(a.animationLength, 2.0f);
    run.Seconds(1.0f);
    EXPECT_TRUE(light.Enabled());
    EXPECT_FLOAT_EQ(light.intensity, 4.0f);
    EXPECT_FLOAT_EQ(light.range, 10.0f);
    run.Seconds(0.9f);
    EXPECT_TRUE(light.Enabled()) << "still inside the 2 s run";
    run.Seconds(0.2f);
    EXPECT_FALSE(light.Enabled());
    EXPECT_EQ(a.RoutineCount(), 0u);
}

TEST(AnimateLight, WithoutALightTheRunEndsWithOneReport) {
    testing_support::LogCapture log;
    GameRun run;
    auto& a = run.world.CreateObject("NoLight").AddComponent<game::AnimateLight>();
    a.intensity = {{0, 1}};
    run.Frames(1);
    a.StartRoutine(a.StartAnimating(), "StartAnimating");
    run.Frames(2);
    EXPECT_EQ(a.RoutineCount(), 0u);
    EXPECT_EQ(log.Count("finds no light"), 1u);
}

TEST(Curve, HoldsOutsideItsKeysAndStepsSmoothlyBetween) {
    const std::vector<CurveKey> keys = {{0, 1}, {1, 3}, {3, -1}};
    struct Case {
        float t, value;
    };
    for (Case c : {Case{-5, 1}, Case{0, 1}, Case{0.5f, 2}, Case{1, 3}, Case{2, 1}, Case{3, -1}, Case{9, -1}})
        EXPECT_NEAR(EvaluateCurve(keys, c.t), c.value, 1e-5f) << "at " << c.t;
    EXPECT_NEAR(EvaluateCurve(keys, 0.25f), 1 + 2 * (0.25f * 0.25f * (3 - 0.5f)), 1e-5f) << "eased, not straight";
    EXPECT_EQ(EvaluateCurve({}, 1), 0.0f);
    const std::vector<CurveKey> single = {{2, 7}};
    EXPECT_EQ(EvaluateCurve(single, 0), 7.0f);
    EXPECT_TRUE(CurveIsOrdered(keys));
    const std::vector<CurveKey> shuffled = {{1, 0}, {0, 1}};
    EXPECT_FALSE(CurveIsOrdered(shuffled));
}
