// The navigation glue in a running world: NavMeshGeometry boxes become the mesh,
// NavMeshAgent components walk their objects over it.
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_geometry.h"
#include "platform/nav/nav_system.h"

#include "support/allocation_counter.h"
#include "nav_test_world.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace platform;
using nav_test::InsideWall;

// One simulated frame. Time advances by this fixed step, so Run(1) is 60 frames however fast the
// machine is.
constexpr float kDt = 1.0f / 60.0f;

// Distance over the ground, leaving height out, so that being set down on the mesh or lifted from
// it does not count as walking.
float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A world with a navigation system, and the shapes and walkers of the tests.
struct Scene {
    // Declared before `nav` and so destroyed after it: the system goes away while the world it was
    // installed in still exists.
    World world;
    NavSystem nav;

    explicit Scene(const NavSystemSettings& settings = {}) : nav(settings) { nav.Install(world); }

    // A box on its own object placed at `position`, turned by `euler`, scaled by `scale`.
    GameObject& Shape(const char* name, Vec3 position, Vec3 size, bool walkable, Vec3 euler = {},
                      Vec3 scale = {1, 1, 1}, Vec3 center = {}) {
        world.BeginBatch();  // fields set before the component wakes, as a scene file does it
        GameObject& o = world.CreateObject(name);
        o.GetTransform().SetPosition(position);
        o.GetTransform().SetLocalEulerAngles(euler);
        o.GetTransform().SetLocalScale(scale);
        NavMeshGeometry& g = o.AddComponent<NavMeshGeometry>();
        g.walkable = walkable;
        g.size = size;
        g.center = center;
        world.EndBatch();
        return o;
    }
    // The yard of nav_test_world.h: 40 x 40 m of ground, a wall across the middle (x 5..35, z 19..21).
    void Yard() {
        // A height of 0 is allowed and gives a flat sheet. Centred on (20, 20), it covers 0 to 40
        // on both axes.
        Shape("Ground", {20, 0, 20}, {40, 0, 40}, true);
        // The centre is at half the 3 m height, so the wall stands on the ground.
        Shape("Wall", {20, 1.5f, 20}, {30, 3, 2}, false);
    }
    // `setUp` runs while the batch is open, so the values it sets are in place before the
    // component wakes. The world owns the returned agent, and the reference must not be used after
    // its object is destroyed.
    NavMeshAgent& Agent(const char* name, Vec3 at, const std::function<void(NavMeshAgent&)>& setUp = {}) {
        world.BeginBatch();
        GameObject& o = world.CreateObject(name);
        o.GetTransform().SetPosition(at);
        NavMeshAgent& a = o.AddComponent<NavMeshAgent>();
        // Calling an empty std::function throws, and the default argument is empty.
        if (setUp) setUp(a);
        world.EndBatch();
        return a;
    }

    void Frame() { world.Frame(kDt); }
    void Run(float seconds) {
        // Rounded, not truncated: a quotient just under a whole number, such as 59.999, would
        // otherwise lose a frame.
        for (int i = 0; i < int(std::lround(seconds / kDt)); ++i) Frame();
    }
    // Runs frames until `done` holds or `seconds` have passed; true if it held.
    template <class Done> bool RunUntil(float seconds, Done&& done) {
        for (int i = 0; i < int(std::lround(seconds / kDt)); ++i) {
            // The frame comes first, so `done` is called exactly once after each frame that runs.
            // Callers rely on this when they add up the distance walked inside it.
            Frame();
            if (done()) return true;
        }
        return false;
    }
};

Vec3 At(const NavMeshAgent& a) { return a.GetTransform().Position(); }

