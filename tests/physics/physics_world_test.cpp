/*
 * Exercises the physics world through its public calls: triggers, contacts, layers and groups, ray
 * casts, shape placement, body motion, bad input and allocation-free stepping. The tests build
 * their own worlds from small description helpers, move bodies by velocity or by pose, call Step
 * with a fixed time step, and then read back poses, casts or events. Event lists describe only the
 * latest step, so tests that judge a whole run add up or copy events inside the loop. User keys
 * are the numbers by which events and hits are matched to bodies. The refusal tests also read the
 * captured log, clearing it before each case so that line counts belong to that case alone.
 */
#include "platform/physics/physics_world.h"

#include <gtest/gtest.h>

#include "platform/core/invariant.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "support/allocation_counter.h"

namespace platform {
namespace {

// Fifty steps make one second, so a loop of 100 steps covers two seconds of simulated time.
// Several distances and speeds below depend on this value, such as 5 units/s giving 0.1 per step.
constexpr float kStep = 0.02f;
// Shares the key space with the bodies of each test. Tests that sort or tell apart events by key
// therefore give their other bodies different numbers.
constexpr uint64_t kGroundKey = 1;

// Takes half extents, so {1, 1, 1} is a box two units wide on each axis. Fields not set here keep
// the defaults of BodyDesc, and callers change layer, group, trigger or gravity on the returned
// copy before creating the body.
BodyDesc BoxDesc(std::string_view name, Vec3 position, Vec3 half, MotionType motion = MotionType::Static,
                 uint64_t key = 0) {
    return {.name = name, .shape = Shape::Box(half), .motion = motion, .position = position, .userKey = key};
}

BodyDesc SphereDesc(std::string_view name, Vec3 position, float radius, MotionType motion = MotionType::Static,
                    uint64_t key = 0) {
    return {.name = name, .shape = Shape::Sphere(radius), .motion = motion, .position = position, .userKey = key};
}

// Top face at y = 0.
BodyId AddGround(PhysicsWorld& world, int layer = 0) {
    // The centre lies half the thickness below zero, so the slab spans y from -1 to 0, and x and z
    // from -20 to 20. A body resting on it has its centre at its own half height, which is the
    // value the landing checks expect.
    BodyDesc d = BoxDesc("ground", {0, -0.5f, 0}, {20, 0.5f, 20}, MotionType::Static, kGroundKey);
    d.layer = layer;
    return world.CreateBody(d);
}

// A copy of one event together with the step it came from. It has to be taken right after the
// step, since the next step replaces the list and moves the body on.
struct SeenTrigger {
    int step;
    TriggerPhase phase;
    uint64_t triggerKey, otherKey;
    float moverX; // the moving body's x when the event was read
};

std::string PhaseName(TriggerPhase p) { return p == TriggerPhase::Enter ? "enter" : "exit"; }

// Reduces the latest step's events to their phases in reported order, so a single comparison
// checks the count, the kind and the sequence at once.
std::vector<TriggerPhase> Phases(const PhysicsWorld& world) {
    std::vector<TriggerPhase> out;
    for (const TriggerEvent& e : world.TriggerEvents()) out.push_back(e.phase);
    return out;
}

// --- triggers ---

TEST(PhysicsTrigger, ReportsOneEnterThenOneExitForEveryKindOfBody) {
    // The mover crosses the other body along x from -3 to +3 at 0.1 per step. The
    // trigger is a unit-half-extent box, the other a sphere of radius 0.25, so the
    // surfaces meet when the centres are 1.25 apart.
    struct Case {
        const char* label;
        MotionType triggerMotion, otherMotion;
        // Chooses which of the two bodies starts at x = -3 and travels; the other one waits at the
        // origin. The distance between centres is the same either way, so one set of limits serves
        // all cases.
        bool triggerMoves;
    };
    const Case cases[] = {
        {"dynamic body through a static trigger", MotionType::Static, MotionType::Dynamic, false},
        {"kinematic body through a static trigger", MotionType::Static, MotionType::Kinematic, false},
        {"static body moved through a static trigger", MotionType::Static, MotionType::Static, false},
        {"kinematic trigger over a static body", MotionType::Kinematic, MotionType::Static, true},
        {"dynamic trigger over a static body", MotionType::Dynamic, MotionType::Static, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PhysicsWorld world;
        const Vec3 start{-3, 0, 0};
        BodyDesc trigger = BoxDesc("trigger", c.triggerMoves ? start : Vec3{}, {1, 1, 1}, c.triggerMotion, 100);
        trigger.trigger = true;
        // Gravity is off for both bodies because either can be the dynamic one. A falling mover
        // would leave the x axis, and the 1.25 contact distance holds only along it.
        trigger.useGravity = false;
        BodyDesc other = SphereDesc("other", c.triggerMoves ? Vec3{} : start, 0.25f, c.otherMotion, 7);
        other.useGravity = false;
        const BodyId t = world.CreateBody(trigger);
        const BodyId o = world.CreateBody(other);
        const BodyId mover = c.triggerMoves ? t : o;
        // Only a dynamic mover is carried by the simulation. The static and kinematic ones are
        // placed by SetPose before each step, so the step already tests them at their new
        // position.
        const bool simulated = world.GetMotionType(mover) == MotionType::Dynamic;
        // At 5 units/s and 0.02 s per step this moves 0.1 per step, the same pace as the posed
        // movers.
        if (simulated) world.SetVelocity(mover, {5, 0, 0});

        std::vector<SeenTrigger> seen;
        for (int step = 1; step <= 60; ++step) {
            // Computed from the start each time rather than added up, so rounding does not build
            // up: step 18 gives -1.2 and step 60 gives +3.
            if (!simulated) world.SetPose(mover, start + Vec3{0.1f * step, 0, 0}, Quat::Identity());
            world.Step(kStep);
            for (const TriggerEvent& e : world.TriggerEvents())
                seen.push_back({step, e.phase, e.triggerKey, e.otherKey, world.GetPosition(mover).x});
        }
        // Asserted before the entries are indexed below. A repeated enter while the bodies stay
        // overlapped, or a missing exit, would change this count.
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].phase, TriggerPhase::Enter);
        EXPECT_EQ(seen[1].phase, TriggerPhase::Exit);
        for (const SeenTrigger& s : seen) {
            EXPECT_EQ(s.triggerKey, 100u) << PhaseName(s.phase);
            EXPECT_EQ(s.otherKey, 7u) << PhaseName(s.phase);
        }
        // Each is reported in the first step whose test sees the new state. The test
        // runs before the step moves simulated bodies, so theirs moved on by 0.1 since.
        const float tested[] = {seen[0].moverX - (simulated ? 0.1f : 0), seen[1].moverX - (simulated ? 0.1f : 0)};
        // Positions come 0.1 apart, so the first one past a limit lies at most 0.1 beyond it.
        // Enter is seen at -1.2, inside (-1.25, -1.15], and exit at 1.3, inside (1.25, 1.35]. The
        // extra 1e-3 on the upper bounds allows for rounding.
        EXPECT_GT(tested[0], -1.25f);
        EXPECT_LE(tested[0], -1.15f + 1e-3f);
        EXPECT_GT(tested[1], 1.25f);
        EXPECT_LE(tested[1], 1.35f + 1e-3f);
        EXPECT_EQ(world.TriggerEvents().size(), 0u);
        // A kinematic mover reports the speed of its moves (and pushes with it).
        if (world.GetMotionType(mover) == MotionType::Kinematic) {
            // A move of 0.1 within a 0.02 s step is 5 units/s, though this test never sets a
            // velocity on the kinematic body.
            EXPECT_NEAR(world.GetVelocity(mover).x, 5.0f, 1e-3f);
        }
    }
}

// An overlap can end without anything moving apart. Each case starts from an established overlap,
// removes one side by disabling or destroying it, and expects the exit in the following step, then
// silence.
TEST(PhysicsTrigger, DisableAndDestroyEndTheOverlapWithOneExit) {
    enum class Action { DisableTrigger, DisableOther, DestroyTrigger, DestroyOther };
    const struct {
        const char* label;
        Action action;
    } cases[] = {
        {"disable the trigger", Action::DisableTrigger},
        {"disable the other body", Action::DisableOther},
        {"destroy the trigger", Action::DestroyTrigger},
        {"destroy the other body", Action::DestroyOther},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PhysicsWorld world;
        BodyDesc trigger = BoxDesc("trigger", {}, {1, 1, 1}, MotionType::Static, 100);
        trigger.trigger = true;
        const BodyId t = world.CreateBody(trigger);
        // The sphere sits at the centre of the box, well inside it, so the very first step must
        // report the enter.
        const BodyId o = world.CreateBody(SphereDesc("other", {}, 0.25f, MotionType::Kinematic, 7));
        world.Step(kStep);
        ASSERT_EQ(Phases(world), std::vector<TriggerPhase>{TriggerPhase::Enter});

        const BodyId target = (c.action == Action::DisableTrigger || c.action == Action::DestroyTrigger) ? t : o;
        const bool destroy = c.action == Action::DestroyTrigger || c.action == Action::DestroyOther;
        if (destroy) world.DestroyBody(target);
        else world.SetEnabled(target, false);
        // The last step's events stay as they were until the next step.
        EXPECT_EQ(world.TriggerEvents().size(), 1u);

        world.Step(kStep);
        ASSERT_EQ(Phases(world), std::vector<TriggerPhase>{TriggerPhase::Exit});
        const TriggerEvent exit = world.TriggerEvents()[0];
        // The ids and keys must still be those of the original pair, even when one of the bodies
        // has been destroyed and can no longer be asked for its key.
        EXPECT_EQ(exit.trigger, t);
        EXPECT_EQ(exit.other, o);
        EXPECT_EQ(exit.triggerKey, 100u);
        EXPECT_EQ(exit.otherKey, 7u);
        world.Step(kStep);
        EXPECT_TRUE(world.TriggerEvents().empty());
        // A destroyed body cannot be enabled again, so the re-enable checks below run only for the
        // two disable cases.
        if (destroy) continue;

        world.SetEnabled(target, true);
        world.Step(kStep);
        EXPECT_EQ(Phases(world), std::vector<TriggerPhase>{TriggerPhase::Enter});
        // Off and on again between two steps still ends the overlap, then starts it.
        world.SetEnabled(target, false);
        // The pair overlaps both before and after this toggle, so comparing overlaps from step to
        // step would show no change. The expected list also fixes the order: exit first, then
        // enter, both within one step.
        world.SetEnabled(target, true);
        world.Step(kStep);
        EXPECT_EQ(Phases(world), (std::vector<TriggerPhase>{TriggerPhase::Exit, TriggerPhase::Enter}));
    }
}

TEST(PhysicsTrigger, FindsBodiesThatAreAsleepOrNeverMove) {
    PhysicsWorld world;
    AddGround(world);
    const BodyId crate = world.CreateBody(BoxDesc("crate", {0, 0.3f, 0}, {0.25f, 0.25f, 0.25f}, MotionType::Dynamic, 7));
    world.CreateBody(BoxDesc("post", {1, 1, 0}, {0.1f, 1, 0.1f}, MotionType::Static, 8));
    for (int i = 0; i < 300; ++i) world.Step(kStep); // the crate lands and falls asleep
    // The crate starts with its underside 0.05 above the ground and settles with its centre at its
    // half height, 0.25.
    ASSERT_NEAR(world.GetPosition(crate).y, 0.25f, 0.02f);

    // The volume spans x -0.5 to 1.5 and y -0.1 to 1.9. That takes in the ground's top layer, the
    // crate at x -0.25 to 0.25 and the post at x 0.9 to 1.1. It is static as well, so none of the
    // pairs contains a moving body.
    BodyDesc volume = BoxDesc("volume", {0.5f, 0.9f, 0}, {1, 1, 1}, MotionType::Static, 100);
    volume.trigger = true;
    const BodyId trigger = world.CreateBody(volume);
    world.Step(kStep);
    std::vector<uint64_t> entered;
    for (const TriggerEvent& e : world.TriggerEvents()) {
        EXPECT_EQ(e.phase, TriggerPhase::Enter);
        EXPECT_EQ(e.trigger, trigger);
        entered.push_back(e.otherKey);
    }
    // Ground, sleeping crate and static post all overlap the volume; key order.
    EXPECT_EQ(entered, (std::vector<uint64_t>{kGroundKey, 7, 8}));

    // The overlaps persist through all these steps, and a lasting overlap must not be reported
    // again.
    for (int i = 0; i < 100; ++i) {
        world.Step(kStep);
        ASSERT_TRUE(world.TriggerEvents().empty()) << "step " << i;
    }
    // Lifts the volume to y 9 to 11, clear of all three bodies, so one step must produce one exit
    // for each.
    world.SetPose(trigger, {0, 10, 0}, Quat::Identity());
    world.Step(kStep);
    EXPECT_EQ(Phases(world), std::vector<TriggerPhase>(3, TriggerPhase::Exit));
}

// --- contacts ---

TEST(PhysicsContact, DroppedBoxReportsOneEnterWithPointsOnTheGroundFace) {
    // A single fall is followed from release to rest. The run lasts 250 steps, or 5 seconds, which
    // leaves time after the landing for a second enter to show up as an error and for the box to
    // fall asleep.
    PhysicsWorld world;
    const BodyId ground = AddGround(world);
    const BodyId box = world.CreateBody(BoxDesc("box", {0, 2, 0}, {0.5f, 0.5f, 0.5f}, MotionType::Dynamic, 2));

    std::vector<CollisionEvent> events;
    std::vector<ContactPoint> points;
    size_t movedWhileFalling = 0;
    for (int i = 0; i < 250; ++i) {
        world.Step(kStep);
        // Read after the first step, while the box is surely in the air. The ground is static and
        // must not be counted, which is why the expected value is exactly one.
        if (i == 0) movedWhileFalling = world.MovedBodies().size();
        for (const CollisionEvent& e : world.CollisionEvents()) {
            // Copied out during the loop so that the later count covers the whole run, not just
            // its final step. The contact points are gathered in the same step as their event.
            events.push_back(e);
            for (const ContactPoint& p : world.Points(e)) points.push_back(p);
        }
    }
    ASSERT_EQ(events.size(), 1u);
    const CollisionEvent& e = events[0];
    // Which body comes first in the pair is left open. The checks below therefore pick the box's
    // side by comparing ids instead of relying on an order.
    EXPECT_TRUE((e.a == ground && e.b == box) || (e.a == box && e.b == ground));
    EXPECT_EQ(e.keyA == 2 ? e.keyB : e.keyA, kGroundKey);
    // With the box as a, the normal points up from the ground and keeps its sign. With the box as
    // b it points down, and the factor -1 turns it up again, so one comparison with Up serves both
    // orders.
    const float towardsBox = e.a == box ? 1.0f : -1.0f; // normals point from b to a
    // Velocities as the step began: the box still falling at about 5.4 units/s.
    EXPECT_NEAR((e.a == box ? e.velocityA : e.velocityB).y, -std::sqrt(2 * 9.81f * 1.5f), 0.3f);
    EXPECT_EQ(e.a == box ? e.velocityB : e.velocityA, Vec3{});
    // Only awake dynamic bodies count as moved; the box has fallen asleep since.
    EXPECT_EQ(movedWhileFalling, 1u);
    EXPECT_TRUE(world.MovedBodies().empty());

    // The box lands flat, so contact must be spread over a face; one or two points could not
    // support it without tipping.
    ASSERT_GE(points.size(), 3u);
    float impulse = 0;
    for (const ContactPoint& p : points) {
        EXPECT_NEAR(p.point.y, 0.0f, 0.05f);
        EXPECT_LE(std::fabs(p.point.x), 0.55f);
        EXPECT_LE(std::fabs(p.point.z), 0.55f);
        EXPECT_GT(Dot(p.normal * towardsBox, Vec3::Up()), 0.99f)
            << "normal (" << p.normal.x << ", " << p.normal.y << ", " << p.normal.z << ")";
        impulse += p.impulse;
    }
    // Landing at about 5.4 units/s with a mass of 1.
    EXPECT_GT(impulse, 1.0f);
    EXPECT_NEAR(world.GetPosition(box).y, 0.5f, 0.02f);
}

// Crate and ground, and crate and sensor, are both pairs of layers 8 and 9. One matrix entry
// therefore decides the contact and the trigger together, and the two runs differ in that entry
// alone.
TEST(PhysicsLayers, MatrixDecidesContactsAndTriggers) {
    for (bool collide : {true, false}) {
        SCOPED_TRACE(collide ? "layers 8 and 9 collide" : "layers 8 and 9 kept apart");
        PhysicsWorld world;
        AddGround(world, 9);
        BodyDesc crate = BoxDesc("crate", {0, 1, 0}, {0.25f, 0.25f, 0.25f}, MotionType::Dynamic, 7);
        crate.layer = 8;
        const BodyId c = world.CreateBody(crate);
        BodyDesc sensor = BoxDesc("sensor", {0, 3, 0}, {0.5f, 0.5f, 0.5f}, MotionType::Static, 100);
        sensor.layer = 9;
        sensor.trigger = true;
        world.CreateBody(sensor);
        // Changed after the bodies exist, as a scene's set-up may do.
        if (!collide) world.SetLayersCollide(8, 9, false);
        // Asked with the layers swapped, which checks that a single call sets both directions of
        // the matrix.
        EXPECT_EQ(world.LayersCollide(9, 8), collide);
        EXPECT_TRUE(world.LayersCollide(8, 8));
        world.SetPose(c, {0, 3, 0}, Quat::Identity()); // inside the sensor

        size_t triggerEvents = 0, contacts = 0;
        for (int i = 0; i < 100; ++i) {
            world.Step(kStep);
            triggerEvents += world.TriggerEvents().size();
            contacts += world.CollisionEvents().size();
        }
        EXPECT_EQ(triggerEvents, collide ? 2u : 0u); // enter, and exit when it falls out
        // With the pair allowed, the crate lands once and comes to rest on the ground. With it
        // denied, the crate falls through and is well below the slab after two seconds.
        EXPECT_EQ(contacts, collide ? 1u : 0u);
        if (collide) EXPECT_NEAR(world.GetPosition(c).y, 0.25f, 0.02f);
        else EXPECT_LT(world.GetPosition(c).y, -1.0f);
    }
}

TEST(PhysicsLayers, BodiesOfOneGroupNeitherTouchNorTrigger) {
    // A crate overlapping a kinematic part and a trigger part of its own group is
    // left alone by both; a crate of another group is pushed out and triggers.
    for (uint32_t crateGroup : {7u, 0u}) {
        SCOPED_TRACE(crateGroup == 7 ? "same group" : "no group");
        // Without gravity nothing but a contact can move the crate, so its final position shows
        // directly whether it was pushed.
        PhysicsWorld world({.gravity = {}});
        BodyDesc crate = BoxDesc("crate", {}, {0.5f, 0.5f, 0.5f}, MotionType::Dynamic, 1);
        crate.group = crateGroup;
        const BodyId c = world.CreateBody(crate);
        // The part spans x 0.1 to 1.1 and the crate -0.5 to 0.5, so they start 0.4 deep in each
        // other. The part is kinematic and is not pushed, so the crate has to give way towards
        // negative x.
        BodyDesc part = BoxDesc("part", {0.6f, 0, 0}, {0.5f, 0.5f, 0.5f}, MotionType::Kinematic, 2);
        part.group = 7;
        world.CreateBody(part);
        BodyDesc sensor = SphereDesc("sensor", {}, 0.2f, MotionType::Kinematic, 3);
        sensor.group = 7;
        sensor.trigger = true;
        world.CreateBody(sensor);
        size_t triggers = 0, contacts = 0;
        for (int i = 0; i < 20; ++i) {
            world.Step(kStep);
            triggers += world.TriggerEvents().size();
            contacts += world.CollisionEvents().size();
        }
        if (crateGroup == 7) {
            EXPECT_EQ(triggers + contacts, 0u);
            EXPECT_EQ(world.GetPosition(c), Vec3{});
        } else {
            // The sensor reaches x = 0.2 and so overlaps the part too, but they share group 7.
            // Only the crate may trigger, which keeps the count at one.
            EXPECT_EQ(triggers, 1u);
            EXPECT_EQ(contacts, 1u);
            EXPECT_LT(world.GetPosition(c).x, -0.1f);
        }
    }
    log::Quiet quiet;
    BodyDesc bad = BoxDesc("crate-9", {}, {0.5f, 0.5f, 0.5f});
    // The limit itself is already refused, so valid group numbers are below kMaxBodyGroup.
    bad.group = kMaxBodyGroup;
    PhysicsWorld world;
    log::Clear();
    EXPECT_TRUE(world.CreateBody(bad).IsNull());
    EXPECT_TRUE(log::Contains("crate-9") && log::Contains("group"));
}

// --- casts ---

// Along +z from the origin: a trigger, a box on the ignore-raycast layer, a box on
// layer 3, a far box on layer 0 (created first), and a disabled box in front of all.
class PhysicsCast : public ::testing::Test {
protected:
    // Each box has a half extent of 0.5, so a ray from the origin meets its near face 0.5 before
    // its centre: 2.5, 4.5, 9.5 and 19.5. Creating the far box first means that an answer in
    // creation order would differ from the nearest one.
    void SetUp() override {
        far_ = world_.CreateBody(BoxDesc("far", {0, 0, 20}, {0.5f, 0.5f, 0.5f}, MotionType::Static, 20));
        BodyDesc trigger = BoxDesc("trigger", {0, 0, 3}, {0.5f, 0.5f, 0.5f}, MotionType::Static, 3);
        trigger.trigger = true;
        world_.CreateBody(trigger);
        BodyDesc ignored = BoxDesc("ignored", {0, 0, 5}, {0.5f, 0.5f, 0.5f}, MotionType::Static, 5);
        ignored.layer = kIgnoreRaycastLayer;
        world_.CreateBody(ignored);
        BodyDesc wall = BoxDesc("wall", {0, 0, 10}, {0.5f, 0.5f, 0.5f}, MotionType::Static, 10);
        wall.layer = 3;
        wall_ = world_.CreateBody(wall);
        // Its face would be met at 0.5, ahead of everything else, so any cast that saw disabled
        // bodies would return key 1.
        BodyDesc off = BoxDesc("off", {0, 0, 1}, {0.5f, 0.5f, 0.5f}, MotionType::Static, 1);
        off.enabled = false;
        world_.CreateBody(off);
    }

