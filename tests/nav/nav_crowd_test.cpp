/*
 * Walks agents over small navigation meshes in fixed 60 Hz steps and checks where they end up, how
 * fast they move and what they report. A test builds a crowd on a mesh, gets an id from AddAgent,
 * sets a destination through that id, then runs frames with RunUntil or Advance and reads
 * position, velocity and arrival state back. Crowds are local to their test, so no agent carries
 * over to another one. Where refusals are counted, the log capture is opened just before the calls
 * under test, because its counts cover what was logged since then.
 */
#include "platform/nav/nav_crowd.h"

#include "support/allocation_counter.h"
#include "nav_test_world.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include "platform/core/invariant.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

using namespace nav_test;
using platform::AgentId;
using platform::NavAgentParams;
using platform::NavCrowd;
using platform::Vec3;

// Also serves in the tolerances: at 3.5 m/s one frame's step is 3.5 / 60, about 0.058 m, which is
// how far an agent can overshoot a mark between two checks.
constexpr float kDt = 1.0f / 60.0f;

// Leaves height out, so small differences between the mesh surface and a goal's y don't count as
// distance.
float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Steps the crowd until `done` holds or `seconds` have passed; true if it held.
template <class Done> bool RunUntil(NavCrowd& crowd, float seconds, Done&& done) {
    // The cast drops the fraction, so a quotient a hair under a whole number runs one frame fewer.
    // Callers compare distances with enough slack for a missing step.
    for (int frame = 0; frame < int(seconds / kDt); ++frame) {
        crowd.Update(kDt);
        // Checked after the update and once per frame, so callers also use it as a per-frame hook
        // to add up distance, move a target or count frames. It isn't asked before the first
        // update.
        if (done()) return true;
    }
    return false;
}

// The condition never holds, so the whole time is run.
void Advance(NavCrowd& crowd, float seconds) {
    RunUntil(crowd, seconds, [] { return false; });
}

TEST(NavCrowd, AgentStopsWithinItsStoppingDistance) {
    for (float stopping : {0.0f, 1.5f, 4.0f}) {
        SCOPED_TRACE(testing::Message() << "stopping distance " << stopping);
        NavCrowd crowd(Yard());
        const AgentId a = crowd.AddAgent({3, 0, 5}, {.stoppingDistance = stopping});
        ASSERT_FALSE(a.IsNull());
        const Vec3 goal{35, 0, 5};
        ASSERT_TRUE(crowd.SetDestination(a, goal));
        EXPECT_FALSE(crowd.HasArrived(a));
        // Read before any update: the route is 35 - 3 = 32 m straight along x, and the distance
        // must be known as soon as the destination is set.
        EXPECT_NEAR(crowd.RemainingDistance(a), 32, 0.5f);

        ASSERT_TRUE(RunUntil(crowd, 20, [&] { return crowd.HasArrived(a); })) << "still "
                                                                           << crowd.RemainingDistance(a) << " m away";
        const float left = Flat(crowd.Position(a), goal);
        // The floor of 0.05 m is for a stopping distance of 0, where the goal can't be hit
        // exactly: the bound is then 0.06 m, against 4.01 m for a stopping distance of 4.
        EXPECT_LE(left, std::max(stopping, 0.05f) + 0.01f);
        // Halted on arrival, not after drifting in to the goal.
        EXPECT_GE(left, stopping - 3.5f * kDt - 0.05f);
        EXPECT_EQ(crowd.Velocity(a), Vec3{});
        EXPECT_NEAR(crowd.RemainingDistance(a), left, 0.05f);

        const Vec3 rest = crowd.Position(a);
        // Two more seconds would show an agent that creeps on toward the goal or is still sliding
        // after it reported arrival.
        Advance(crowd, 2);
        EXPECT_LT(Flat(crowd.Position(a), rest), 1e-3f) << "it stays where it stopped";
        EXPECT_TRUE(crowd.HasArrived(a));
    }
}