TEST(NavScene, AgentWalksItsObjectToTheDestinationAndStops) {
    for (float stopping : {0.0f, 1.5f, 4.0f}) {
        SCOPED_TRACE(testing::Message() << "stopping distance " << stopping);
        Scene s;
        s.Yard();
        // Half a metre above the ground: the agent joins on the mesh below it.
        NavMeshAgent& a = s.Agent("Walker", {3, 0.5f, 5}, [&](NavMeshAgent& x) { x.stoppingDistance = stopping; });
        const Vec3 goal{35, 0, 5};
        EXPECT_TRUE(a.SetDestination(goal)) << "kept until the mesh is built";
        // A destination waiting for the mesh already counts as a path, yet not as one that is
        // pending.
        EXPECT_TRUE(a.HasPath());
        EXPECT_FALSE(a.PathPending());

        // The first frame builds the mesh and puts the agent on it.
        s.Frame();
        ASSERT_TRUE(a.IsOnNavMesh());
        EXPECT_NEAR(At(a).y, 0, 0.05f) << "stood on the mesh";
        float lastX = At(a).x;
        const bool arrived = s.RunUntil(20, [&] {
            // The millimetre allows for rounding; a real step back to the west fails.
            EXPECT_GE(At(a).x, lastX - 1e-3f) << "the object follows the agent east";
            lastX = At(a).x;
            return a.HasArrived();
        });
        ASSERT_TRUE(arrived) << "still " << a.RemainingDistance() << " m away";
        const float left = Flat(At(a), goal);
        // With a stopping distance of 1.5 the object must rest between 1.35 and 1.51 m from the
        // goal. With 0, the 5 cm floor applies and the lower bound below holds by itself.
        EXPECT_LE(left, std::max(stopping, 0.05f) + 0.01f);
        EXPECT_GE(left, stopping - 0.15f) << "halted on arrival, not after drifting in";
        EXPECT_NEAR(a.RemainingDistance(), left, 0.05f);
        EXPECT_FALSE(a.HasPath());
        EXPECT_EQ(a.Velocity(), Vec3{});
        // Arriving ends the path but keeps the destination.
        EXPECT_LT(Flat(a.Destination(), goal), 0.01f);
        EXPECT_NEAR(a.GetTransform().Forward().x, 1, 0.01f) << "turned to face its walk";

        const Vec3 rest = At(a);
        s.Run(1);
        // Exact equality: a resting agent must not creep even by a rounding error.
        EXPECT_EQ(At(a), rest) << "it stays where it stopped";
    }
}

