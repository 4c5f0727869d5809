// The wave spawners in a running world: where copies appear, in what order and
// at what pace, which copies get paths, and what a scene that breaks the
// spawners' limits gets instead of copies.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "enemies/AnimalSpawner.h"
#include "enemies/AnimalSpawner2.h"
#include "enemies/EnemySpawner.h"
#include "enemies/PlayerSpawner.h"
#include "enemies/PoliceSpawner.h"
#include "platform/core/world.h"
#include "support/allocation_counter.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_geometry.h"
#include "platform/nav/nav_system.h"
#include "platform/waypoints/nav_path_follower.h"
#include "platform/waypoints/spline_follower.h"
#include "platform/waypoints/waypoint_path.h"
#include "support/log_capture.h"

using namespace platform;
using namespace game;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// The five spawners under test. The switches below have one case for each, so a new member needs a
// tag, a name and a branch in Scene::Spawner.
enum class Member { Enemy, Police, Player, Animal, Animal2 };

// The tag by which a spawner's points are found. Points() puts it on the points and PointOf()
// looks them up by it, so the two agree on what counts as a point of this member.
const char* SpawnTag(Member m) {
    switch (m) {
    case Member::Enemy: return "Enemy spawn position";
    case Member::Police: return "Police spawn position";
    case Member::Player: return "Player spawn position";
    case Member::Animal: return "Animal spawn position";
    case Member::Animal2: return "Animal spawn position2";
    }
    // Reached only by a value outside the enum, since each named member returns above.
    return "";
}

// Also the start of the log lines the set-up test counts, so these must match the names the
// spawners report themselves by.
const char* MemberName(Member m) {
    switch (m) {
    case Member::Enemy: return "EnemySpawner";
    case Member::Police: return "PoliceSpawner";
    case Member::Player: return "PlayerSpawner";
    case Member::Animal: return "AnimalSpawner";
    case Member::Animal2: return "AnimalSpawner2";
    }
    return "";
}

// What every member has, set the same way whichever member it is.
struct Common {
    int count = 1;              // eneCount (and a budget of just that), policeCount, PlayerCount, animalCount
    float spawnWait = 0;
    int startWait = 0;          // members that have it
    int waveWait = 0;           // members that have it
    bool random = false;
    // Becomes enemies, Police, dummyPlayers or animals, depending on the member.
    std::vector<ObjectRef> templates;
    // Handed to the enemy and the two animal spawners; the police and player branches leave it
    // out.
    std::vector<ObjectRef> paths;
    // Left empty unless a test places a player, which is how the tests get the case without one.
    // The player spawner is not given it.
    ObjectRef player;
};

// A world of its own for each case, with helpers that build templates, points and a spawner, run
// time and then read back where the copies went.
struct Scene {
    World world;
    testing_support::LogCapture log;

    // Copies are later found by this tag, so it decides which of them a test sees. The default
    // suits the enemy and police tests and the allies made by Plain().
    GameObject& Template(const std::string& name, const char* tag = "Enemy") {
        GameObject& t = world.CreateTemplate(name);
        t.SetTag(tag);
        return t;
    }
    // An animal that stays where it was spawned until told to walk (so tests can see where that was).
    GameObject& Animal(const std::string& name) {
        GameObject& t = Template(name, "animal");
        t.AddComponent<SplineFollower>().onStart = false;
        return t;
    }
    // A path template: the root has the WaypointPath and each point is a child, in the order
    // given. The points are set as local positions, so the shape moves and turns with the root
    // when a spawner lays out a copy.
    GameObject& Path(const std::string& name, std::vector<Vec3> points) {
        GameObject& t = world.CreateTemplate(name);
        t.AddComponent<WaypointPath>();
        for (Vec3 p : points) {
            GameObject& child = world.CreateTemplate("P");
            child.GetTransform().SetParent(&t.GetTransform(), false);
            child.GetTransform().SetLocalPosition(p);
        }
        return t;
    }
    // Creates the points in the order given, and tests name them by that order: index 0 is the
    // first position in the list.
    void Points(Member m, const std::vector<Vec3>& at) {
        for (Vec3 p : at) {
            GameObject& point = world.CreateObject("Spawn");
            point.SetTag(SpawnTag(m));
            point.GetTransform().SetPosition(p);
        }
    }
    GameObject& Player(Vec3 at) {
        GameObject& p = world.CreateObject("Boy");
        p.GetTransform().SetPosition(at);
        return p;
    }

