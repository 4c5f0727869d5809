// Path followers walking their objects: along a curve at an even pace, or from
// point to point over the navigation mesh; the three ends of a walk; set-up faults.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_geometry.h"
#include "platform/nav/nav_system.h"
#include "platform/waypoints/nav_path_follower.h"
#include "platform/waypoints/spline_follower.h"
#include "platform/waypoints/waypoint_path.h"
#include "support/log_capture.h"

using namespace platform;

namespace {

// Walks followers along small paths at 60 frames a second and checks where they stand, how they
// got there and what they logged. Scene makes the path first, then a follower bound to it, and
// each test steps the world itself. Spline tests measure distance and time against the curve,
// while navigation tests use NavScene, which adds a walkable ground, and watch CurrentPoint
// change. Tolerances are mostly a frame's travel, speed * kDt, so speed and step size decide how
// tight they may be.
constexpr float kDt = 1.0f / 60.0f;

struct Scene {
    World world;
    testing_support::LogCapture log;

    WaypointPath& Path(const std::vector<Vec3>& points) {
        GameObject& o = world.CreateObject("Path");
        for (Vec3 p : points) world.CreateObject("Point", &o.GetTransform()).GetTransform().SetPosition(p);
        // The component is added last, when its points already exist as children in walking order.
        return o.AddComponent<WaypointPath>();
    }
    // A follower of type F on a new object, set up before it wakes.
    template <class F, class SetUp>
    F& Follower(WaypointPath* path, const char* loop, SetUp&& setUp) {
        // The batch holds back waking until EndBatch, so the follower finds its path and loop type
        // set, along with whatever setUp put on the object, such as an agent.
        world.BeginBatch();
        GameObject& o = world.CreateObject("Walker");
        setUp(o);
        F& f = o.AddComponent<F>();
        f.pathContainer = path;
        f.loopType = loop;
        world.EndBatch();
        return f;
    }
    SplineFollower& Spline(WaypointPath* path, const char* loop, float speed = 5) {
        SplineFollower& f = Follower<SplineFollower>(path, loop, [](GameObject&) {});
        // Set once the follower is awake but before any frame, so the speed has to be read later
        // than waking; the negative-speed case relies on this too.
        f.speed = speed;
        return f;
    }
    void Run(float seconds) {
        // Rounded to whole frames, so a second is 60 of them even if the float quotient comes out
        // just under.
        for (int i = 0, n = int(std::lround(seconds / kDt)); i < n; ++i) world.Frame(kDt);
    }
};

// Three sides of 10, left open: the first point is not repeated, so only "loop" has a fourth side
// to walk.
const std::vector<Vec3> kSquare = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};

TEST(SplineFollower, GlidesThroughEveryPointAtAnEvenPaceFacingTheWayItGoes) {
    Scene s;
    SplineFollower& f = s.Spline(&s.Path(kSquare), "none", 5);
    Transform& t = f.Object().GetTransform();
    s.world.Frame(kDt); // starts at the first point
    EXPECT_LT(Distance(t.Position(), kSquare[0]), 0.1f);

    Vec3 last = t.Position();
    std::vector<float> nearest;
    // Holds the closest approach to each point so far, seeded from the start because the first
    // point may not be approached again.
    for (Vec3 p : kSquare) nearest.push_back(Distance(last, p));
    while (f.IsMoving()) {
        s.world.Frame(kDt);
        const Vec3 now = t.Position();
        const float step = Distance(last, now);
        // The frame that ends the walk is left out, since it may cover only what remains of the
        // curve. The others should move 5 / 60, about 0.083.
        if (f.IsMoving()) {
            EXPECT_NEAR(step, 5 * kDt, 0.01f) << "at " << f.Travelled() << " m";
        }
        // A step of almost no length has no direction to normalize. Otherwise 0.95 allows the
        // facing to be about 18 degrees off the motion.
        if (step > 1e-6f) {
            EXPECT_GT(Dot(t.Forward(), Normalize(now - last)), 0.95f);
        }
        for (size_t i = 0; i < kSquare.size(); ++i) nearest[i] = std::min(nearest[i], Distance(now, kSquare[i]));
        last = now;
        ASSERT_LT(s.world.GetClock().Time(), 60.0) << "never finished";
    }
    // Positions are sampled once a frame, so even a curve that runs exactly through a point may be
    // seen only to within a step of it.
    for (size_t i = 0; i < kSquare.size(); ++i) EXPECT_LE(nearest[i], 5 * kDt + 1e-4f) << "point " << i;
    EXPECT_LT(Distance(t.Position(), kSquare.back()), 1e-3f); // "none" ends on the last point
    // The extra kDt is the first frame, which puts the walker at the start; two frames of slack
    // cover rounding at the end.
    EXPECT_NEAR(s.world.GetClock().Time(), f.CurveLength() / 5 + kDt, 2 * kDt);
}