    PhysicsWorld world_;
    BodyId far_, wall_;
};

TEST_F(PhysicsCast, RaycastReturnsTheNearestAcceptedHit) {
    // Every layer bit except number 3. The case that uses it combines it with the default mask, so
    // the ignored layer stays out too and the far box is the first one left.
    const uint32_t noLayer3 = kAllLayers & ~(1u << 3);
    const struct {
        const char* label;
        RaycastQuery query;
        uint64_t key; // 0: no hit
        float distance;
    } cases[] = {
        {"defaults: triggers hit, layer 2 skipped", {}, 3, 2.5f},
        {"no triggers", {.hitTriggers = false}, 10, 9.5f},
        {"all layers, no triggers", {.layerMask = kAllLayers, .hitTriggers = false}, 5, 4.5f},
        {"stops short of the wall", {.maxDistance = 9.4f, .hitTriggers = false}, 0, 0},
        {"just reaches the wall", {.maxDistance = 9.6f, .hitTriggers = false}, 10, 9.5f},
        {"layer 3 masked out", {.layerMask = noLayer3 & kDefaultRaycastLayers, .hitTriggers = false}, 20, 19.5f},
        {"direction need not be unit length", {.direction = {0, 0, 7}, .hitTriggers = false}, 10, 9.5f},
        {"pointing away", {.direction = {0, 0, -1}}, 0, 0},
        {"from behind, looking back", {.origin = {0, 0, 30}, .direction = {0, 0, -1}}, 20, 9.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::optional<BodyHit> hit = world_.Raycast(c.query);
        if (c.key == 0) {
            EXPECT_FALSE(hit.has_value());
            continue;
        }
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->userKey, c.key);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        // The sign of the direction is used rather than its value, because distance is in world
        // units whatever the vector's length: a direction of 7 still gives 9.5. Looking back from
        // z = 30, the point is 30 - 9.5 = 20.5.
        EXPECT_NEAR(hit->point.z, c.query.origin.z + (c.query.direction.z > 0 ? 1 : -1) * c.distance, 1e-3f);
        EXPECT_NEAR(hit->normal.z, c.query.direction.z > 0 ? -1.0f : 1.0f, 1e-3f);
    }
}

TEST_F(PhysicsCast, LinecastAndRaycastAll) {
    // The segment ends at z = 9, short of the wall's face at 9.5; the next one runs to 12 and
    // reaches it. Triggers are turned off because the one at z = 3 would otherwise answer first.
    EXPECT_FALSE(world_.Linecast({0, 0, 0}, {0, 0, 9}, kDefaultRaycastLayers, false).has_value());
    std::optional<BodyHit> wall = world_.Linecast({0, 0, 0}, {0, 0, 12}, kDefaultRaycastLayers, false);
    ASSERT_TRUE(wall.has_value());
    EXPECT_EQ(wall->body, wall_);
    EXPECT_NEAR(wall->distance, 9.5f, 1e-3f);
    std::optional<BodyHit> back = world_.Linecast({0, 0, 30}, {0, 0, 0});
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->body, far_);
    EXPECT_NEAR(back->point.z, 20.5f, 1e-3f);