TEST(NavCrowd, AlreadyWithinStoppingDistanceArrivesAtOnceOnlyInClearLine) {
    NavCrowd crowd(Yard());
    const AgentId open = crowd.AddAgent({10, 0, 10}, {.stoppingDistance = 2});
    // The goal is 1.5 m away and the stopping distance is 2, so arrival is already true without an
    // update.
    ASSERT_TRUE(crowd.SetDestination(open, {11.5f, 0, 10}));
    EXPECT_TRUE(crowd.HasArrived(open)) << "no frame needed, and no step taken";

    // 3.6 m apart with the wall between them: the walk round is far longer than 5 m.
    const AgentId blocked = crowd.AddAgent({20, 0, 17.8f}, {.stoppingDistance = 5});
    // The straight gap is 22.2 - 17.8 = 4.4 m, less than the stopping distance of 5. Going by that
    // distance alone would count as arrived through the wall.
    ASSERT_TRUE(crowd.SetDestination(blocked, {20, 0, 22.2f}));
    EXPECT_FALSE(crowd.HasArrived(blocked));
    Advance(crowd, 1);
    EXPECT_FALSE(crowd.HasArrived(blocked));
    EXPECT_GT(crowd.RemainingDistance(blocked), 20.0f);
}

TEST(NavCrowd, UnreachableDestinationIsPartialAndNeverArrives) {
    platform::NavMeshBuilder b = YardBuilder();
    b.AddBox({2, 0, 30}, {10, 6, 38});  // a walkable roof nobody can climb to
    std::optional<platform::NavMesh> mesh = b.Build();
    ASSERT_TRUE(mesh);
    NavCrowd crowd(*mesh);
    const AgentId a = crowd.AddAgent({20, 0, 30}, {.stoppingDistance = 0.5f});
    // Accepted even though no path leads up there: being unreachable shows later as a partial
    // path, not as a refusal here.
    ASSERT_TRUE(crowd.SetDestination(a, {6, 6, 34}));
    Advance(crowd, 15);
    EXPECT_TRUE(crowd.IsPathPartial(a));
    EXPECT_FALSE(crowd.HasArrived(a));
    // It waits on the ground at the foot of the block, on whichever side is nearest the roof point.
    const Vec3 p = crowd.Position(a);
    // Distance outside the block's footprint on each axis, 0 when within it. At x = 10.5, z = 34
    // this gives outX = max(-8.5, 0, 0.5) = 0.5 and outZ = 0, so the agent is half a metre from
    // the side.
    const float outX = std::max({2.0f - p.x, 0.0f, p.x - 10.0f}), outZ = std::max({30.0f - p.z, 0.0f, p.z - 38.0f});
    EXPECT_LT(std::hypot(outX, outZ), 1.0f) << "at " << p.x << ", " << p.z;
    // Needed beside the footprint check, which would also give 0 for an agent standing on the
    // roof.
    EXPECT_LT(p.y, 0.5f);
}

TEST(NavCrowd, AgentWalksRoundTheWall) {
    NavCrowd crowd(Yard());
    const AgentId a = crowd.AddAgent({20, 0, 10});
    ASSERT_TRUE(crowd.SetDestination(a, {20, 0, 30}));
    float walked = 0;
    Vec3 last = crowd.Position(a);
    // Sums the steps actually taken and tests each frame's position against the wall, so a
    // shortcut through it is caught where it happens and not just by the total.
    const bool arrived = RunUntil(crowd, 30, [&] {
        const Vec3 p = crowd.Position(a);
        EXPECT_FALSE(InsideWall(p)) << "at " << p.x << ", " << p.z;
        walked += Flat(p, last);
        last = p;
        return crowd.HasArrived(a);
    });
    ASSERT_TRUE(arrived);
    // The straight line from start to goal is 20 m, so a total above 35 needs a real detour.
    EXPECT_GT(walked, 35.0f) << "went round an end of the wall, not through it";
    EXPECT_LT(Flat(crowd.Position(a), {20, 0, 30}), 0.1f);
}