TEST(SplineFollower, TheEndOfTheCurveDependsOnTheLoopType) {
    struct Case {
        const char* loop;
        float laps;      // curve lengths walked
        size_t at;       // the point it then stands on
        bool moving;
    } cases[] = {
        {"loop", 1, 0, true},     // the curve closes back to the first point
        {"pingPong", 1, 3, true}, // out to the last ...
        {"pingPong", 2, 0, true}, // ... and back
        {"none", 2, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.loop) + " after " + std::to_string(c.laps));
        Scene s;
        SplineFollower& f = s.Spline(&s.Path(kSquare), c.loop, 6);
        s.world.Frame(kDt);
        // One lap at speed 6 takes CurveLength / 6 seconds. For "none" two laps are allowed, which
        // shows that the walker stays on the last point once it has arrived.
        s.Run(c.laps * f.CurveLength() / 6);
        EXPECT_LT(Distance(f.Object().GetTransform().Position(), kSquare[c.at]), 6 * kDt);
        EXPECT_EQ(f.IsMoving(), c.moving);
    }
}

TEST(SplineFollower, HoldsAtTimeScaleZeroAndStartsOverOnANewPath) {
    Scene s;
    SplineFollower& f = s.Spline(&s.Path(kSquare), "loop");
    s.Run(1);
    const Vec3 held = f.Object().GetTransform().Position();
    s.world.GetClock().SetTimeScale(0);
    s.Run(2);
    EXPECT_EQ(f.Object().GetTransform().Position(), held);
    s.world.GetClock().SetTimeScale(1);

    // No frame runs before the next check, so SetPath itself has to move the object to the new
    // first point. A second at speed 5 then covers half of the 10-unit leg.
    f.SetPath(&s.Path({{50, 0, 50}, {60, 0, 50}}));
    EXPECT_LT(Distance(f.Object().GetTransform().Position(), Vec3(50, 0, 50)), 1e-4f);
    s.Run(1);
    EXPECT_NEAR(Distance(f.Object().GetTransform().Position(), Vec3(50, 0, 50)), 5, 0.2f);
}

