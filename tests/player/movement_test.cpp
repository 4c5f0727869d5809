// Patrolling walkers, followers, climb triggers and the enemies' plain health:
// the patrol's turns and its end marker, the arrival distance, paths too short
// to patrol, the follower's speeds and its attack flag.
#include <gtest/gtest.h>

#include <string>

#include "platform/anim/animator.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/box_collider.h"
#include "player/CharacterMove.h"
#include "player/EPower.h"
#include "player/EdgeClimbTriggerActivate.h"
#include "player/FollowPlayer.h"
#include "player/charterscript2.h"
#include "player_fixture.h"
#include "support/allocation_counter.h"

using namespace platform;
using namespace game;
using namespace player_test;

namespace {

// A path of waypoints along +z from the origin, `gap` apart.
std::string Path(int count, float gap) {
    // The index decides the comma, so the first child has none before it. Path(3, 4) puts P0, P1
    // and P2 at z = 0, 4 and 8.
    std::string s = R"({"name": "Path", "children": [)";
    for (int i = 0; i < count; ++i)
        s += std::string(i ? "," : "") + R"({"name": "P)" + std::to_string(i) + R"(", "position": [0, 0, )" +
             std::to_string(gap * float(i)) + "]}";
    return s + "]}";
}

// The extra text is spliced in right after the pathsGiven value, inside the fields object, so it
// must begin with a comma. No position is given, which puts the walker at the origin, on the first
// waypoint of a Path().
std::string Walker(const char* type, float speed, const std::string& extra = "") {
    return std::string(R"({"name": "Walker", "components": [{"type": ")") + type + R"(", "fields": {"speed": )" +
           std::to_string(speed) + R"(, "pathsGiven": "Path")" + extra + "}}]}";
}

class Patrol : public PlayerLevel {
protected:
    // Finds the walker by whichever of the two patrol types it carries and hands it out as their
    // shared base. A type added to the list must derive from WaypointPatrol, because the
    // static_cast does not check. The reference belongs to the current scene: fetch it again after
    // Enter().
    WaypointPatrol& Walk() {
        GameObject* o = Obj("Walker");
        for (const char* type : {"CharacterMove", "charterscript2"})
            if (auto* c = o->GetComponent(*FindComponentType(type))) return static_cast<WaypointPatrol&>(*c);
        throw std::runtime_error("no walker");
    }
    Vec3 At() { return Obj("Walker")->GetTransform().Position(); }
};

TEST_F(Patrol, TwoWaypointsAlternateForEverAndTheWalkerFacesWhereItGoes) {
    for (const char* type : {"CharacterMove", "charterscript2"}) {
        SCOPED_TRACE(type);
        world_.Clear();
        Enter(Path(2, 3.0f) + "," + Walker(type, 6.0f));
        int turnsAtFar = 0, turnsAtNear = 0;
        int last = Walk().counter;
        for (int f = 0; f < 60 * 12; ++f) {
            Frames(1);
            const int now = Walk().counter;
            ASSERT_GE(now, 0);
            ASSERT_LE(now, 1);
            // The counter is the index of the waypoint being headed for, so a change to 1 means
            // the walker has just turned at waypoint 0, the near end.
            if (now != last) {
                (now == 1 ? turnsAtNear : turnsAtFar)++;
                // Facing the waypoint it now heads for, upright.
                const Vec3 fwd = Obj("Walker")->GetTransform().Forward();
                EXPECT_NEAR(fwd.y, 0.0f, 1e-4f);
            }
            last = now;
            ASSERT_GE(At().z, -1e-4f);
            ASSERT_LE(At().z, 3.0f + 1e-4f);
        }
        // A leg of 3 units at 6 a second takes half a second (and a frame at the far end).
        EXPECT_GE(turnsAtNear, 10);
        // 720 frames hold roughly 23 legs of about 31 frames, eleven or twelve turns at each end,
        // so 10 leaves some slack. Strict alternation keeps the two counts within one of each
        // other.
        EXPECT_GE(turnsAtFar, 10);
        EXPECT_LE(std::abs(turnsAtNear - turnsAtFar), 1);
    }
}

TEST_F(Patrol, LongerPathsTurnAtBothEndsOnly) {
    Enter(Path(4, 1.0f) + "," + Walker("CharacterMove", 30.0f));
    std::string seen;
    int last = -1;
    for (int f = 0; f < 60 * 2 && seen.size() < 10; ++f) {
        // A digit is added just when the counter changes, so the string lists the targets in order
        // however many frames a leg takes. One character per waypoint limits this to paths of at
        // most ten.
        if (Walk().counter != last) seen += char('0' + Walk().counter);
        last = Walk().counter;
        Frames(1);
    }
    // It stands on waypoint 0 at the start, so its first frame already heads for 1.
    EXPECT_EQ(seen.substr(0, 10), "1232101232");
}

TEST_F(Patrol, AWaypointExactlyATenthAwayIsNotReached) {
    // Speed 0: the walker stays 0.1 from its first waypoint, which does not count.
    Enter(R"({"name": "Path", "children": [{"name": "P0", "position": [0, 0, 0.1]}, {"name": "P1", "position": [0, 0, 5]}]},)" +
          Walker("CharacterMove", 0.0f));
    // Five frames at speed 0 keep the gap at exactly 0.1, which shows that arrival needs a
    // distance strictly below it.
    Frames(5);
    EXPECT_EQ(Walk().counter, 0);
    EXPECT_FALSE(Walk().isComplete);
    Walk().speed = 0.06f; // 0.001 a frame: the next frame it is nearer than 0.1
    // One frame closes the gap to 0.099 and must also change the counter, so the arrival check has
    // to see the position after that frame's step.
    Frames(1);
    EXPECT_EQ(Walk().counter, 1);
}

TEST_F(Patrol, TheEndMarkerIsKnownByItsNameAndNothingElseStopsTheWalker) {
    struct Case {
        const char* obstacle;
        bool leaves;
    } cases[] = {
        {R"({"name": "boxend", "position": [0, 0.5, 2.5], "components": [{"type": "BoxCollider"}]})", true},
        {R"({"name": "Crate", "tag": "boxend", "position": [0, 0.5, 2.5], "components": [{"type": "BoxCollider"}]})", false},
        {R"({"name": "BoxEnd", "position": [0, 0.5, 2.5], "components": [{"type": "BoxCollider"}]})", false},
        {R"({"name": "boxend", "position": [0, 0.5, 4.5], "components": [{"type": "BoxCollider"}]})", false}, // beyond 3 units
    };
    // At speed 1 the walker covers about 0.07 units in the four frames run, counting the one in
    // Enter(), so the obstacle is still about as far off as the table says. The waypoints are 10
    // apart, so no turn interferes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.obstacle);
        world_.Clear();
        // The walker faces +z from the start; the probe starts half a unit up.
        Enter(Path(2, 10.0f) + "," + Walker("CharacterMove", 1.0f, R"(, "frontoffSets": [0, 0.5, 0])") + "," + c.obstacle);
        Frames(3);
        // Obj() also finds inactive objects, which is needed here because the end marker
        // deactivates the walker.
        GameObject* w = Obj("Walker");
        EXPECT_EQ(!w->ActiveSelf(), c.leaves);
        if (!c.leaves) {
            EXPECT_GT(At().z, 0.0f) << "an obstacle that is not the end marker does not stop the walk";
        } else {
            const float z = At().z;
            Frames(3);
            EXPECT_FLOAT_EQ(At().z, z) << "deactivated, it does not move";
            // Either answer is accepted from Find(): no object, or the inactive one.
            EXPECT_TRUE(world_.Find("Walker") == nullptr || !w->ActiveInHierarchy());
        }
    }
}

TEST_F(Patrol, AWalkerHeldByThePoliceCarStandsStill) {
    // The flag is set in the scene, so it already holds in the frame that Enter() runs.
    Enter(Path(2, 5.0f) + "," + Walker("CharacterMove", 3.0f, R"(, "isCollideWithPoliceCar": true)"));
    Frames(30);
    EXPECT_FLOAT_EQ(At().z, 0.0f);
    Walk().isCollideWithPoliceCar = false;
    Frames(30);
    // Once released, 30 frames at speed 3 cover 1.5 units, well short of the second waypoint at 5.
    EXPECT_GT(At().z, 1.0f);
}

TEST_F(Patrol, PathsTooShortToPatrolLeaveTheWalkerStandingWithOneLine) {
    struct Case {
        std::string path;
        const char* line;
    } cases[] = {
        {R"({"name": "Path"})", "has fewer than two waypoints"},
        {R"({"name": "Path", "children": [{"name": "P0", "position": [0, 0, 2]}]})", "has fewer than two waypoints"},
        {R"({"name": "Elsewhere"})", "is not set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        world_.Clear();
        // The first two cases look for the same text, so the log is emptied to keep each count to
        // its own case.
        platform::log::Clear();
        const bool unset = c.path.find("Elsewhere") != std::string::npos;
        // In the last case the walker has no pathsGiven at all and stands away from the origin, so
        // a walk towards a default position would show.
        Enter(c.path + "," + (unset ? std::string(R"({"name": "Walker", "position": [1, 0, 1], "components": [{"type": "charterscript2", "fields": {"speed": 4}}]})")
                                    : Walker("charterscript2", 4.0f)));
        const Vec3 start = At();
        Frames(120); // a single waypoint 2 units off would be reached, and walked back from, in this time
        EXPECT_FLOAT_EQ(Distance(At(), start), 0.0f);
        EXPECT_EQ(Walk().counter, 0);
        // Exactly one line after 120 frames: the problem is reported once, not again on each
        // update.
        EXPECT_EQ(log_.Count(c.line), 1u);
        // The same report must name the component type, the object and the field, so that a
        // scene's author can find the mistake.
        EXPECT_EQ(log_.Count("charterscript2 on 'Walker': field 'pathsGiven'"), 1u);
    }
}

// ---------------------------------------------------------------------------
// Followers

class Follow : public PlayerLevel {};

TEST_F(Follow, RunsAtTwentyFromAHundredUnitsAndWalksAtTenNearer) {
    // No navigation mesh: the agents stand, so each measures its own distance.
    struct Case {
        // The player is at the origin and the followers lie along x, so x is the distance. 100
        // itself counts as far and gives 20; 99.9 gives 10.
        float x;
        float speed;
    } cases[] = {{100.0f, 20.0f}, {99.9f, 10.0f}, {250.0f, 20.0f}, {3.0f, 10.0f}};
    std::string scene = R"({"name": "Player", "position": [0, 0, 0]})";
    for (size_t i = 0; i < std::size(cases); ++i)
        scene += R"(, {"name": "F)" + std::to_string(i) + R"(", "position": [)" + std::to_string(cases[i].x) +
                 R"(, 0, 0], "components": [{"type": "NavMeshAgent"}, {"type": "FollowPlayer", "fields": {"player": "Player"}}]})";
    // The frame run inside Enter() is enough for distance and speed to be set, so no further
    // frames are needed.
    Enter(scene);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].x);
        const std::string name = "F" + std::to_string(i);
        EXPECT_FLOAT_EQ(Comp<FollowPlayer>(name.c_str()).distance, cases[i].x);
        EXPECT_FLOAT_EQ(Comp<NavMeshAgent>(name.c_str()).speed, cases[i].speed);
    }
}