    // The member on an object named "Spawner", its fields set before it wakes (as a scene sets them).
    Component& Spawner(Member m, const Common& c, const std::function<void(Component&)>& more = {}) {
        // The spawner must not wake until EndBatch, or it would start with empty lists and default
        // counts. The switch and `more` do their work in between.
        world.BeginBatch();
        GameObject& o = world.CreateObject("Spawner");
        Component* s = nullptr;
        switch (m) {
        case Member::Enemy: {
            auto& e = o.AddComponent<EnemySpawner>();
            e.enemies = c.templates, e.Paths = c.paths, e.Player = c.player, e.eneCount = c.count;
            // The budget equals one batch, so by default an enemy spawner is done after its first
            // batch. Tests that need a later one raise totalCount through `more`.
            e.totalCount = c.count, e.spawnWait = c.spawnWait, e.startWait = c.startWait;
            e.randomSpawnPositions = c.random;
            s = &e;
            break;
        }
        case Member::Police: {
            auto& e = o.AddComponent<PoliceSpawner>();
            e.Police = c.templates, e.Player = c.player, e.policeCount = c.count, e.spawnWait = c.spawnWait;
            e.startWait = c.startWait, e.waveWait = c.waveWait, e.randomSpawnPositions = c.random;
            s = &e;
            break;
        }
        case Member::Player: {
            auto& e = o.AddComponent<PlayerSpawner>();
            e.dummyPlayers = c.templates, e.PlayerCount = c.count, e.spawnWait = c.spawnWait;
            e.startWait = c.startWait, e.waveWait = c.waveWait, e.randomSpawnPositions = c.random;
            s = &e;
            break;
        }
        case Member::Animal: {
            auto& e = o.AddComponent<AnimalSpawner>();
            // The animal spawners are given no startWait or waveWait; values a test sets for those
            // have no effect here.
            e.animals = c.templates, e.Paths = c.paths, e.Player = c.player, e.animalCount = c.count;
            e.spawnWait = c.spawnWait, e.randomSpawnPositions = c.random;
            s = &e;
            break;
        }
        case Member::Animal2: {
            auto& e = o.AddComponent<AnimalSpawner2>();
            e.animals = c.templates, e.Paths = c.paths, e.Player = c.player, e.animalCount = c.count;
            e.spawnWait = c.spawnWait, e.randomSpawnPositions = c.random;
            s = &e;
            break;
        }
        }
        // Runs last before the spawner wakes, so a test can overrule what the switch has just set,
        // such as an eneCount of 1 with a totalCount of 9.
        if (more) more(*s);
        world.EndBatch();
        return *s;
    }

    void Run(float seconds) {
        // Rounds to whole frames: 0.1 seconds is 6 frames, 3.5 seconds is 210, and kDt itself is
        // one. Plain truncation could lose a frame to float error.
        for (int i = 0, n = int(std::lround(seconds / kDt)); i < n; ++i) world.Frame(kDt);
    }
    // Every copy of a template (named "...(Clone)") with `tag`, in creation order.
    std::vector<GameObject*> Copies(const char* tag) {
        // The search fills the shared buffer, but callers get a copy of it, so they can destroy
        // what they loop over or call Copies again meanwhile.
        world.FindAllWithTag(tag, scratch);
        return scratch;
    }
    // Index of the spawn point a copy stands on (-1 if none).
    int PointOf(Member m, const GameObject& copy) {
        std::vector<GameObject*> points;
        world.FindAllWithTag(SpawnTag(m), points);
        for (size_t i = 0; i < points.size(); ++i)
            if (Distance(points[i]->GetTransform().Position(), copy.GetTransform().Position()) < 1e-4f)
                return int(i);
        return -1;
    }

    std::vector<GameObject*> scratch;
};