TEST(NavCrowd, SpeedChangeMidWalkChangesProgress) {
    // Two agents on the same route in separate crowds; after one second one of them
    // changes speed and the other keeps walking at 3.5 m/s.
    for (float newSpeed : {1.0f, 6.0f, 0.0f}) {
        SCOPED_TRACE(testing::Message() << "new speed " << newSpeed);
        // Both agents start on the same spot, so they get a crowd each; in one crowd they could
        // get in each other's way.
        NavCrowd steadyCrowd(Yard()), changedCrowd(Yard());
        // The high acceleration makes the speed change nearly immediate: from 3.5 to 6 m/s takes
        // 2.5 / 50 = 0.05 s, which fits in the 0.3 m tolerance below.
        const NavAgentParams params{.speed = 3.5f, .acceleration = 50.0f};
        const AgentId steady = steadyCrowd.AddAgent({2, 0, 5}, params);
        const AgentId changed = changedCrowd.AddAgent({2, 0, 5}, params);
        steadyCrowd.SetDestination(steady, {38, 0, 5});
        changedCrowd.SetDestination(changed, {38, 0, 5});
        Advance(steadyCrowd, 1);
        Advance(changedCrowd, 1);
        // Also the reference point for the steady agent, which is valid because both have walked
        // the same route with the same settings up to now.
        const Vec3 at = changedCrowd.Position(changed);
        ASSERT_TRUE(changedCrowd.SetSpeed(changed, newSpeed));
        EXPECT_EQ(changedCrowd.Params(changed).speed, newSpeed);

        Advance(steadyCrowd, 2);
        Advance(changedCrowd, 2);
        // Expected progress is 2, 12 or 0 m. Even the fastest agent ends near x = 17.5, well short
        // of the goal at 38, so slowing down for arrival doesn't enter into it.
        EXPECT_NEAR(Flat(changedCrowd.Position(changed), at), newSpeed * 2, 0.3f);
        EXPECT_NEAR(Flat(steadyCrowd.Position(steady), at), 3.5f * 2, 0.3f);
        EXPECT_NEAR(Length(changedCrowd.Velocity(changed)), newSpeed, 0.05f);
    }
}

TEST(NavCrowd, DestinationOffTheMeshGoesToItsNearestPoint) {
    NavCrowd crowd(Yard());
    const AgentId a = crowd.AddAgent({20, 0, 10});
    struct Case {
        const char* what;
        Vec3 asked;
        Vec3 expect;  // within 0.35 m
    } cases[] = {
        {"past the yard's edge", {45, 0, 10}, {39.4f, 0, 10}},
        {"high in the air", {10, 6, 10}, {10, 0, 10}},
        {"inside the wall", {20, 1, 19.8f}, {20, 0, 18.4f}},
    };
    // The cases run on one agent without an update between them, so each destination replaces the
    // last and just the final one, inside the wall, is walked to.
    for (const Case& c : cases) {
        ASSERT_TRUE(crowd.SetDestination(a, c.asked)) << c.what;
        const Vec3 d = crowd.Destination(a);
        EXPECT_NEAR(d.x, c.expect.x, 0.35f) << c.what;
        EXPECT_NEAR(d.z, c.expect.z, 0.35f) << c.what;
        EXPECT_NEAR(d.y, c.expect.y, 0.3f) << c.what;
    }
    ASSERT_TRUE(RunUntil(crowd, 20, [&] { return crowd.HasArrived(a); }));
    EXPECT_LT(Flat(crowd.Position(a), cases[2].expect), 0.4f) << "it walks to the clamped point";

    // Beyond the destination extents there is nothing to clamp to: refused, old destination kept.
    testing_support::LogCapture log;
    // Kept for comparison: a refused call must leave the earlier destination as it was.
    const Vec3 kept = crowd.Destination(a);
    EXPECT_FALSE(crowd.SetDestination(a, {20, 0, 90}));
    EXPECT_FALSE(crowd.SetDestination(a, {20, 0, 91}));
    EXPECT_EQ(log.Count("no navigation mesh near it"), 1u) << "one line for a run of refusals";
    EXPECT_EQ(crowd.Destination(a), kept);
}