TEST(NavScene, PathGoesRoundAWallAndNeverThroughIt) {
    // The same wall footprint (x 5..35, z 19..21) placed four ways.
    struct Case {
        const char* what;
        // Row two turns a 2 x 30 box by 90 degrees into 30 x 2. Row four leaves the object at the
        // origin and moves the box by its centre instead.
        Vec3 position, size, euler, scale, center;
    } cases[] = {
        {"a plain box", {20, 1.5f, 20}, {30, 3, 2}, {}, {1, 1, 1}, {}},
        {"turned a quarter", {20, 1.5f, 20}, {2, 3, 30}, {0, 90, 0}, {1, 1, 1}, {}},
        {"a unit box scaled", {20, 1.5f, 20}, {1, 1, 1}, {}, {30, 3, 2}, {}},
        {"offset by its centre", {0, 0, 0}, {30, 3, 2}, {}, {1, 1, 1}, {20, 1.5f, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        s.Shape("Ground", {20, 0, 20}, {40, 0, 40}, true);
        s.Shape("Wall", c.position, c.size, false, c.euler, c.scale, c.center);
        NavMeshAgent& a = s.Agent("Walker", {20, 0, 10});
        ASSERT_TRUE(a.SetDestination({20, 0, 30}));
        float walked = 0;
        Vec3 last = At(a);
        const bool arrived = s.RunUntil(30, [&] {
            EXPECT_FALSE(InsideWall(At(a))) << "at " << At(a).x << ", " << At(a).z;
            // Summed frame by frame, this is the way the object really went, not the length of a
            // planned path. Straight through the wall would be 20 m, round an end at least 36 m.
            walked += Flat(At(a), last);
            last = At(a);
            return a.HasArrived();
        });
        ASSERT_TRUE(arrived);
        EXPECT_GT(walked, 35.0f) << "round an end of the wall";
        EXPECT_LT(Flat(At(a), {20, 0, 30}), 0.1f);
    }
}

TEST(NavScene, SpeedChangedMidWalkTakesEffectAtOnce) {
    // One value below and one above the 3.5 m/s an agent has by default.
    for (float newSpeed : {1.0f, 7.0f}) {
        SCOPED_TRACE(testing::Message() << "new speed " << newSpeed);
        Scene s;
        s.Yard();
        // At 50 m/s2 the change from 3.5 to 7 m/s takes 0.07 s and costs about 0.12 m, so the next
        // second covers nearly the new speed in metres, within the 0.3 m tolerance.
        NavMeshAgent& a = s.Agent("Walker", {2, 0, 5}, [](NavMeshAgent& x) { x.acceleration = 50; });
        // 36 m away, while the two seconds measured cover at most about 3.5 + 7 m, so slowing down
        // for the arrival can't disturb the numbers.
        a.SetDestination({38, 0, 5});
        s.Run(1);
        const Vec3 from = At(a);
        a.speed = newSpeed;
        s.Run(1);
        EXPECT_NEAR(Flat(At(a), from), newSpeed, 0.3f);
        EXPECT_NEAR(Length(a.Velocity()), newSpeed, 0.05f);
    }
}

TEST(NavScene, WithoutAMeshAgentsStayPutAndSaySoOnce) {
    testing_support::LogCapture log;
    {
        Scene s;  // no NavMeshGeometry at all
        NavMeshAgent& a = s.Agent("Walker", {1, 0, 1});
        EXPECT_TRUE(a.SetDestination({5, 0, 5})) << "the first frame decides whether there is a mesh";
        s.Run(1);
        EXPECT_EQ(s.nav.Mesh(), nullptr);
        EXPECT_EQ(At(a), (Vec3{1, 0, 1}));
        // After a frame has found that there is no mesh, requests are refused at once and no
        // longer held.
        EXPECT_FALSE(a.SetDestination({5, 0, 5}));
        EXPECT_FALSE(a.Warp({3, 0, 3}));
        EXPECT_FALSE(a.HasPath());
        EXPECT_EQ(a.RemainingDistance(), 0);
        s.Run(1);
        EXPECT_EQ(At(a), (Vec3{1, 0, 1}));
        // One line in all, though a destination and a warp were refused and a second of frames ran
        // on after it.
        EXPECT_EQ(log.Lines(), 1u);
        EXPECT_EQ(log.Count("NavMeshAgent on 'Walker': no navigation mesh"), 1u);
    }
    // Drops the lines logged so far, so the counts below cover the second world alone.
    platform::log::Clear();
    {
        World bare;  // no navigation system installed
        GameObject& o = bare.CreateObject("Lonely");
        NavMeshAgent& a = o.AddComponent<NavMeshAgent>();
        bare.Frame(kDt);
        EXPECT_FALSE(a.SetDestination({5, 0, 5}));
        // A second refusal for the same reason; the count below shows that it adds no line.
        EXPECT_FALSE(a.SetDestination({6, 0, 5}));
        EXPECT_EQ(log.Count("'Lonely': SetDestination on an agent that is in a world without a navigation system"), 1u);
        EXPECT_EQ(log.Lines(), 1u);
    }
}

TEST(NavScene, BadAgentInputLeavesItOutWithOneLine) {
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        Vec3 at;
        // Null in the rows where the position is what is wrong and no field needs changing.
        void (*setUp)(NavMeshAgent&);
        const char* message;
    } cases[] = {
        {"negative speed", {3, 0, 5}, [](NavMeshAgent& a) { a.speed = -2; }, "field 'speed' is -2"},
        {"speed not a number", {3, 0, 5}, [](NavMeshAgent& a) { a.speed = std::nanf(""); }, "field 'speed' is nan"},
        {"radius zero", {3, 0, 5}, [](NavMeshAgent& a) { a.radius = 0; }, "field 'radius' is 0"},
        {"radius over the crowd's largest", {3, 0, 5}, [](NavMeshAgent& a) { a.radius = 5; }, "field 'radius' is 5"},
        {"negative stopping distance", {3, 0, 5}, [](NavMeshAgent& a) { a.stoppingDistance = -1; },
         "field 'stoppingDistance' is -1"},
        {"position not a number", {nan, 0, 5}, nullptr, "its position (nan, 0, 5) is not a finite point"},
        {"position far off the mesh", {80, 0, 80}, nullptr, "its position (80, 0, 80) has no navigation mesh within"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        s.Yard();
        s.Frame();  // the mesh exists: the agent is checked as it joins
        testing_support::LogCapture log;
        // Joins the same crowd next to the bad agent, to show that leaving one out does not hold
        // up the others.
        NavMeshAgent& good = s.Agent("Good", {3, 0, 10});
        NavMeshAgent& bad = s.Agent("Bad", c.at, [&](NavMeshAgent& a) {
            if (c.setUp) c.setUp(a);
        });
        EXPECT_FALSE(bad.IsOnNavMesh());
        EXPECT_FALSE(bad.SetDestination({30, 0, 5}));
        EXPECT_TRUE(good.SetDestination({30, 0, 10}));
        EXPECT_TRUE(s.RunUntil(15, [&] { return good.HasArrived(); })) << "the others walk on";
        EXPECT_EQ(log.Lines(), 1u);
        EXPECT_EQ(log.Count(std::string("NavMeshAgent on 'Bad': ") + c.message), 1u)
            << "expected \"" << c.message << "\"";
        EXPECT_TRUE(log.Contains("left out of navigation"));
        // A nan is not equal to itself, so the row with a nan position can't be compared this way.
        if (IsFinite(c.at)) {
            EXPECT_EQ(At(bad), c.at) << "the object stays where it was";
        }
        // Mended, it joins at the next frame.
        bad.speed = 3.5f;
        bad.radius = 0.5f;
        bad.stoppingDistance = 0;
        // Fields and position are all put right together, which covers whichever of them the row
        // had spoiled.
        bad.GetTransform().SetPosition({3, 0, 5});
        s.Frame();
        EXPECT_TRUE(bad.IsOnNavMesh());
        // Still the line from the refusal: joining late is not reported.
        EXPECT_EQ(log.Lines(), 1u);
    }
}

TEST(NavScene, BadValuesOnAWalkingAgentAreRefusedWithOneLineEach) {
    Scene s;
    s.Yard();
    NavMeshAgent& a = s.Agent("Walker", {3, 0, 5});
    ASSERT_TRUE(a.SetDestination({35, 0, 5}));
    s.Run(1);
    // Capture starts after a second of walking, so the agent is already at its full speed when the
    // bad values arrive.
    testing_support::LogCapture log;

    a.speed = -3;  // refused: it walks on at its old speed
    s.Run(0.5f);
    a.speed = std::nanf("");
    s.Run(0.5f);
    // After half a second with -3 and another with nan, it still walks at the default 3.5 m/s.
    EXPECT_NEAR(Length(a.Velocity()), 3.5f, 0.05f);
    EXPECT_EQ(log.Count("'Walker': field 'speed' changed to -3"), 1u);
    EXPECT_EQ(log.Count("'Walker': field 'speed' changed to nan"), 1u) << "once, not every frame";

    const Vec3 kept = a.Destination();
    // z 90 is 50 m past the edge of the yard.
    EXPECT_FALSE(a.SetDestination({20, 0, 90}));
    EXPECT_FALSE(a.SetDestination({20, 0, 91}));
    EXPECT_EQ(a.Destination(), kept);
    EXPECT_EQ(log.Count("'Walker': destination (20, 0, 90) has no navigation mesh within"), 1u);
    EXPECT_EQ(log.Count("(20, 0, 91)"), 0u) << "one line for a run of refusals";
    EXPECT_TRUE(a.SetDestination({35, 0, 6}));  // accepted: the next refusal is reported again
    EXPECT_FALSE(a.SetDestination({std::nanf(""), 0, 0}));
    EXPECT_EQ(log.Count("'Walker': SetDestination(nan, 0, 0) is not a finite point"), 1u);

    const Vec3 here = At(a);
    EXPECT_FALSE(a.Warp({20, 0, 90}));
    EXPECT_EQ(At(a), here);
    EXPECT_EQ(log.Count("'Walker': Warp(20, 0, 90) has no navigation mesh within"), 1u);
    // Two lines for the speed, two for SetDestination and one for Warp.
    EXPECT_EQ(log.Lines(), 5u);
}

TEST(NavScene, BadGeometryIsLeftOutOfTheMeshWithOneLine) {
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        // One length of 0 still leaves a surface, as the yard's ground of 40 x 0 x 40 shows. Two
        // zeros leave a line, which is refused.
        Vec3 size, center, scale;
        const char* message;
    } cases[] = {
        {"negative size", {-1, 1, 1}, {}, {1, 1, 1}, "field 'size' (-1, 1, 1) must be finite lengths of 0 or more"},
        {"size not a number", {1, nan, 1}, {}, {1, 1, 1}, "field 'size' (1, nan, 1)"},
        {"a line, not a box", {0, 0, 3}, {}, {1, 1, 1}, "field 'size' (0, 0, 3) has no surface"},
        {"centre not a number", {1, 1, 1}, {nan, 0, 0}, {1, 1, 1}, "field 'center' (nan, 0, 0) is not a finite point"},
        {"scaled to nothing", {1, 1, 1}, {}, {0, 1, 1}, "its scale (0, 1, 1) squashes the box flat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::LogCapture log;
        Scene s;
        s.Yard();
        s.Shape("Crate", {10, 0.5f, 30}, c.size, false, {}, c.scale, c.center);
        NavMeshAgent& a = s.Agent("Walker", {3, 0, 5});
        a.SetDestination({35, 0, 5});
        EXPECT_TRUE(s.RunUntil(15, [&] { return a.HasArrived(); })) << "the mesh was built from the rest";
        // The bad box is unchanged, so this second build meets it again and must not repeat the
        // message.
        s.nav.RequestRebuild();
        s.Frame();
        EXPECT_EQ(log.Count(std::string("NavMeshGeometry on 'Crate': ") + c.message), 1u)
            << "expected \"" << c.message << "\" once, also across rebuilds";
        EXPECT_TRUE(log.Contains("left out of the navigation mesh"));
        // Counts any line naming the component, so the good ground and wall must not be complained
        // about either.
        EXPECT_EQ(log.Count("NavMeshGeometry"), 1u);
    }
}

// A loaded scene's worth of shapes and agents: ground, two rows of crates, walkers.
void BuildCrateYard(Scene& s, std::vector<NavMeshAgent*>& walkers) {
    // Shape() and Agent() open batches of their own inside this one, so nothing wakes until the
    // outer batch ends and the scene appears as a whole.
    s.world.BeginBatch();
    s.Shape("Ground", {20, 0, 20}, {40, 0, 40}, true);
    for (int i = 0; i < 12; ++i) {
        // Twelve crates in each row, 3 m apart: x 4 to 37 at z 16, and x 5.5 to 38.5 at z 24, so
        // that a gap in one row faces a crate in the other. With the ground that makes 25 boxes,
        // the number the tests expect.
        s.Shape("Crate", {4.0f + 3 * float(i), 0.5f, 16}, {1, 1, 1}, false);
        s.Shape("Crate", {5.5f + 3 * float(i), 0.5f, 24}, {1, 1, 1}, false);
    }
    // The vector may hold agents of a scene that has since been cleared; those pointers must not
    // be used again.
    walkers.clear();
    for (int i = 0; i < 6; ++i) walkers.push_back(&s.Agent("Walker", {4.0f + 6 * float(i), 0, 4}));
    s.world.EndBatch();
    // Starts run from x 4 up to 34 and goals from x 36 down to 6, so the walkers cross one
    // another. Set after the batch, once the agents are awake.
    for (size_t i = 0; i < walkers.size(); ++i) walkers[i]->SetDestination({36.0f - 6 * float(i), 0, 36});
}

TEST(NavScene, MeshIsBuiltOnceForAWholeSceneAndTakenFromTheCacheAfter) {
    testing_support::LogCapture log;
    Scene s;
    std::vector<NavMeshAgent*> walkers;
    BuildCrateYard(s, walkers);
    EXPECT_TRUE(s.nav.RebuildPending());
    EXPECT_EQ(s.nav.Stats().builds, 0) << "nothing is built while the scene is being put together";
    s.Frame();
    EXPECT_EQ(s.nav.Stats().builds, 1);
    EXPECT_EQ(s.nav.Geometry().size(), 25u);
    for (NavMeshAgent* w : walkers) EXPECT_TRUE(w->IsOnNavMesh());
    s.Run(1);
    EXPECT_EQ(s.nav.Stats().builds, 1);

    // A crate taken away mid-walk: one rebuild, and every walker carries on to its destination.
    const uint64_t before = s.nav.Mesh()->ContentHash();
    // The crates share one name, so this takes whichever is found; removing any of them changes
    // the geometry and so the hash.
    s.world.Find("Crate")->SetActive(false);
    s.Frame();
    EXPECT_EQ(s.nav.Stats().builds, 2);
    EXPECT_NE(s.nav.Mesh()->ContentHash(), before);
    EXPECT_TRUE(s.RunUntil(30, [&] {
        for (NavMeshAgent* w : walkers)
            if (!w->HasArrived()) return false;
        return true;
    })) << "walkers keep their destinations across a rebuild";
    // Put back: the same geometry as before, so the mesh comes from memory.
    s.world.ForEachObject([](GameObject& o) {
        // Find() by name could return one of the crates still standing, so the missing one is
        // picked out by being inactive.
        if (o.Name() == "Crate" && !o.ActiveSelf()) o.SetActive(true);
    });
    s.Frame();
    // The count stays at 2 and the memory hit below accounts for the mesh, whose hash is again
    // that of the first one.
    EXPECT_EQ(s.nav.Stats().builds, 2);
    EXPECT_EQ(s.nav.Stats().memoryHits, 1);
    EXPECT_EQ(s.nav.Mesh()->ContentHash(), before);

    // Reloading the scene (a restart) takes the mesh from memory too.
    s.world.Clear();
    s.Frame();
    // The current mesh goes with its geometry, but the remembered one stays, as the second memory
    // hit below shows.
    EXPECT_EQ(s.nav.Mesh(), nullptr) << "no geometry, no mesh";
    BuildCrateYard(s, walkers);
    s.Frame();
    EXPECT_EQ(s.nav.Stats().builds, 2);
    EXPECT_EQ(s.nav.Stats().memoryHits, 2);
    EXPECT_EQ(s.nav.Mesh()->ContentHash(), before);
    EXPECT_TRUE(walkers[0]->IsOnNavMesh());
    // The second build was from 24 boxes, and taking a mesh from memory does not log this text.
    EXPECT_EQ(log.Count("NavSystem: built the navigation mesh from 25 boxes"), 1u);
}

TEST(NavScene, SavedMeshesAreLoadedInsteadOfBuilt) {
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("nav_cache_" + std::to_string(::getpid()));
    // Removes what an earlier run with the same process id may have left, since an old file would
    // turn the first build into a disk hit.
    std::filesystem::remove_all(dir);
    NavSystemSettings settings;
    settings.cacheDirectory = dir.string();
    uint64_t hash = 0;
    {
        Scene s(settings);
        std::vector<NavMeshAgent*> walkers;
        BuildCrateYard(s, walkers);
        s.Frame();
        EXPECT_EQ(s.nav.Stats().builds, 1);
        EXPECT_EQ(s.nav.Stats().diskWrites, 1);
        // Copied out, because the mesh goes away with the scene at the end of this block.
        hash = s.nav.Mesh()->ContentHash();
    }
    {
        Scene s(settings);  // a new run of the game
        std::vector<NavMeshAgent*> walkers;
        BuildCrateYard(s, walkers);
        s.Frame();
        // This scene has its own NavSystem with nothing in memory, so the mesh can only have come
        // from the file.
        EXPECT_EQ(s.nav.Stats().builds, 0);
        EXPECT_EQ(s.nav.Stats().diskHits, 1);
        ASSERT_NE(s.nav.Mesh(), nullptr);
        EXPECT_EQ(s.nav.Mesh()->ContentHash(), hash);
        EXPECT_TRUE(s.RunUntil(30, [&] { return walkers[0]->HasArrived(); }));
    }
    // A damaged file is said so and built again.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        ++files;
        // Opening for both reading and writing keeps the contents, where writing alone would empty
        // the file. One byte is changed in place and the length stays the same.
        std::fstream f(entry.path(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(40);
        f.put('\x7f');
    }
    // Exactly one, so the second scene read the file without adding another.
    EXPECT_EQ(files, 1);
    {
        testing_support::LogCapture log;
        Scene s(settings);
        std::vector<NavMeshAgent*> walkers;
        BuildCrateYard(s, walkers);
        s.Frame();
        EXPECT_EQ(s.nav.Stats().builds, 1);
        // The rebuilt mesh is written out again after the file was refused.
        EXPECT_EQ(s.nav.Stats().diskWrites, 1);
        EXPECT_EQ(log.Count("unusable"), 1u);
        EXPECT_TRUE(walkers[0]->IsOnNavMesh());
    }
    std::filesystem::remove_all(dir);
}

TEST(NavScene, TimeScaleZeroHoldsAgents) {
    Scene s;
    s.Yard();
    NavMeshAgent& a = s.Agent("Walker", {3, 0, 5});
    a.SetDestination({35, 0, 5});
    s.Run(1);
    s.world.GetClock().SetTimeScale(0);
    const Vec3 held = At(a);
    s.Run(2);
    EXPECT_EQ(At(a), held);
    EXPECT_FALSE(a.HasArrived());
    s.world.GetClock().SetTimeScale(1);
    s.Run(0.5f);
    // At 3.5 m/s half a second covers 1.75 m. Starting again from rest at 8 m/s2 would cover only
    // about 0.98 m, so passing 1 m means that the agent kept its speed while time stood still.
    EXPECT_GT(At(a).x, held.x + 1);
    EXPECT_TRUE(s.RunUntil(15, [&] { return a.HasArrived(); }));
}

TEST(NavScene, ObjectMovedByOtherCodeWarpsItsAgent) {
    Scene s;
    s.Yard();
    // Joins facing as its object does (east), not reset to +Z.
    NavMeshAgent& a = s.Agent("Walker", {3, 0, 5}, [](NavMeshAgent& x) { x.GetTransform().SetEulerAngles({0, 90, 0}); });
    s.Frame();
    testing_support::LogCapture log;
    // A turn of 90 degrees about y faces +x; one reset to +Z would give 0 here.
    EXPECT_NEAR(a.GetTransform().Forward().x, 1, 1e-4f);
    const Vec3 goal{35, 0, 30};  // north of the wall
    a.SetDestination(goal);
    s.Run(1);

    // Teleported north of the wall by a script: it walks on from there, straight to the goal.
    a.GetTransform().SetPosition({20, 0, 30});
    // In this frame the system finds the object away from its agent and moves the agent, not the
    // object.
    s.Frame();
    EXPECT_LT(Flat(At(a), {20, 0, 30}), 0.2f) << "not dragged back to where the agent was";
    EXPECT_TRUE(a.HasPath());
    float walked = 0;
    Vec3 last = At(a);
    ASSERT_TRUE(s.RunUntil(10, [&] {
        walked += Flat(At(a), last);
        last = At(a);
        return a.HasArrived();
    }));
    // The way from x 20 to 35 is 15 m. An agent sent back south of the wall would have much
    // farther to go.
    EXPECT_LT(walked, 16);

    // Turned by a script while standing: the object keeps that rotation.
    a.GetTransform().SetEulerAngles({0, 200, 0});
    const Quat turned = a.GetTransform().Rotation();
    s.Run(0.5f);
    // Compared exactly, after half a second of frames: an agent at rest must not write its own
    // heading over the script's.
    EXPECT_EQ(a.GetTransform().Rotation(), turned);

    // Moved off the mesh: the agent stays, and takes its object back.
    const Vec3 here = At(a);
    a.GetTransform().SetPosition({20, 0, 90});
    s.Frame();
    EXPECT_LT(Distance(At(a), here), 1e-3f);
    EXPECT_EQ(log.Count("'Walker': moved to (20, 0, 90), off the navigation mesh"), 1u);
    EXPECT_EQ(log.Lines(), 1u);
}

TEST(NavScene, AgentsComeAndGoWithTheirObjects) {
    Scene s;
    s.Yard();
    s.Frame();
    NavCrowd& crowd = *s.nav.Crowd();

    // Spawned from a template mid-game: walking at once, from where it was placed.
    GameObject& enemy = s.world.CreateTemplate("Enemy");
    // Set on the template and expected on the copy. At the default 3.5 m/s the first second would
    // cover only about 2.7 m, outside the tolerance of the check below.
    enemy.AddComponent<NavMeshAgent>().speed = 5;
    GameObject* spawned = s.world.Instantiate(enemy, {30, 0, 8}, {});
    ASSERT_NE(spawned, nullptr);
    NavMeshAgent& a = *spawned->GetComponent<NavMeshAgent>();
    EXPECT_TRUE(a.IsOnNavMesh());
    // One agent, the copy; the template itself does not join the crowd.
    EXPECT_EQ(crowd.AgentCount(), 1);
    EXPECT_TRUE(a.SetDestination({10, 0, 8}));
    s.Run(1);
    // Up to 5 m/s at 8 m/s2 takes 0.625 s: 3.4 m in the first second.
    EXPECT_NEAR(At(a).x, 30 - 3.44f, 0.3f);

    // Stop and go on; a reset path halts it.
    a.SetStopped(true);
    const Vec3 held = At(a);
    s.Run(0.5f);
    // The position was read straight after SetStopped with no frame between, so there is no
    // braking distance at all.
    EXPECT_EQ(At(a), held);
    EXPECT_TRUE(a.IsStopped());
    EXPECT_TRUE(a.HasPath());
    a.SetStopped(false);
    s.Run(0.5f);
    EXPECT_LT(At(a).x, held.x - 1);
    a.ResetPath();
    EXPECT_FALSE(a.HasPath());
    s.Run(0.2f);
    EXPECT_EQ(a.Velocity(), Vec3{});

    // Warp: there at once, on the mesh.
    EXPECT_TRUE(a.Warp({12, 1, 30}));
    // Asked for at y 1, it lands at y 0, on the mesh below.
    EXPECT_LT(Distance(At(a), {12, 0, 30}), 0.05f);

    // Deactivated, it leaves the crowd; activated again, it joins where its object stands.
    spawned->SetActive(false);
    // No frame has run since SetActive, so leaving the crowd is immediate, and so is joining again
    // below.
    EXPECT_EQ(crowd.AgentCount(), 0);
    spawned->GetTransform().SetPosition({8, 0, 8});
    spawned->SetActive(true);
    EXPECT_EQ(crowd.AgentCount(), 1);
    EXPECT_TRUE(a.SetDestination({8, 0, 12}));
    EXPECT_TRUE(s.RunUntil(5, [&] { return a.HasArrived(); }));

    s.world.Destroy(spawned);
    s.Frame();
    EXPECT_EQ(crowd.AgentCount(), 0);
    EXPECT_TRUE(s.nav.Agents().empty());
}

TEST(NavScene, ComponentsAreFoundByTheirSceneNames) {
    const ComponentType* agent = FindComponentType("NavMeshAgent");
    const ComponentType* geometry = FindComponentType("NavMeshGeometry");
    ASSERT_NE(agent, nullptr);
    ASSERT_NE(geometry, nullptr);
    // These are looked up as text, so renaming one in the component breaks whatever refers to it
    // by name.
    for (const char* field : {"speed", "angularSpeed", "acceleration", "stoppingDistance", "radius", "height",
                              "autoBraking"})
        EXPECT_NE(FindField(*agent, field), nullptr) << field;
    for (const char* field : {"walkable", "size", "center"}) EXPECT_NE(FindField(*geometry, field), nullptr) << field;
    EXPECT_NE(FindMethod(*agent, "ResetPath"), nullptr);
    EXPECT_NE(FindMethod(*agent, "SetStopped"), nullptr);
}

TEST(NavScene, FramesDoNotAllocate) {
    Scene s;
    s.Yard();
    std::vector<NavMeshAgent*> agents;
    // Two rows of ten, x 2 to 33.5 at z 3 and z 6.
    for (int i = 0; i < 20; ++i) agents.push_back(&s.Agent("Walker", {2.0f + float(i % 10) * 3.5f, 0, 3.0f + float(i / 10) * 3}));
    // The goals run the other way in x, from 38 down to 6.5, and agents ten apart share one, so
    // the crowd has to make way for itself.
    for (size_t i = 0; i < agents.size(); ++i) agents[i]->SetDestination({38.0f - float(i % 10) * 3.5f, 0, 36});
    s.Run(0.5f);  // the mesh built, the first paths planned

    // Read after the warm-up, so memory taken for the mesh, the agents and the first paths is not
    // counted.
    const long before = testing_support::AllocationCount();
    for (int frame = 0; frame < 240; ++frame) {
        // Half the agents chase a moving point, as attackers do; speeds change on the way.
        for (size_t i = 0; i < agents.size(); i += 2)
            agents[i]->SetDestination({20.0f + std::sin(float(frame) * 0.05f) * 10, 0, 36});
        // An odd index, so the loop above never gives this agent a new goal; its speed alone
        // changes, at frame 120.
        agents[1]->speed = frame < 120 ? 3.5f : 5.0f;
        s.Frame();
    }
    // Zero over 240 frames, four seconds of play, with ten agents given a new goal in each of
    // them.
    EXPECT_EQ(testing_support::AllocationCount() - before, 0);
}

} // namespace