// One point index for each copy, in creation order, so a test can compare the order in which
// points were used as well as which ones. A copy that stands on no point shows up as -1.
std::vector<int> PointsUsed(Scene& s, Member m, const char* tag) {
    std::vector<int> used;
    for (GameObject* c : s.Copies(tag)) used.push_back(s.PointOf(m, *c));
    return used;
}

// The points are 50 apart, well over the 20 units that count as near, so a player close to one of
// them is far from the other two.
const std::vector<Vec3> kThreePoints = {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}};

// ---------------------------------------------------------------------------

// `count` copies a second for `member`: of one template (an animal with its path for the animal
// spawners), or of as many allies as PlayerSpawner needs.
Common Plain(Scene& s, Member member, int count) {
    Common c{.count = count, .spawnWait = 1};
    if (member == Member::Player) {
        // One template for each copy, as the player spawner refuses a PlayerCount above its
        // templates. They keep the default "Enemy" tag even though they are allies.
        for (int i = 0; i < count; ++i) c.templates.push_back(&s.Template("Ally" + std::to_string(i)));
    } else if (member == Member::Animal || member == Member::Animal2) {
        c.templates = {&s.Animal("Deer")};
        c.paths = {&s.Path("Loop", {{0, 0, 1}, {1, 0, 0}})};
    } else {
        c.templates = {&s.Template("Zombie")};
    }
    return c;
}

// The tag on the templates Plain() makes. Allies are counted under "Enemy" too, because Plain()
// does not give them a tag of their own.
const char* CopyTag(Member m) { return m == Member::Animal || m == Member::Animal2 ? "animal" : "Enemy"; }

TEST(Spawners, WithoutAPlayerEveryCopyGoesToTheNeighbourOfItsPoint) {
    // Cyclic over three points: 0 gives way to 1, 1 to 2, and the last (2) to the one before it.
    struct Case {
        Member member;
        // The point index of each copy in turn. The current point runs 0, 1, 2, and the neighbour
        // rule turns that into 1, 2, 1.
        std::vector<int> expected;
    } cases[] = {
        {Member::Enemy, {1, 2, 1}},  {Member::Police, {1, 2, 1}}, {Member::Animal, {1, 2, 1}},
        {Member::Animal2, {1, 2, 1}}, {Member::Player, {0, 1, 2}}, // allies never give way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(MemberName(c.member));
        Scene s;
        s.Points(c.member, kThreePoints);
        s.Spawner(c.member, Plain(s, c.member, 3));
        s.Run(3.5f); // the one-at-a-time members make one a second
        EXPECT_EQ(PointsUsed(s, c.member, CopyTag(c.member)), c.expected);
    }
}

// One copy is made and its current point is 0, at the origin, with the player `distance` away
// along z. Near means the copy gives way to point 1; at 20.01 it stays on point 0. So the limit
// itself belongs to the near side.
TEST(Spawners, APointExactly20UnitsFromThePlayerCountsAsNear) {
    struct Case {
        float distance;
        int expected;
    } cases[] = {{20.0f, 1}, {20.01f, 0}, {5.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        Scene s;
        s.Points(Member::Enemy, kThreePoints);
        Common common = Plain(s, Member::Enemy, 1);
        common.player = &s.Player({0, 0, c.distance});
        s.Spawner(Member::Enemy, common);
        s.Run(0.1f);
        EXPECT_EQ(PointsUsed(s, Member::Enemy, "Enemy"), std::vector<int>{c.expected});
    }
}

// With 400 copies a point that can be drawn is all but certain to be hit, so an empty last point
// shows it is outside the draw and not just unlucky.
TEST(Spawners, RandomModeNeverDrawsTheLastPoint) {
    Scene s;
    s.Points(Member::Enemy, {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}, {150, 0, 0}});
    Common common = Plain(s, Member::Enemy, 400);
    common.random = true;
    common.player = &s.Player({0, 0, 1000}); // far from every point: each copy lands on the drawn one
    // The cast holds because Spawner() builds an EnemySpawner for Member::Enemy; it is needed to
    // read currentSpawnPosition.
    auto& spawner = static_cast<EnemySpawner&>(s.Spawner(Member::Enemy, common));
    s.Run(0.1f);
    int perPoint[4] = {};
    for (int p : PointsUsed(s, Member::Enemy, "Enemy")) ++perPoint[p];
    EXPECT_GT(perPoint[0], 0);
    EXPECT_GT(perPoint[1], 0);
    EXPECT_GT(perPoint[2], 0);
    EXPECT_EQ(perPoint[3], 0);
    // The index left by the draws must lie in 0 to 2 as well: with four points, 3 is the last and
    // is not drawn.
    EXPECT_GE(spawner.currentSpawnPosition, 0);
    EXPECT_LE(spawner.currentSpawnPosition, 2);
}