TEST(PathFollowers, AFollowerThatCannotWalkSaysSoOnceAndStandsStill) {
    struct Case {
        const char* what;
        bool spline;
        std::vector<Vec3> points; // empty: no path at all
        float value;              // speed (spline) or reachDistance
        const char* line;
    } cases[] = {
        {"no path", true, {}, 5, "SplineFollower on 'Walker': field 'pathContainer' is not set"},
        {"one point", true, {{3, 0, 0}}, 5, "field 'pathContainer' names a path with fewer than two points"},
        {"negative speed", true, kSquare, -1, "field 'speed' is not a speed of 0 or more"},
        {"no agent", false, kSquare, 0.5f, "NavPathFollower on 'Walker': field 'pathContainer' cannot be walked"},
        {"bad reach", false, kSquare, NAN, "field 'reachDistance' is not a distance of 0 or more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        // An empty list stands for a null path, while the single point at x = 3 would show up in
        // the final position check if the walker were moved to it.
        WaypointPath* path = c.points.empty() ? nullptr : &s.Path(c.points);
        PathFollower* f = nullptr;
        if (c.spline) {
            f = &s.Spline(path, "loop", c.value);
        } else {
            // These followers get no NavMeshAgent, so the NaN case must report its reach distance
            // even though the agent is absent as well.
            auto& n = s.Follower<NavPathFollower>(path, "loop", [](GameObject&) {});
            n.reachDistance = c.value;
            f = &n;
        }
        s.Run(1);
        f->StartMove(); // asked again: still one line
        s.Run(1);
        // Two runs and a second StartMove gave the fault several chances to be logged again, yet
        // one line is expected.
        EXPECT_EQ(s.log.Count(c.line), 1u);
        EXPECT_FALSE(f->IsMoving());
        EXPECT_EQ(f->Object().GetTransform().Position(), Vec3());
    }
}

// ---------------------------------------------------------------------------

struct NavScene : Scene {
    NavSystem nav;
    NavScene() {
        nav.Install(world);
        world.BeginBatch();
        GameObject& ground = world.CreateObject("Ground");
        // Centred at 20 with a size of 40, the ground covers 0 to 40 in x and z, which takes in
        // all the points and starting places used below.
        ground.GetTransform().SetPosition({20, 0, 20});
        ground.AddComponent<NavMeshGeometry>().size = {40, 0, 40};
        world.EndBatch();
    }
    // The nav member is destroyed before the base's world, so the objects are cleared here while
    // the navigation system still exists.
    ~NavScene() { world.Clear(); }
};

TEST(NavPathFollower, WalksItsAgentFromPointToPointAndTurnsAtTheEndsForPingPong) {
    NavScene s;
    const std::vector<Vec3> points = {{10, 0, 10}, {30, 0, 10}, {30, 0, 30}};
    auto& f = s.Follower<NavPathFollower>(&s.Path(points), "pingPong", [](GameObject& o) {
        o.GetTransform().SetPosition({5, 0, 5});
        o.AddComponent<NavMeshAgent>().speed = 8;
    });
    std::vector<int> order{f.CurrentPoint()};
    // Five arrivals make about 87 units of walking, some 11 seconds at speed 8. The cap of 2400
    // frames, 40 seconds, ends the loop if the agent gets stuck.
    for (int i = 0; i < 60 * 40 && order.size() < 6; ++i) {
        s.world.Frame(kDt);
        if (f.CurrentPoint() != order.back()) {
            // It moves on only from within reach of the point it headed for.
            const Vec3 reached = points[static_cast<size_t>(order.back())];
            const Vec3 at = f.Object().GetTransform().Position();
            // Only the horizontal distance counts, as the agent's height may differ from the
            // point's. The 0.2 covers movement in the frame of the switch, 8 / 60 or about 0.13.
            EXPECT_LT(std::hypot(at.x - reached.x, at.z - reached.z), f.reachDistance + 0.2f);
            order.push_back(f.CurrentPoint());
        }
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 1, 0, 1}));
}

TEST(NavPathFollower, AWalkOfTypeNoneStopsAtTheLastPoint) {
    NavScene s;
    const std::vector<Vec3> points = {{10, 0, 10}, {20, 0, 10}};
    auto& f = s.Follower<NavPathFollower>(&s.Path(points), "none", [](GameObject& o) {
        o.GetTransform().SetPosition({5, 0, 10});
        o.AddComponent<NavMeshAgent>().speed = 8;
    });
    // The first two frames run regardless, because a follower that has not yet set off would
    // otherwise end the loop at once. The limit is 1200 frames, 20 seconds, for a walk of 15
    // units.
    for (int i = 0; i < 60 * 20 && (s.world.GetClock().FrameCount() < 2 || f.IsMoving()); ++i) s.world.Frame(kDt);
    EXPECT_FALSE(f.IsMoving());
    EXPECT_EQ(f.CurrentPoint(), 1);
    EXPECT_LT(Distance(f.Object().GetTransform().Position(), points[1]), f.reachDistance + 0.2f);
}

} // namespace