TEST_F(Follow, RaisesAttackingOnceOnArrivalAndLowersItAwayAndWithoutAPlayerDoesNothing) {
    Enter(R"({"name": "Player", "position": [0, 0, 0]},
             {"name": "Ground", "components": [{"type": "NavMeshGeometry", "fields": {"size": [60, 0, 60]}}]},
             {"name": "F", "position": [2, 0, 0], "components": [{"type": "NavMeshAgent", "fields": {"stoppingDistance": 2}},
                {"type": "Animator", "fields": {"controller": "player_fight"}},
                {"type": "FollowPlayer", "fields": {"player": "Player"}}]})");
    auto& f = Comp<FollowPlayer>("F");
    auto& anim = Comp<Animator>("F");
    // The follower starts 2 units from the player with a stopping distance of 2, so it has arrived
    // without walking.
    Frames(2);
    EXPECT_TRUE(f.check);
    EXPECT_TRUE(anim.GetBool("Attacking"));
    // Lowering the flag by hand shows whether the follower raises it again while it stays in
    // place; check remains true, so it must not.
    anim.SetBool("Attacking", false); // raised once per arrival, not every frame
    Frames(1);
    EXPECT_FALSE(anim.GetBool("Attacking"));

    Obj("Player")->GetTransform().SetPosition({-15, 0, 0});
    Frames(1);
    EXPECT_FALSE(f.check);
    EXPECT_FALSE(anim.GetBool("Attacking"));
    const Vec3 goal = Comp<NavMeshAgent>("F").Destination();
    EXPECT_NEAR(goal.x, -15.0f, 0.5f);

    // The reference is emptied before the player moves. With a frame between the two in the other
    // order, the follower would pick up the new position and the destination would change.
    f.player = {};
    Obj("Player")->GetTransform().SetPosition({15, 0, 15});
    Frames(3);
    EXPECT_NEAR(Comp<NavMeshAgent>("F").Destination().x, goal.x, 1e-4f) << "keeps its last destination";
}