// Five templates but a count of 3, so the spawner starts at index 2 and works down to 0. Ally3 and
// Ally4 must not appear.
TEST(PlayerSpawner, SpawnsFromTheLastOfItsCountDownToTheFirstAtItsPace) {
    Scene s;
    s.Points(Member::Player, kThreePoints);
    Common common{.count = 3, .spawnWait = 1, .startWait = 1, .waveWait = 1};
    for (int i = 0; i < 5; ++i) common.templates.push_back(&s.Template("Ally" + std::to_string(i), "Ally"));
    s.Spawner(Member::Player, common);

    // One copy every spawnWait + waveWait seconds, after startWait.
    const float at[] = {0.9f, 0.2f, 2.0f, 2.0f, 10.0f};
    // The steps add up to 0.9, 1.1, 3.1, 5.1 and 15.1 seconds. Copies are due at 1, 3 and 5, so
    // each check falls just before or just after one, and the long last step shows that nothing
    // follows the third.
    const size_t seen[] = {0, 1, 2, 3, 3};
    for (int i = 0; i < 5; ++i) {
        s.Run(at[i]);
        EXPECT_EQ(s.Copies("Ally").size(), seen[i]) << "step " << i;
    }
    std::vector<std::string> names;
    // Copies come back in creation order, so the names show the countdown itself and not merely
    // which templates were used.
    for (GameObject* copy : s.Copies("Ally")) names.push_back(copy->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Ally2(Clone)", "Ally1(Clone)", "Ally0(Clone)"}));
}

// The first fill follows the spawner's own count, here 1; the refills after it make five, whatever
// that count was.
TEST(AnimalSpawner2, RefillsFiveOneEverySpawnWaitEachTimeTheLastAnimalIsGone) {
    Scene s;
    s.Points(Member::Animal2, kThreePoints);
    s.Spawner(Member::Animal2, Plain(s, Member::Animal2, 1));
    s.Run(3.0f);
    ASSERT_EQ(s.Copies("animal").size(), 1u); // its own count, then nothing while an animal is left

    // Two rounds, to show that the refill is armed again after it has run once.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (GameObject* animal : s.Copies("animal")) s.world.Destroy(animal);
        // Half a second puts the checks midway between spawns: the first copy is seen at 0.5
        // seconds, the second at 1.5, the fifth at 4.5. A frame more or less in the spawner's pace
        // then changes nothing.
        s.Run(0.5f);
        for (size_t n = 1; n <= 5; ++n) {
            EXPECT_EQ(s.Copies("animal").size(), n);
            s.Run(1.0f);
        }
        // Long enough for five more copies at this pace, so a refill that did not stop at five
        // would be caught.
        s.Run(5.0f);
        EXPECT_EQ(s.Copies("animal").size(), 5u);
        for (GameObject* animal : s.Copies("animal"))
            EXPECT_TRUE(animal->GetComponent<SplineFollower>()->pathContainer) << "every animal walks a path";
    }
}