    std::vector<BodyHit> hits;
    // Hits are expected by rising distance, not by creation order, which would put key 20 first.
    // The box on the ignored layer and the disabled box are left out.
    ASSERT_EQ(world_.RaycastAll({}, hits), 3u);
    EXPECT_EQ(hits[0].userKey, 3u);
    EXPECT_EQ(hits[1].userKey, 10u);
    EXPECT_EQ(hits[2].userKey, 20u);
    // Within 5 units only the trigger at 2.5 counts. The ignored box's face at 4.5 is in range
    // too, but its layer is not in the default mask.
    EXPECT_EQ(world_.RaycastAll({.maxDistance = 5}, hits), 1u);
}

TEST(PhysicsShape, CentreScaleAndRotationPlaceTheSurface) {
    // A flat square made of two triangles. The test ray at x = z = 0.5 comes down on the diagonal
    // they share, so it also checks that there is no gap along that edge.
    const Vec3 quad[] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    const uint32_t quadIndices[] = {0, 1, 2, 0, 2, 3};
    // Scale applies to the centre offset as well as the size: the centre moves to y = 2 and the
    // half extent becomes 1, so the top is at 3 and a ray from y = 10 travels 7.
    Shape offsetBox = Shape::Box({0.5f, 0.5f, 0.5f});
    offsetBox.center = {0, 1, 0};
    offsetBox.scale = {2, 2, 2};
    Shape tallSphere = Shape::Sphere(1);
    // A sphere stays round under uneven scale and takes the largest factor. The radius becomes 3,
    // and a ray from y = 10 meets the top after 7.
    tallSphere.scale = {1, 3, 1};
    Shape turnedBox = Shape::Box({0.5f, 0.5f, 0.5f});
    // Turning the body by 90 degrees about the up axis swings this centre from z = 2 to x = 2. One
    // case hits it there, and its partner makes sure nothing remains at the old place.
    turnedBox.center = {0, 0, 2};
    // The roll lays a capsule along x. With height 3 and radius 0.5 its cap centres are at x = -1
    // and 1, so a ray at x = 1.2 is 0.2 off the cap centre and meets the surface at sqrt(0.25 -
    // 0.04) = sqrt(0.21).
    const Quat yaw90 = Quat::AngleAxis(90, Vec3::Up()), roll90 = Quat::AngleAxis(90, Vec3::Forward());
    const Vec3 down{0, -1, 0}, up{0, 1, 0};
    const struct {
        const char* label;
        Shape shape;
        MotionType motion;
        Vec3 position;
        Quat rotation;
        Vec3 origin, direction;
        float distance; // negative: no hit
        Vec3 normal;
    } cases[] = {
        {"centre and scale", offsetBox, MotionType::Dynamic, {}, {}, {0, 10, 0}, down, 7.0f, up},
        {"capsule height is end to end", Shape::Capsule(0.5f, 3), MotionType::Kinematic, {0, 1, 0}, {}, {0, 10, 0},
         down, 7.5f, up},
        {"capsule side", Shape::Capsule(0.5f, 3), MotionType::Static, {0, 1, 0}, {}, {-5, 1, 0}, {1, 0, 0}, 4.5f,
         {-1, 0, 0}},
        {"lying capsule, end cap", Shape::Capsule(0.5f, 3), MotionType::Static, {}, roll90, {1.2f, 10, 0}, down,
         10 - std::sqrt(0.21f), Vec3{0.2f, std::sqrt(0.21f), 0} / 0.5f},
        {"sphere takes the largest scale", tallSphere, MotionType::Static, {}, {}, {0, 10, 0}, down, 7.0f, up},
        {"sphere off centre", Shape::Sphere(1), MotionType::Static, {}, {}, {0.6f, 10, 0}, down, 9.2f, {0.6f, 0.8f, 0}},
        {"rotation turns the centre (hit)", turnedBox, MotionType::Static, {}, yaw90, {2, 10, 0}, down, 9.5f, up},
        {"rotation turns the centre (miss)", turnedBox, MotionType::Static, {}, yaw90, {0, 10, 2}, down, -1, {}},
        {"ray from inside", Shape::Box({1, 1, 1}), MotionType::Static, {}, {}, {}, {1, 0, 0}, -1, {}},
        {"triangle mesh", Shape::Mesh(quad, quadIndices), MotionType::Static, {0, 1, 0}, {}, {0.5f, 10, 0.5f}, down,
         9.0f, up},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PhysicsWorld world({.gravity = {}});
        const BodyId id = world.CreateBody(
            {.name = c.label, .shape = c.shape, .motion = c.motion, .position = c.position, .rotation = c.rotation});
        ASSERT_TRUE(world.IsValid(id));
        // Stepping before the checks shows that the pose survives a trip through the simulation,
        // with the shape's offset neither added to it nor lost.
        world.Step(kStep);
        // The body's pose is the owner's, not the shape's centre.
        EXPECT_NEAR(Distance(world.GetPosition(id), c.position), 0.0f, 1e-5f);
        EXPECT_NEAR(Angle(world.GetRotation(id), c.rotation), 0.0f, 1e-2f);
        const std::optional<BodyHit> hit = world.Raycast({.origin = c.origin, .direction = c.direction});
        if (c.distance < 0) {
            EXPECT_FALSE(hit.has_value());
            continue;
        }
        ASSERT_TRUE(hit.has_value());
        EXPECT_NEAR(hit->distance, c.distance, 2e-3f);
        EXPECT_NEAR(Distance(hit->point, c.origin + c.direction * c.distance), 0.0f, 2e-3f);
        EXPECT_GT(Dot(hit->normal, c.normal), 0.999f)
            << "normal (" << hit->normal.x << ", " << hit->normal.y << ", " << hit->normal.z << ")";
    }
}

