/*
 * Runs particle systems through whole world frames and checks emission, ageing, the pool limit,
 * repeatability and copying; a last test checks that settled frames make no heap allocations. The
 * fixture leaves its system on an inactive object, so a test can change settings before waking it,
 * and waking starts play. Time advances only through world frames of 1/60 s, so expected counts
 * follow from frames, rate and time scale: 60 frames at 10 a second give 10 particles.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/world.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_system.h"

namespace platform {
namespace {

struct Particles : ::testing::Test {
    // The seed matters to SameSeedSameParticles, which builds a second world with the same number.
    World world{7};
    RenderSystem render;
    // Borrowed from the object in the world, which owns the component.
    ParticleSystem* ps = nullptr;

    void SetUp() override {
        render.Install(world);
        GameObject& o = world.CreateObject("Fire");
        // Switched off before the component is added, so the system does not begin playing with
        // its default settings.
        o.SetActive(false);
        ps = &o.AddComponent<ParticleSystem>();
        ps->emissionRate = 10;
        // Longer than any run in these tests, so unless a test shortens it no particle dies and
        // the count equals the number born.
        ps->startLifetime = 100;
        ps->maxParticles = 50;
    }
    void Wake() { ps->Object().SetActive(true); }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) world.Frame(1 / 60.f);
    }
};

// The steps run one after another on the same system, so each total is cumulative. The last adds
// 60 frames at half speed, 0.5 s of game time, which is 5 more particles and 20 in all.
TEST_F(Particles, EmissionFollowsScaledTime) {
    Wake();
    ASSERT_TRUE(ps->IsPlaying()) << "plays on awake";
    struct Step {
        float timeScale;
        int frames;
        int total;
    } steps[] = {
        {1, 60, 10},   // one second at 10 a second
        {0, 120, 10},  // frozen: nothing born, nothing ages
        {1, 30, 15},
        {0.5f, 60, 20}, // a real second at half speed is half a game second
    };
    for (const Step& s : steps) {
        world.GetClock().SetTimeScale(s.timeScale);
        // The pool is empty before the first step, so the first particle is read only once there
        // is one.
        const float age = ps->ParticleCount() ? ps->Particles()[0].age : 0.0f;
        Run(s.frames);
        EXPECT_EQ(ps->ParticleCount(), s.total) << "time scale " << s.timeScale;
        if (s.timeScale == 0 && age > 0) {
            EXPECT_FLOAT_EQ(ps->Particles()[0].age, age);
        }
    }
}

TEST_F(Particles, RunLengthLifetimePoolAndStop) {
    // These are set while the object is still inactive, so the run begins as a single half second
    // burst.
    ps->looping = false;
    ps->duration = 0.5f;
    ps->startLifetime = 0.3f;
    Wake();
    Run(15); // 0.25 s
    EXPECT_TRUE(ps->IsPlaying());
    // Sixty frames in all make 1 s. The last particle is born by 0.5 s and gone by 0.8 s, so both
    // the run and the pool have ended.
    Run(45); // to 1 s: the run ended at 0.5 s, every particle lived 0.3 s
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_EQ(ps->ParticleCount(), 0);

    // A huge rate fills the pool and stops there.
    ps->emissionRate = 1e9f;
    ps->startLifetime = 10;
    ps->looping = true;
    // The single run is over and the object has stayed active, so play has to be restarted by
    // hand.
    ps->Play();
    Run(3);
    EXPECT_EQ(ps->ParticleCount(), 50);
    ps->Stop();
    Run(1);
    EXPECT_EQ(ps->ParticleCount(), 50) << "stopping lets live particles run on";
    // With emission stopped and the pool emptied nothing is left to simulate, and that is when
    // IsAlive turns false.
    ps->Clear();
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(Particles, SameSeedSameParticles) {
    ps->startSpeed = 3;
    ps->shapeAngle = 40;
    Wake();
    Run(30);
    // Rebuilds the fixture's setup by hand in a world with the same seed. The settings must stay
    // equal to those in SetUp, or the two runs part ways.
    World again{7};
    RenderSystem render2;
    render2.Install(again);
    GameObject& o = again.CreateObject("Fire");
    o.SetActive(false);
    ParticleSystem& twin = o.AddComponent<ParticleSystem>();
    twin.emissionRate = 10;
    twin.startLifetime = 100;
    twin.maxParticles = 50;
    twin.startSpeed = 3;
    twin.shapeAngle = 40;
    o.SetActive(true);
    for (int i = 0; i < 30; ++i) again.Frame(1 / 60.f);
    ASSERT_EQ(twin.ParticleCount(), ps->ParticleCount());
    for (int i = 0; i < ps->ParticleCount(); ++i) {
        // Compared exactly, without a tolerance: the same seed and the same frames must give the
        // same random draws and the same arithmetic.
        EXPECT_EQ(twin.Particles()[i].position, ps->Particles()[i].position);
        // Inside the cone about +Z, at the start speed.
        const Vec3 v = ps->Particles()[i].velocity;
        EXPECT_NEAR(Length(v), 3, 1e-4f);
        // v.z / 3 is the cosine of the angle from +Z. For 40 degrees the bound is about 0.766, so
        // z must be at least about 2.298.
        EXPECT_GE(v.z / 3, std::cos(40 * kDeg2Rad) - 1e-5f);
    }
}

TEST_F(Particles, CopiesStartWithTheirOwnEmptyPool) {
    Wake();
    Run(60);
    ASSERT_EQ(ps->ParticleCount(), 10);
    // The source is playing with 10 live particles when it is copied. The settings carry over but
    // the particles do not.
    GameObject* copy = world.Instantiate(ps->Object(), {5, 0, 0}, Quat::Identity());
    ParticleSystem* twin = copy->GetComponent<ParticleSystem>();
    EXPECT_EQ(twin->ParticleCount(), 0);
    EXPECT_EQ(twin->emissionRate, 10);
    EXPECT_EQ(render.ParticleSystems().size(), 2u);
    // One more second gives each system 10 births: the copy goes from 0 to 10 and the source from
    // 10 to 20, so neither draws on the other's pool.
    Run(60);
    EXPECT_EQ(twin->ParticleCount(), 10);
    EXPECT_EQ(ps->ParticleCount(), 20);
}

} // namespace
} // namespace platform

#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "support/allocation_counter.h"

namespace platform {
namespace {

// Sets up two cameras, twenty moving boxes and three emitters, lets them settle, then counts
// allocations over one second of frames.
TEST(RenderFrame, SteadyFramesDoNotAllocate) {
    World world;
    RenderSystem render;
    render.Install(world);
    world.CreateObject("Camera").AddComponent<Camera>();
    GameObject& back = world.CreateObject("Camera2");
    // Turned to look along -Z, away from the boxes, so the frames handle one camera with much in
    // view and one with none of the boxes.
    back.GetTransform().SetEulerAngles({0, 180, 0});
    back.AddComponent<Camera>();
    std::vector<Transform*> moving;
    for (int i = 0; i < 20; ++i) {
        GameObject& o = world.CreateObject("Prop");
        o.GetTransform().SetPosition({float(i - 10), 0, 10});
        o.AddComponent<MeshRenderer>().SetPrimitive(PrimitiveShape::Box);
        moving.push_back(&o.GetTransform());
    }
    for (int i = 0; i < 3; ++i) {
        ParticleSystem& ps = world.CreateObject("Smoke").AddComponent<ParticleSystem>();
        ps.emissionRate = 30;
        ps.startLifetime = 1;
    }
    // Two seconds is twice the particle lifetime, so births and deaths have balanced at about 30 a
    // system before counting starts.
    for (int f = 0; f < 120; ++f) world.Frame(1 / 60.f); // warm up: pools full, lists sized

    testing_support::StartCountingNews();
    for (int f = 0; f < 60; ++f) {
        // Moving every box each frame keeps cached transforms and bounds from staying valid, so
        // their update is covered by the count too. Nothing in this loop may allocate, the test's
        // own code included.
        for (Transform* t : moving) t->Translate({0, 0.01f, 0});
        world.Frame(1 / 60.f);
    }
    EXPECT_EQ(testing_support::StopCountingNews(), 0);
}

} // namespace
} // namespace platform