// Stops the clock right after the first copy, while the spawner is waiting to make the next, and
// checks that frames passing at scale 0 do not use up that wait.
TEST(Spawners, EveryPauseHoldsAtTimeScaleZero) {
    for (Member m : {Member::Enemy, Member::Police, Member::Player, Member::Animal, Member::Animal2}) {
        SCOPED_TRACE(MemberName(m));
        Scene s;
        s.Points(m, kThreePoints);
        Common common = Plain(s, m, 3);
        common.startWait = 1;
        common.waveWait = 1;
        // Batches of one from a budget of 9. Otherwise the enemy spawner would make all three
        // copies at once and have no pause to hold.
        Component& spawner = s.Spawner(m, common, [](Component& c) {
            if (auto* e = dynamic_cast<EnemySpawner*>(&c)) e->eneCount = 1, e->totalCount = 9;
        });
        const char* tag = CopyTag(m);
        // Goes one frame at a time to stop on the very frame the first copy appears, and gives up
        // after 300 frames, or 5 seconds, if none does.
        for (int i = 0; i < 300 && s.Copies(tag).empty(); ++i) s.Run(kDt);
        ASSERT_EQ(s.Copies(tag).size(), 1u);
        // The enemy spawner's next batch waits for a re-spawn, then startWait, then spawnWait per refill.
        if (auto* e = dynamic_cast<EnemySpawner*>(&spawner)) e->reSpawnEnemies(true);

        s.world.GetClock().SetTimeScale(0);
        // Ten seconds of frames against pauses of 2 seconds at most, so a wait that ran on
        // unscaled time would have ended several times over.
        s.Run(10.0f);
        EXPECT_EQ(s.Copies(tag).size(), 1u);
        s.world.GetClock().SetTimeScale(1);
        // The longest wait is 2 seconds, either startWait plus spawnWait or spawnWait plus
        // waveWait, so 3 seconds is enough for at least one more copy.
        s.Run(3.0f);
        EXPECT_GT(s.Copies(tag).size(), 1u);
    }
}

