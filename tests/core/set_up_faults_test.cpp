#include <gtest/gtest.h>

#include <memory>

#include "platform/core/invariant.h"
#include "platform/core/world.h"
#include "support/log_capture.h"

using namespace platform;

namespace {

struct Spawner : Component {};
struct Follower : Component {};

// Reports what a per-frame caller would: the same fault every frame.
void ReportFrames(Component& c, int frames) {
    for (int i = 0; i < frames; ++i) c.GetWorld().Faults().Report(c, "target", "is not set; nothing spawns");
}

} // namespace

TEST(SetUpFaults, EachWorldTellsItsOwnFaultsOnce) {
    testing_support::LogCapture log;
    // Two worlds in one process, one after the other and side by side: object serials
    // restart with every world, so a process-wide record would silence the second.
    for (int run = 0; run < 2; ++run) {
        auto first = std::make_unique<World>();
        World second;
        ReportFrames(first->CreateObject("Level").AddComponent<Spawner>(), 5);
        ReportFrames(second.CreateObject("Level").AddComponent<Spawner>(), 5);
        EXPECT_EQ(first->Faults().Count(), 1u);
        EXPECT_EQ(second.Faults().Count(), 1u);
    }
    EXPECT_EQ(log.Count("on 'Level': field 'target' is not set; nothing spawns"), 4u);
}

TEST(SetUpFaults, KeyedByObjectComponentTypeFieldAndKind) {
    testing_support::LogCapture log;
    World world;
    GameObject& a = world.CreateObject("A");
    Spawner& spawner = a.AddComponent<Spawner>();
    Follower& follower = a.AddComponent<Follower>();
    Spawner& other = world.CreateObject("A").AddComponent<Spawner>(); // same path, another object
    SetUpFaults& faults = world.Faults();

    EXPECT_TRUE(faults.Report(spawner, "target", "is not set"));
    EXPECT_FALSE(faults.Report(spawner, "target", "is not set"));
    EXPECT_FALSE(faults.Report(spawner, "target", "is told in other words")) << "one line per field";
    EXPECT_TRUE(faults.Report(follower, "target", "is not set")) << "another component type";
    EXPECT_TRUE(faults.Report(other, "target", "is not set")) << "another object";
    EXPECT_TRUE(faults.Report(spawner, "paths", "is empty"));
    EXPECT_TRUE(faults.Report(spawner, "paths", "holds a destroyed path", "lost")) << "another kind";
    EXPECT_FALSE(faults.Report(spawner, "paths", "holds a destroyed path", "lost"));
    EXPECT_EQ(log.Lines(), 5u);
    EXPECT_TRUE(faults.Said(spawner, "paths", "lost"));
    EXPECT_FALSE(faults.Said(follower, "paths"));
    EXPECT_FALSE(faults.Said(spawner, "never reported anywhere"));

    // A fault put right and back again is told again; First leaves the wording to the caller.
    faults.Forget(spawner, "target");
    EXPECT_TRUE(faults.Report(spawner, "target", "is not set"));
    EXPECT_TRUE(faults.First(spawner, "state 'Run'"));
    EXPECT_FALSE(faults.First(spawner, "state 'Run'"));
    EXPECT_EQ(log.Lines(), 6u);

    // Faults of the run itself, with no component to name: once per world too.
    EXPECT_TRUE(faults.First("no store"));
    EXPECT_FALSE(faults.First("no store"));
    EXPECT_TRUE(World().Faults().First("no store"));
}

// Scene after scene, objects with faults are made and freed: what a freed object told goes
// with it (its serial never comes back), or the record would grow with every load.
TEST(SetUpFaults, AFreedObjectTakesItsFaultsWithIt) {
    testing_support::LogCapture log;
    World world;
    EXPECT_TRUE(world.Faults().First("no store"));
    for (int load = 0; load < 30; ++load) {
        GameObject& level = world.CreateObject("Level");
        ReportFrames(level.AddComponent<Spawner>(), 3);
        GameObject& enemy = world.CreateObject("Enemy", &level.GetTransform());
        ReportFrames(enemy.AddComponent<Follower>(), 3);
        Follower& survivor = world.CreateObject("Survivor").AddComponent<Follower>();
        ReportFrames(survivor, 2);
        EXPECT_EQ(world.Faults().Count(), 4u);
        world.Destroy(&level); // with its child
        world.Destroy(&survivor.Object());
        world.Frame(1.0f / 60.0f);
        EXPECT_EQ(world.Faults().Count(), 1u) << "load " << load << ": only the run's own fault is left";
    }
    EXPECT_FALSE(world.Faults().First("no store"));
    EXPECT_EQ(log.Count("on 'Level': field 'target' is not set; nothing spawns"), 30u);
    EXPECT_EQ(log.Count("on 'Level/Enemy': field 'target' is not set; nothing spawns"), 30u);
}

// Programmer errors are not designer errors: in builds with checks on, a broken engine
// invariant stops the run at once; otherwise (and while tolerated) it is logged.
TEST(Invariants, ABrokenInvariantStopsDebugBuildsAndIsLoggedOtherwise) {
    testing_support::LogCapture log;
    {
        invariant::Tolerated tolerated;
        VELMORA_INVARIANT(1 + 1 == 3, "arithmetic holds");
        EXPECT_TRUE(log.Contains("engine invariant broken at tests/core/set_up_faults_test.cpp:"));
        EXPECT_TRUE(log.Contains(": arithmetic holds"));
    }
    VELMORA_INVARIANT(true, "never reported");
    EXPECT_FALSE(log.Contains("never reported"));
#ifndef NDEBUG
    EXPECT_TRUE(invariant::Stops());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(VELMORA_INVARIANT(false, "a system installed twice"), "a system installed twice");
#else
    EXPECT_FALSE(invariant::Stops());
#endif
}