// --- rigid bodies ---

TEST(PhysicsBody, ForceActsOverOneStepImpulseAtOnce) {
    PhysicsWorld world({.gravity = {}});
    BodyDesc d = SphereDesc("pushed", {}, 0.5f, MotionType::Dynamic);
    d.mass = 2;
    const BodyId pushed = world.CreateBody(d);
    d.name = "kicked";
    // Kept 5 units away from the first ball, whose radius is 0.5, so the two never touch and each
    // velocity comes from its own push alone.
    d.position = {5, 0, 0};
    const BodyId kicked = world.CreateBody(d);

    world.AddForce(pushed, {10, 0, 0});
    world.AddImpulse(kicked, {10, 0, 0});
    EXPECT_NEAR(world.GetVelocity(pushed).x, 0.0f, 1e-6f);
    EXPECT_NEAR(world.GetVelocity(kicked).x, 5.0f, 1e-5f); // 10 N*s / 2 kg, before any step
    world.Step(kStep);
    EXPECT_NEAR(world.GetVelocity(pushed).x, 0.1f, 1e-5f); // 10 N / 2 kg * 0.02 s
    EXPECT_NEAR(world.GetVelocity(kicked).x, 5.0f, 1e-5f);
    world.Step(kStep); // the force is spent
    EXPECT_NEAR(world.GetVelocity(pushed).x, 0.1f, 1e-5f);
    // Two steps at 5 units/s cover 5 * 2 * 0.02 = 0.2, so the ball ends at x = 5.2.
    EXPECT_NEAR(world.GetPosition(kicked).x, 5.0f + 5.0f * 2 * kStep, 1e-4f);
}