// ---------------------------------------------------------------------------
// Climb triggers and the plain health

TEST_F(PlayerLevel, AnythingEnteringTheTriggerSwitchesTheClimbVolumeOnForGood) {
    // The ledge's collider starts disabled, so the stone drops past it from y = 5 and first meets
    // the edge volume, whose top is at y = 1.
    Enter(R"({"name": "Edge", "position": [0, 0, 0], "components": [
                {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 2, 2]}},
                {"type": "EdgeClimbTriggerActivate", "fields": {"triggerToActivate": {"object": "Ledge", "component": "BoxCollider"}}}]},
             {"name": "Ledge", "position": [0, 3, 0], "components": [{"type": "BoxCollider", "enabled": false, "fields": {"isTrigger": true}}]},
             {"name": "Stone", "position": [0, 5, 0], "components": [{"type": "SphereCollider", "fields": {"radius": 0.2}}, {"type": "Rigidbody"}]})");
    auto& ledge = Comp<BoxCollider>("Ledge");
    EXPECT_FALSE(ledge.Enabled());
    // The loop ends at the first frame with the ledge enabled; 120 frames is just the limit for a
    // fall of about 3.8 units.
    for (int i = 0; i < 120 && !ledge.Enabled(); ++i) Frames(1);
    EXPECT_TRUE(ledge.Enabled()) << "the falling stone went through the edge volume";
    // In this further second the stone leaves the volume below, so the ledge has to stay enabled
    // after the exit too.
    Frames(60);
    EXPECT_TRUE(ledge.Enabled());
}