TEST(NavCrowd, BadAgentInputIsRefusedWithOneLine) {
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        Vec3 position;
        NavAgentParams params;
        const char* message;
    } cases[] = {
        {"negative speed", {10, 0, 10}, {.speed = -1}, "speed -1 is negative or not a number"},
        {"speed not a number", {10, 0, 10}, {.speed = nan}, "speed nan is negative or not a number"},
        {"position not a number", {nan, 0, 10}, {}, "the position is not finite"},
        {"position far off the mesh", {10, 0, 80}, {}, "no navigation mesh within"},
        {"radius zero", {10, 0, 10}, {.radius = 0}, "radius 0 is outside"},
        {"radius over the crowd's maximum", {10, 0, 10}, {.radius = 3}, "radius 3 is outside"},
        {"negative stopping distance", {10, 0, 10}, {.stoppingDistance = -2}, "stopping distance -2"},
        {"infinite acceleration", {10, 0, 10}, {.acceleration = INFINITY}, "acceleration inf"},
    };
    NavCrowd crowd(Yard());
    for (const Case& c : cases) {
        // A fresh capture per case. One line in total and one match for the message together mean
        // that the refusal's single line gives the expected reason.
        testing_support::LogCapture log;
        const AgentId id = crowd.AddAgent(c.position, c.params);
        EXPECT_TRUE(id.IsNull()) << c.what;
        EXPECT_EQ(log.Lines(), 1u) << c.what;
        EXPECT_EQ(log.Count(c.message), 1u) << c.what << ": expected \"" << c.message << "\"";
        EXPECT_TRUE(log.Contains("refused")) << c.what;
    }
    // Refused agents must not take up a place in the crowd.
    EXPECT_EQ(crowd.AgentCount(), 0);

    // On a live agent, bad values are refused and the old ones stay.
    const AgentId a = crowd.AddAgent({10, 0, 10}, {.speed = 2});
    testing_support::LogCapture log;
    EXPECT_FALSE(crowd.SetSpeed(a, -3));
    EXPECT_FALSE(crowd.SetDestination(a, {nan, 0, 0}));
    // Both bad frame times are ignored, but the second adds no line. That makes three lines in
    // all: one for the speed, one for the destination and one for the first update.
    crowd.Update(nan);
    crowd.Update(-1);
    EXPECT_EQ(crowd.Params(a).speed, 2);
    EXPECT_EQ(log.Count("speed -3 is negative"), 1u);
    EXPECT_EQ(log.Count("not a finite position"), 1u);
    EXPECT_EQ(log.Count("Update(nan) ignored"), 1u);
    EXPECT_EQ(log.Lines(), 3u) << "a bad frame time is reported once per crowd";
}

TEST(NavCrowd, StopHaltsAtOnceAndResumeWalksOn) {
    NavCrowd crowd(Yard());
    const AgentId a = crowd.AddAgent({3, 0, 5});
    crowd.SetDestination(a, {35, 0, 5});
    Advance(crowd, 1);
    crowd.Stop(a);
    const Vec3 held = crowd.Position(a);
    // Read with no update after Stop, so the halt can't wait for the next frame or for braking.
    EXPECT_EQ(crowd.Velocity(a), Vec3{});
    Advance(crowd, 2);
    EXPECT_TRUE(crowd.IsStopped(a));
    EXPECT_LT(Flat(crowd.Position(a), held), 1e-3f);
    EXPECT_TRUE(crowd.HasDestination(a));
    // About 3.5 of the 32 m were walked before the stop, so some 28 m must remain: stopping keeps
    // the route and its distance.
    EXPECT_GT(crowd.RemainingDistance(a), 20.0f);

    crowd.Resume(a);
    // No destination is set again; Resume has to carry on with the one kept through the stop.
    EXPECT_TRUE(RunUntil(crowd, 20, [&] { return crowd.HasArrived(a); }));
}