TEST(Spawners, SceneSetUpFaultsStopTheRoutineWithOneLineNamingTheSpawner) {
    struct Case {
        const char* what;
        Member member;
        // Changes the set-up from Plain() before the spawner is made. Plain() places no points, so
        // a case has to add them, and the first case does nothing just to go without.
        std::function<void(Scene&, Common&)> setUp;
        const char* field; // the field the line names; nullptr: a sound set-up that spawns
    } cases[] = {
        {"no spawn point", Member::Enemy, [](Scene&, Common&) {}, "spawnObjects"},
        {"one point where the neighbour rule needs two", Member::Police,
         [](Scene& s, Common&) { s.Points(Member::Police, {{0, 0, 0}}); }, "spawnObjects"},
        {"one point is enough for allies", Member::Player,
         [](Scene& s, Common&) { s.Points(Member::Player, {{0, 0, 0}}); }, nullptr},
        {"no templates", Member::Police,
         [](Scene& s, Common& c) { s.Points(Member::Police, kThreePoints), c.templates.clear(); }, "Police"},
        {"a template left empty", Member::Animal,
         [](Scene& s, Common& c) { s.Points(Member::Animal, kThreePoints), c.templates.push_back({}); }, "animals"},
        {"PlayerCount above the templates", Member::Player,
         [](Scene& s, Common& c) { s.Points(Member::Player, kThreePoints), c.templates.pop_back(); }, "PlayerCount"},
        {"animals without Paths", Member::Animal2,
         [](Scene& s, Common& c) { s.Points(Member::Animal2, kThreePoints), c.paths.clear(); }, "Paths"},
        {"a path template without a WaypointPath", Member::Animal,
         [](Scene& s, Common& c) { s.Points(Member::Animal, kThreePoints), c.paths = {&s.world.CreateTemplate("Bare")}; },
         "Paths"},
        {"path-walking enemies without Paths", Member::Enemy,
         [](Scene& s, Common& c) {
             // Adds the walker beside the plain Zombie, so a single template with a
             // NavPathFollower is enough to make Paths required.
             s.Points(Member::Enemy, kThreePoints);
             GameObject& walker = s.Template("Walker");
             walker.AddComponent<NavMeshAgent>();
             walker.AddComponent<NavPathFollower>();
             c.templates.push_back(&walker);
         },
         "Paths"},
        {"enemies that walk no path need no Paths", Member::Enemy,
         [](Scene& s, Common&) { s.Points(Member::Enemy, kThreePoints); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        Common common = Plain(s, c.member, 2);
        c.setUp(s, common);
        // Leaves budget for the re-spawn below; with totalCount at the batch size of 2 the sound
        // enemy case would have spent it already.
        Component& spawner = s.Spawner(c.member, common, [](Component& sp) {
            if (auto* e = dynamic_cast<EnemySpawner*>(&sp)) e->totalCount = 10;
        });
        s.Run(3.0f);
        // A re-spawn runs the routine again: still one line.
        if (auto* e = dynamic_cast<EnemySpawner*>(&spawner)) e->reSpawnEnemies(true);
        if (auto* p = dynamic_cast<PoliceSpawner*>(&spawner)) p->reSpawnEnemies(2);
        if (auto* a = dynamic_cast<AnimalSpawner*>(&spawner)) a->reSpawnEnemies(2);
        s.Run(3.0f);

        // Counts both tags, so the sum holds for any member: animals have their own tag, and the
        // others, allies included, come out as "Enemy".
        const size_t copies = s.Copies("Enemy").size() + s.Copies("animal").size();
        // Ends just after the opening quote. Alone it counts lines about any field; with the
        // field's name added it counts lines about that one. Both must be 1, so the expected fault
        // is reported and no other comes with it.
        const std::string line = std::string(MemberName(c.member)) + " on 'Spawner': field '";
        if (!c.field) {
            EXPECT_GT(copies, 0u);
            EXPECT_EQ(s.log.Count(line), 0u);
            continue;
        }
        EXPECT_EQ(copies, 0u);
        EXPECT_EQ(s.log.Count(line), 1u);
        EXPECT_EQ(s.log.Count(line + c.field + "'"), 1u);
    }
}

// Where a copy stood when it woke up.
struct WakeProbe : Component {
    bool wokeUnderGroup = false;
    // A parent at this moment would mean the copy was placed under its group before it woke.
    void Awake() override { wokeUnderGroup = GetTransform().Parent() != nullptr; }
};

TEST(Spawners, PathsAreLaidOutFromTheCurrentPointAndEverythingGoesUnderTheGroup) {
    struct Case {
        Member member;
        const char* group;
        bool walker; // the template carries the member's follower
        // False for the stander although Paths is filled in for it as well: what decides is the
        // follower on the template.
        bool pathGiven;
    } cases[] = {
        {Member::Enemy, "Enemies", true, true},
        {Member::Enemy, "Enemies", false, false}, // an enemy without a NavPathFollower walks no path
        {Member::Animal, "Animals", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(MemberName(c.member)) + (c.walker ? " walker" : " stander"));
        Scene s;
        s.Points(c.member, {{10, 0, 0}, {40, 0, 0}});
        std::vector<GameObject*> points;
        s.world.FindAllWithTag(SpawnTag(c.member), points);
        // Turns the current point by 90 degrees, so the rotation check below cannot pass with a
        // path that was left unturned.
        points[0]->GetTransform().SetEulerAngles({0, 90, 0});

        const bool animal = c.member == Member::Animal;
        GameObject& t = s.Template("Walker", animal ? "animal" : "Enemy");
        // onStart is off, here and for the enemy walker below, so that the copy is still on its
        // point when PointOf() compares positions.
        if (c.walker && animal) t.AddComponent<SplineFollower>().onStart = false;
        if (c.walker && !animal) t.AddComponent<NavMeshAgent>(), t.AddComponent<NavPathFollower>().onStart = false;
        t.AddComponent<WakeProbe>();
        Common common{.count = 1, .spawnWait = 1};
        common.templates = {&t};
        common.paths = {&s.Path("Patrol", {{0, 0, 1}, {0, 0, 2}})};
        s.Spawner(c.member, common);
        s.Run(0.1f);

        GameObject* group = s.world.Find(c.group);
        ASSERT_TRUE(group);
        EXPECT_EQ(group->GetTransform().Position(), Vec3());
        GameObject* copy = s.world.Find(std::string(c.group) + "/Walker(Clone)");
        ASSERT_TRUE(copy);
        EXPECT_EQ(s.PointOf(c.member, *copy), 1); // no player: the neighbour
        GameObject* path = s.world.Find(std::string(c.group) + "/Patrol(Clone)");
        ASSERT_EQ(path != nullptr, c.pathGiven);
        // The copy wakes on its own, then its path goes under the group, then the copy.
        EXPECT_FALSE(copy->GetComponent<WakeProbe>()->wokeUnderGroup);
        // A walker's group holds the path and the copy; a stander's holds the copy alone, which
        // then sits at index 0.
        ASSERT_EQ(group->GetTransform().ChildCount(), path ? 2u : 1u);
        EXPECT_EQ(&group->GetTransform().GetChild(path ? 1 : 0)->Owner(), copy);
        if (!path) continue;
        EXPECT_EQ(&group->GetTransform().GetChild(0)->Owner(), path);
        // The path lies at point 0, the current one, although the copy itself gave way to point 1.
        // The two are placed by different rules.
        EXPECT_EQ(path->GetTransform().Position(), points[0]->GetTransform().Position());
        EXPECT_LT(Angle(path->GetTransform().Rotation(), points[0]->GetTransform().Rotation()), 0.01f);
        // The followers are different types, so one branch is cast to their shared base to give
        // the expression a single type.
        PathFollower* follower = animal ? static_cast<PathFollower*>(copy->GetComponent<SplineFollower>())
                                        : copy->GetComponent<NavPathFollower>();
        // The follower must walk the path that was laid out in the world; a reference to the
        // Patrol template would not match.
        EXPECT_EQ(follower->pathContainer.Get(), path->GetComponent<WaypointPath>());
    }
}

TEST(Spawners, OnceEverythingIsSpawnedFramesAllocateNothing) {
    // Idle spawners, a refilling spawner watching for animals, enemies patrolling over the
    // mesh and animals walking their curves.
    Scene s;
    // Declared after the scene and so destroyed before it, which is why the test empties the world
    // by hand at the end.
    NavSystem nav;
    nav.Install(s.world);
    // The batch lets the size be set before the geometry wakes. The 200 by 200 ground reaches well
    // past the spawn points and the patrols around them.
    s.world.BeginBatch();
    s.world.CreateObject("Ground").AddComponent<NavMeshGeometry>().size = {200, 0, 200};
    s.world.EndBatch();
    s.Points(Member::Enemy, {{-20, 0, 0}, {20, 0, 0}});
    s.Points(Member::Animal2, {{-20, 0, 20}, {20, 0, 20}});
    GameObject& walker = s.Template("Walker");
    walker.AddComponent<NavMeshAgent>().speed = 6;
    // Back and forth without an end, so the enemies are still walking in the frames that are
    // measured.
    walker.AddComponent<NavPathFollower>().loopType = "pingPong";
    Common enemies{.count = 20};
    enemies.templates = {&walker};
    enemies.paths = {&s.Path("Patrol", {{0, 0, 0}, {0, 0, 8}, {6, 0, 8}})};
    s.Spawner(Member::Enemy, enemies);
    Common animals = Plain(s, Member::Animal2, 5);
    animals.spawnWait = 0.1f;
    // Undoes what Animal() set, on the template and before the spawner makes copies, so that the
    // animals walk during the measured frames.
    animals.templates[0]->GetComponent<SplineFollower>()->onStart = true;
    s.Spawner(Member::Animal2, animals);
    // Time for all copies to appear, the five animals being 0.1 seconds apart, and for what is
    // allocated once at the start to be done before counting begins.
    s.Run(3);
    ASSERT_EQ(s.Copies("Enemy").size(), 20u);
    ASSERT_EQ(s.Copies("animal").size(), 5u);

    // Nothing but the 600 frames lies between the two readings; the checks that allocate, such as
    // Copies(), stay outside.
    const long before = testing_support::AllocationCount();
    s.Run(10);
    EXPECT_EQ(testing_support::AllocationCount() - before, 0);
    // The part that the spawners' set-up lines have in common, so a fault on any of them counts. A
    // spawner that had stopped would allocate nothing either and prove nothing.
    EXPECT_EQ(s.log.Count(" on '"), 0u) << "no set-up fault on the way";
    s.world.Clear(); // before the navigation system goes
}

} // namespace