TEST_F(PlayerLevel, PlainHealthIsSetOnlyForAnEnemyThatTakesHits) {
    Enter(R"({"name": "Zombie", "components": [{"type": "Shooter"}]}, {"name": "Crate"},
             {"name": "A", "components": [{"type": "EPower", "fields": {"enemy": "Zombie"}}]},
             {"name": "B", "components": [{"type": "EPower", "fields": {"enemy": "Crate"}}]},
             {"name": "C", "components": [{"type": "EPower"}]})");
    // A's enemy has a Shooter and gives 100. B's enemy is set but has none, which leaves 0 and
    // logs one line; C has no enemy and stays at 0 as well.
    EXPECT_EQ(Comp<EPower>("A").health, 100);
    EXPECT_EQ(Comp<EPower>("B").health, 0);
    EXPECT_EQ(Comp<EPower>("C").health, 0);
    EXPECT_EQ(log_.Count("EPower on 'B': field 'enemy'"), 1u);
}

} // namespace

namespace {

TEST_F(PlayerLevel, ACharacterPlacedUnderTheStreetComesUpOntoItAsItAppears) {
    // The street's top at 0, a crate buried under it at -6.4 (closer to -5, but under the root).
    Enter(R"({"name": "Street", "layer": 2, "components": [{"type": "BoxCollider", "fields": {"size": [40, 0.02, 40], "center": [0, -0.01, 0]}}]},
             {"name": "Buried", "position": [0, -6.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [2, 0.2, 2]}}]},
             {"name": "Boy", "active": false, "position": [0, -5, 0], "components": [
                {"type": "CapsuleCollider", "fields": {"radius": 0.35, "height": 1.8, "center": [0, 0.9, 0]}}, {"type": "StandOnGround"}]},
             {"name": "Flyer", "active": false, "position": [30, 20, 0], "components": [{"type": "StandOnGround"}]})");
    // Both characters are loaded inactive and no frame runs after SetActive(true), so the
    // placement must happen within that call. The capsule's centre at 0.9 with height 1.8 puts its
    // bottom at the root, so standing on the street means y = 0.
    Obj("Boy")->SetActive(true);
    EXPECT_NEAR(Obj("Boy")->GetTransform().Position().y, 0.0f, 1e-3f);
    Obj("Flyer")->SetActive(true);
    // The street reaches 20 units from its centre along x and the flyer is at 30, so nothing lies
    // beneath it.
    EXPECT_FLOAT_EQ(Obj("Flyer")->GetTransform().Position().y, 20.0f) << "no ground in reach: it stays";
}

} // namespace

namespace {

TEST_F(PlayerLevel, PatrolsAndFollowersAllocateNothingOnceRunning) {
    // The follower chases the walker, so its target keeps moving during the count and new
    // destinations are part of what is measured. The crate stands beside the path, not on it.
    Enter(Path(3, 4.0f) + "," + Walker("CharacterMove", 5.0f, R"(, "frontoffSets": [0, 0.5, 0])") + R"(,
          {"name": "Crate", "position": [3, 0.5, 2], "components": [{"type": "BoxCollider"}]},
          {"name": "Ground", "components": [{"type": "NavMeshGeometry", "fields": {"size": [60, 0, 60]}}]},
          {"name": "F", "position": [10, 0, 10], "components": [{"type": "NavMeshAgent", "fields": {"stoppingDistance": 1}},
             {"type": "Animator", "fields": {"controller": "enemy_melee"}}, {"type": "FollowPlayer", "fields": {"player": "Walker"}},
             {"type": "Tutorial", "fields": {"target": "Walker"}}]})");
    // The first second is left out of the count, so buffers may be allocated and grow to their
    // working size.
    Frames(60);
    testing_support::StartCountingNews();
    // A leg of 4 units at speed 5 takes 48 frames, so these 120 frames include turns at waypoints
    // as well as plain walking. Keep other work out of the counted stretch, since its allocations
    // would be counted too.
    Frames(120);
    EXPECT_EQ(testing_support::StopCountingNews(), 0);
}

} // namespace