TEST(NavCrowd, WarpMovesAtOnceKeepsTheIdAndPlansAfresh) {
    NavCrowd crowd(Yard());
    const AgentId a = crowd.AddAgent({3, 0, 5});
    const Vec3 goal{35, 0, 30};  // north of the wall: the path from the south goes round it
    ASSERT_TRUE(crowd.SetDestination(a, goal));
    Advance(crowd, 1);

    ASSERT_TRUE(crowd.Warp(a, {20, 0.6f, 30}));
    EXPECT_TRUE(crowd.IsValid(a)) << "the same id names the agent after a warp";
    // Measured in three dimensions, so it also checks that the 0.6 m of height was dropped onto
    // the ground.
    EXPECT_LT(Distance(crowd.Position(a), {20, 0, 30}), 0.01f) << "on the mesh below the point, at once";
    EXPECT_EQ(crowd.Velocity(a), Vec3{});
    EXPECT_TRUE(crowd.HasDestination(a));
    // From x = 20 to x = 35 at the same z is 15 m. A route kept from the old place would still
    // lead round the wall and be longer.
    EXPECT_NEAR(crowd.RemainingDistance(a), 15, 0.3f) << "measured from the new place, in a straight line";
    float walked = 0;
    Vec3 last = crowd.Position(a);
    ASSERT_TRUE(RunUntil(crowd, 10, [&] {
        walked += Flat(crowd.Position(a), last);
        last = crowd.Position(a);
        return crowd.HasArrived(a);
    }));
    EXPECT_LT(walked, 16) << "straight from the new place, not back round the wall";

    // Nowhere to go: refused, and the agent stays.
    testing_support::LogCapture log;
    const Vec3 here = crowd.Position(a);
    EXPECT_FALSE(crowd.Warp(a, {20, 0, 90}));
    EXPECT_FALSE(crowd.Warp(a, {std::nanf(""), 0, 0}));
    EXPECT_EQ(crowd.Position(a), here);
    // Each refused warp gets its own line, unlike the run of refused destinations above, which
    // shares one.
    EXPECT_EQ(log.Count("warp to"), 2u);
    EXPECT_TRUE(crowd.HasArrived(a));
}

TEST(NavCrowd, SetFacingTurnsAtOnceSeenFromAbove) {
    NavCrowd crowd(Yard());
    const AgentId a = crowd.AddAgent({10, 0, 10});
    crowd.SetFacing(a, platform::Quat::Euler({20, 90, 0}));  // pitched down, facing east
    // If the 20 degree pitch were kept, x would be cos 20, about 0.94, and fail this.
    EXPECT_NEAR((crowd.Facing(a) * Vec3::Forward()).x, 1, 1e-5f);
    EXPECT_NEAR((crowd.Facing(a) * Vec3::Up()).y, 1, 1e-5f) << "only the heading is taken";
    // Looking straight up leaves no horizontal direction to turn to, so the agent must keep facing
    // east.
    crowd.SetFacing(a, platform::Quat::Euler({-90, 0, 0}));  // straight up: no heading
    EXPECT_NEAR((crowd.Facing(a) * Vec3::Forward()).x, 1, 1e-5f);
}