// A falling body can be held in several ways, and the order of the calls must not matter. Each way
// has to clear the speed already gained and keep gravity from adding more.
TEST(PhysicsBody, KinematicAtRestAndGravityOffStayPut) {
    const struct {
        const char* label;
        std::function<void(PhysicsWorld&, BodyId)> hold;
    } cases[] = {
        {"velocity zero, then kinematic",
         [](PhysicsWorld& w, BodyId id) {
             w.SetVelocity(id, {});
             w.SetKinematic(id, true);
         }},
        {"kinematic, then velocity zero",
         [](PhysicsWorld& w, BodyId id) {
             w.SetKinematic(id, true);
             w.SetVelocity(id, {});
         }},
        {"gravity off and velocity zero",
         [](PhysicsWorld& w, BodyId id) {
             w.SetGravityEnabled(id, false);
             w.SetVelocity(id, {});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PhysicsWorld world;
        const BodyId arrow = world.CreateBody(SphereDesc("arrow", {0, 10, 0}, 0.1f, MotionType::Dynamic));
        for (int i = 0; i < 10; ++i) world.Step(kStep);
        // Ten steps of gravity give about -2 units/s. Without this speed the hold would have
        // nothing to stop and the checks below would prove little.
        ASSERT_LT(world.GetVelocity(arrow).y, -1.0f);
        c.hold(world, arrow);
        const Vec3 held = world.GetPosition(arrow);
        for (int i = 0; i < 100; ++i) world.Step(kStep);
        EXPECT_NEAR(Distance(world.GetPosition(arrow), held), 0.0f, 1e-6f);
        EXPECT_NEAR(Length(world.GetVelocity(arrow)), 0.0f, 1e-6f);
        // The simulation agrees: a ray from above meets the top of the ball.
        const std::optional<BodyHit> hit = world.Raycast({.origin = held + Vec3{0, 5, 0}, .direction = {0, -1, 0}});
        ASSERT_TRUE(hit.has_value());
        EXPECT_NEAR(hit->distance, 4.9f, 1e-3f);
    }

    // Back to dynamic, it falls again.
    PhysicsWorld world;
    const BodyId arrow = world.CreateBody(SphereDesc("arrow", {0, 10, 0}, 0.1f, MotionType::Kinematic));
    for (int i = 0; i < 10; ++i) world.Step(kStep);
    EXPECT_EQ(world.GetPosition(arrow).y, 10.0f);
    world.SetKinematic(arrow, false);
    for (int i = 0; i < 10; ++i) world.Step(kStep);
    // A fall of 0.2 s covers about 0.2 units, so the ball should be near 9.8.
    EXPECT_LT(world.GetPosition(arrow).y, 9.9f);
}

TEST(PhysicsBody, FrozenRotationKeepsATippedBoxTipped) {
    for (bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "frozen" : "free");
        PhysicsWorld world;
        AddGround(world);
        const Quat tipped = Quat::AngleAxis(30, Vec3::Forward());
        BodyDesc d = BoxDesc("crate", {0, 1.5f, 0}, {0.5f, 0.5f, 0.5f}, MotionType::Dynamic);
        d.rotation = tipped;
        const BodyId crate = world.CreateBody(d);
        // Applied after creation but before the first step, so the box is still at its starting
        // tilt when the lock takes effect.
        if (frozen) world.SetFreezeRotation(crate, AxisLock::All());
        for (int i = 0; i < 200; ++i) world.Step(kStep);
        // A box tipped by 30 degrees settles flat by turning back 30 or on by 60, and both exceed
        // 20. A frozen one must land and rest on its edge without turning.
        const float turned = Angle(world.GetRotation(crate), tipped);
        if (frozen) EXPECT_LT(turned, 0.1f);
        else EXPECT_GT(turned, 20.0f); // it falls flat
    }
}

// --- ids and bad input ---

TEST(PhysicsBody, StaleIdsAreDetected) {
    PhysicsWorld world;
    const BodyId old = world.CreateBody(SphereDesc("first", {1, 2, 3}, 0.5f, MotionType::Static, 11));
    world.DestroyBody(old);
    const BodyId reused = world.CreateBody(SphereDesc("second", {4, 5, 6}, 0.5f, MotionType::Static, 12));
    // The slot is used again, so the index alone cannot tell the two bodies apart. This makes the
    // stale id a real test: a lookup by index only would reach the second body.
    EXPECT_EQ(reused.index, old.index);
    EXPECT_FALSE(world.IsValid(old));
    EXPECT_FALSE(world.IsValid(BodyId{}));
    EXPECT_TRUE(world.IsValid(reused));

    {
        // Debug builds stop at a write through a stale id; release builds ignore it.
        invariant::Tolerated tolerated;
        log::Quiet quiet;
        world.SetPose(old, {9, 9, 9}, Quat::Identity());
        world.SetEnabled(old, false);
    }
    // This call is outside the tolerated block, so destroying a body twice must be harmless in
    // debug builds as well, and must leave the new owner of the slot alone.
    world.DestroyBody(old);
    EXPECT_EQ(world.GetPosition(reused), (Vec3{4, 5, 6}));
    EXPECT_TRUE(world.IsEnabled(reused));
    // A stale id yields key 0, the same as a body created without a key, so callers cannot use the
    // key to tell the two apart.
    EXPECT_EQ(world.UserKey(old), 0u);
    EXPECT_EQ(world.UserKey(reused), 12u);
    EXPECT_EQ(world.BodyCount(), 1u);
}

TEST(PhysicsBody, BadInputIsRefusedWithOneLineNamingTheBody) {
    log::Quiet quiet;
    const float nan = std::nanf("");
    const Vec3 tri[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    const uint32_t badIndex[] = {0, 1, 3};
    const uint32_t goodIndex[] = {0, 1, 2};
    const struct {
        const char* label;
        // Changes one thing in an otherwise valid dynamic sphere, so the refusal can only come
        // from that change.
        std::function<void(BodyDesc&)> spoil;
        const char* says;
    } cases[] = {
        {"zero box", [](BodyDesc& d) { d.shape = Shape::Box({1, 0, 1}); }, "box half extents"},
        {"negative box", [](BodyDesc& d) { d.shape = Shape::Box({1, -1, 1}); }, "box half extents"},
        {"negative sphere", [](BodyDesc& d) { d.shape = Shape::Sphere(-1); }, "sphere radius"},
        {"zero capsule", [](BodyDesc& d) { d.shape = Shape::Capsule(0.5f, 0); }, "capsule"},
        {"zero scale", [](BodyDesc& d) { d.shape.scale = {1, 0, 1}; }, "scale"},
        {"NaN position", [nan](BodyDesc& d) { d.position.y = nan; }, "position"},
        {"NaN rotation", [nan](BodyDesc& d) { d.rotation.w = nan; }, "rotation"},
        {"zero rotation", [](BodyDesc& d) { d.rotation = {0, 0, 0, 0}; }, "rotation"},
        {"massless dynamic", [](BodyDesc& d) { d.mass = 0; }, "mass"},
        {"layer 32", [](BodyDesc& d) { d.layer = 32; }, "layer 32"},
        {"mesh index out of range",
         [&](BodyDesc& d) {
             d.shape = Shape::Mesh(tri, badIndex);
             // Made static because a dynamic triangle mesh is refused for a reason of its own, as
             // the next case shows. The index must be the only fault here: 3 points past the three
             // vertices, 0 to 2.
             d.motion = MotionType::Static;
         },
         "mesh index 3"},
        {"dynamic mesh", [&](BodyDesc& d) { d.shape = Shape::Mesh(tri, goodIndex); }, "triangle mesh"},
    };
    PhysicsWorld world;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        BodyDesc d = SphereDesc("crate-7", {}, 0.5f, MotionType::Dynamic);
        c.spoil(d);
        log::Clear();
        EXPECT_TRUE(world.CreateBody(d).IsNull());
        // Asserted before the first line is read for the failure text. It also catches a fault
        // that is reported twice.
        ASSERT_EQ(log::Captured().size(), 1u);
        EXPECT_TRUE(log::Contains("crate-7")) << log::Captured()[0].text;
        EXPECT_TRUE(log::Contains(c.says)) << log::Captured()[0].text;
    }
    // None of the refused descriptions may leave a half-made body behind.
    EXPECT_EQ(world.BodyCount(), 0u);

    // A running body given a NaN pose keeps its pose and says so once.
    const BodyId crate = world.CreateBody(SphereDesc("crate-8", {1, 1, 1}, 0.5f, MotionType::Kinematic));
    log::Clear();
    world.SetPose(crate, {nan, 0, 0}, Quat::Identity());
    // The first bad pose has a NaN position and this one a NaN rotation, with a position that is
    // valid by itself. The body must stay at (1, 1, 1), so a pose is taken whole or not at all.
    world.SetPose(crate, {0, 0, 0}, {nan, 0, 0, 1});
    world.Step(kStep);
    EXPECT_EQ(log::Count("crate-8"), 1u);
    EXPECT_EQ(world.GetPosition(crate), (Vec3{1, 1, 1}));

    // A bad step or ray is refused too.
    log::Clear();
    world.Step(nan);
    world.Step(-1);
    EXPECT_FALSE(world.Raycast({.direction = {}}).has_value());
    EXPECT_EQ(log::Captured().size(), 2u);
}

// --- steady state ---

TEST(PhysicsWorldSteadyState, StepsAndCastsAllocateNothing) {
    PhysicsWorld world;
    AddGround(world);
    // The crates stand one unit apart from x = -15 to 14 with gaps of 0.4, so they do not touch
    // each other. Their starting heights cycle through 0.5, 0.6 and 0.7, so they do not all land
    // in the same step.
    for (int i = 0; i < 30; ++i)
        world.CreateBody(BoxDesc("crate", {i - 15.0f, 0.5f + 0.1f * (i % 3), 0}, {0.3f, 0.3f, 0.3f},
                                 MotionType::Dynamic, 10 + i));
    BodyDesc sweep = BoxDesc("sweep", {-16, 0.5f, 0}, {1, 1, 1}, MotionType::Kinematic, 100);
    sweep.trigger = true;
    const BodyId sensor = world.CreateBody(sweep);
    const BodyId dropped = world.CreateBody(BoxDesc("dropped", {25, 2, 0}, {0.3f, 0.3f, 0.3f}, MotionType::Dynamic, 101));
    // Lives outside the lambda so that its capacity carries over from the warm-up; a vector made
    // anew in each step would allocate every time.
    std::vector<BodyHit> hits;

    size_t events = 0;
    auto run = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            // The sensor sweeps the row of crates and back every 100 steps.
            const float t = static_cast<float>(i % 100) / 100.0f;
            // Runs from -16 to 16 in the first half of the period and back again in the second,
            // 0.64 per step. The ends are the same, so periods join without a jump.
            const float x = t < 0.5f ? -16 + 64 * t : 48 - 64 * t;
            world.SetPose(sensor, {x, 0.5f, 0}, Quat::Identity());
            if (i % 100 == 0) { // lifted again, to land and collide once per period
                world.SetPose(dropped, {25, 2, 0}, Quat::Identity());
                world.SetVelocity(dropped, {});
            }
            world.Step(kStep);
            events += world.TriggerEvents().size() + world.CollisionEvents().size();
            world.Raycast({.origin = {x, 5, 0}, .direction = {0, -1, 0}});
            // At height 0.5 the ray passes through the settled crates, which reach up to 0.6, so
            // the hit list is long and puts the buffer to real use.
            world.RaycastAll({.origin = {-20, 0.5f, 0}, .direction = {1, 0, 0}}, hits);
        }
    };
    // Three full periods of warm-up let the buffers grow to the size they need. Both runs start at
    // i = 0, so the measured one repeats a path already travelled; keep the step counts multiples
    // of 100 to preserve this.
    run(300);
    // A running total that does not restart, so it is compared by difference. It is checked beside
    // the count of operator new, which sees only allocations made through that operator.
    const uint64_t bulletBefore = PhysicsAllocationCount();
    testing_support::StartCountingNews();
    run(200);
    EXPECT_EQ(testing_support::StopCountingNews(), 0);
    EXPECT_EQ(PhysicsAllocationCount() - bulletBefore, 0u);
    EXPECT_GT(events, 100u); // the run really did produce events
}

} // namespace
} // namespace platform