TEST(NavCrowd, WithoutAutoBrakingItWalksInAtFullSpeed) {
    // Two agents on the same straight route, one braking and one not: the one that doesn't
    // brake is still at full speed on its last frame and arrives sooner.
    struct Walk {
        float lastSpeed = 0;  // m/s on the frame before arriving
        int frames = 0;
        float left = 0;       // metres from the goal on arrival
    };
    auto walk = [](bool autoBraking) {
        NavCrowd crowd(Yard());
        const AgentId a = crowd.AddAgent({3, 0, 5}, {.autoBraking = autoBraking});
        crowd.SetDestination(a, {20, 0, 5});
        Walk w;
        RunUntil(crowd, 20, [&] {
            ++w.frames;
            // Tested before the speed is recorded, because an arrived agent's velocity is zero and
            // would overwrite the speed of the frame before.
            if (crowd.HasArrived(a)) return true;
            w.lastSpeed = Length(crowd.Velocity(a));
            return false;
        });
        w.left = Flat(crowd.Position(a), {20, 0, 5});
        EXPECT_TRUE(crowd.HasArrived(a)) << "braking " << autoBraking;
        return w;
    };
    const Walk braking = walk(true), coasting = walk(false);
    EXPECT_GT(coasting.lastSpeed, 3.3f);
    EXPECT_LT(braking.lastSpeed, 1.0f);
    EXPECT_LT(coasting.frames, braking.frames);
    EXPECT_LE(coasting.left, 3.5f * kDt + 0.01f) << "halts within one frame's step of the goal";
    EXPECT_LE(braking.left, 0.06f);
}

TEST(NavCrowd, ChasesADestinationThatMovesEveryFrame) {
    // A target walking north at 1.5 m/s; the chaser is told where it is every frame.
    NavCrowd crowd(Yard());
    const AgentId chaser = crowd.AddAgent({2, 0, 2}, {.speed = 4, .stoppingDistance = 1});
    Vec3 target{30, 0, 5};
    const bool caught = RunUntil(crowd, 30, [&] {
        // The target stops at z = 15, which it reaches after 10 / 1.5, about 6.7 s, so it stays on
        // the near side of the wall. The new destination is set after the frame's update and
        // steers the next one.
        target.z = std::min(target.z + 1.5f * kDt, 15.0f);
        EXPECT_TRUE(crowd.SetDestination(chaser, target));
        return crowd.HasArrived(chaser);
    });
    ASSERT_TRUE(caught);
    EXPECT_LE(Flat(crowd.Position(chaser), target), 1.1f);
}

TEST(NavCrowd, FacingTurnsTowardTheWalkAtItsAngularSpeed) {
    NavCrowd crowd(Yard());
    // Facing +Z at the start, then sent due east (+X): a 90 degree turn at 90 degrees a second.
    const AgentId a = crowd.AddAgent({3, 0, 5}, {.angularSpeed = 90});
    const Vec3 startForward = crowd.Facing(a) * Vec3::Forward();
    EXPECT_NEAR(startForward.z, 1, 1e-5f);
    crowd.SetDestination(a, {35, 0, 5});
    Advance(crowd, 0.5f);
    const Vec3 half = crowd.Facing(a) * Vec3::Forward();
    // With x before z the angle is 0 along +Z and 90 along +X, so a turn toward the east counts up
    // from zero.
    const float turned = std::atan2(half.x, half.z) * platform::kRad2Deg;
    EXPECT_GT(turned, 30);
    EXPECT_LE(turned, 45.5f) << "no faster than 90 degrees a second";
    // Two seconds in total allow 180 degrees of turning, so the 90 degree turn must be finished,
    // with no swing past east.
    Advance(crowd, 1.5f);
    const Vec3 forward = crowd.Facing(a) * Vec3::Forward();
    EXPECT_NEAR(forward.x, 1, 0.01f);
}

TEST(NavCrowd, RemovedAgentIdGoesStale) {
    NavCrowd crowd(Yard());
    const AgentId a = crowd.AddAgent({10, 0, 10});
    crowd.RemoveAgent(a);
    EXPECT_FALSE(crowd.IsValid(a));
    EXPECT_EQ(crowd.AgentCount(), 0);

    const AgentId b = crowd.AddAgent({30, 0, 10});
    ASSERT_EQ(b.index, a.index) << "the slot is reused";
    // The index is the same for both, so the ids must differ in something else; that is what lets
    // a call through the old id be told from one meant for the new agent.
    EXPECT_NE(b, a);
    // Calls through the stale id reach nothing (debug builds stop at such a call).
    platform::invariant::Tolerated tolerated;
    EXPECT_FALSE(crowd.SetDestination(a, {30, 0, 30}));
    crowd.Stop(a);
    crowd.RemoveAgent(a);
    // The stale calls above named b's slot, so a check by index alone would have stopped,
    // redirected or removed b.
    EXPECT_TRUE(crowd.IsValid(b));
    EXPECT_FALSE(crowd.IsStopped(b));
    EXPECT_FALSE(crowd.HasDestination(b));
    // A stale id reads as the zero vector, not as the position of the agent now in the slot, which
    // is at x = 30.
    EXPECT_EQ(crowd.Position(a), Vec3{});
    EXPECT_NEAR(crowd.Position(b).x, 30, 0.01f);
}

TEST(NavCrowd, HoldsAThousandAgentsAndRefusesOneMore) {
    platform::NavMeshBuilder b;
    b.AddGround(0, 0, 80, 80);
    std::optional<platform::NavMesh> mesh = b.Build();
    ASSERT_TRUE(mesh);
    NavCrowd crowd(*mesh, {.maxAgents = 1000});
    // Rows of 38 put x between 2 and 76 and z between 2 and 67, inside the 80 m ground, so no
    // agent is turned away for lack of mesh.
    for (int i = 0; i < 1000; ++i)
        ASSERT_FALSE(crowd.AddAgent({2.0f + float(i % 38) * 2, 0, 2.0f + float(i / 38) * 2.5f}).IsNull()) << i;
    testing_support::LogCapture log;
    // The spot itself is on the mesh, so being full is the reason left for refusing it.
    EXPECT_TRUE(crowd.AddAgent({40, 0, 40}).IsNull());
    EXPECT_EQ(log.Count("the crowd is full (1000 agents)"), 1u);
    EXPECT_EQ(crowd.AgentCount(), 1000);
}

TEST(NavCrowd, FramesDoNotAllocate) {
    NavCrowd crowd(Yard());
    std::vector<AgentId> agents;
    for (int i = 0; i < 40; ++i)
        agents.push_back(crowd.AddAgent({2.0f + float(i % 10) * 3.5f, 0, 2.0f + float(i / 10) * 3}));
    // Goals mirror the starting columns, from x = 38 down to 6.5, so the routes cross and the
    // agents have to deal with one another.
    for (size_t i = 0; i < agents.size(); ++i) crowd.SetDestination(agents[i], {38.0f - float(i % 10) * 3.5f, 0, 36});
    Advance(crowd, 0.5f);  // first paths planned

    // Both counters run on from earlier work, so they are read here, after setup and first
    // planning, and compared by difference.
    const long before = testing_support::AllocationCount();
    const uint64_t navBefore = platform::NavAllocationCount();
    int frame = 0;
    // Collects the query results so that the calls have a use, and is checked to be finite at the
    // end.
    float sink = 0;
    RunUntil(crowd, 6, [&] {
        // Half the agents retarget every frame, as chasing characters do.
        for (size_t i = 0; i < agents.size(); i += 2)
            crowd.SetDestination(agents[i], {20.0f + std::sin(float(frame) * 0.05f) * 10, 0, 36});
        for (AgentId id : agents) {
            sink += crowd.RemainingDistance(id);
            sink += crowd.Facing(id).w;
        }
        // Drives the sine in the retargeting above, which swings the goal's x between 10 and 30,
        // so those agents keep getting a changed destination.
        ++frame;
        return false;
    });
    EXPECT_EQ(testing_support::AllocationCount() - before, 0);
    EXPECT_TRUE(std::isfinite(sink));
    EXPECT_EQ(platform::NavAllocationCount() - navBefore, 0u);
}

} // namespace
