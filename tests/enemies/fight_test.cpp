// Attackers in a running world: whom they pick, when they move, whom they hurt,
// how they die and what their deaths count; the guns, bows and projectiles beside
// them; animals, suicide attackers and snowmen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "enemies/AnimalController.h"
#include "enemies/Arrow.h"
#include "enemies/Bullet.h"
#include "enemies/EnemybulletShooter.h"
#include "enemies/ExtraItemPanel.h"
#include "enemies/FireController.h"
#include "enemies/LevelGameManager.h"
#include "enemies/Shooter.h"
#include "enemies/Suicide.h"
#include "enemies/bulletCollision.h"
#include "enemies/snowman.h"
#include "enemies/CollisionDetection.h"
#include "enemies/destroy.h"
#include "enemies/destroyAnimal.h"
#include "enemies/hitdetection.h"
#include "platform/physics/collision.h"
#include "platform/render/camera.h"
#include "level/TimeController.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/reflect/type_registry.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "player/Firearm.h"
#include "player/PlayerHealthSystem.h"
#include "level/GameDialogs.h"
#include "platform/physics/sphere_collider.h"
#include "platform/store/store.h"
#include "state/PlayerPref.h"
#include "state/StoredKeys.h"
#include "quests/ScoreMeter.h"
#include "support/allocation_counter.h"
#include "support/log_capture.h"

using namespace platform;
using namespace game;

namespace {

// One frame at sixty a second. Run divides seconds by it to get whole frames, so Run(0.5f) makes
// 30 of them, and the tolerances below are a few of these steps wide.
constexpr float kDt = 1.0f / 60.0f;

// Members initialize from top to bottom and depend on each other: engine takes world by reference,
// manager is created in world, and meter and health live on manager. Reordering them would use an
// object before it exists. The references meter and health hold as long as GameManager is not
// destroyed.
struct Fight {
    testing_support::LogCapture log;
    World world;
    Engine engine{world, {.assetsRoot = VELMORA_TEST_ASSETS}};
    GameObject& manager = world.CreateObject("GameManager");
    ScoreMeter& meter = manager.AddComponent<ScoreMeter>();
    PlayerHealthSystem& health = manager.AddComponent<PlayerHealthSystem>();

    Fight() {
        // Counters such as TimeController::enemyCounter are game-wide and outlive a world. Table
        // tests build a new Fight for each row, so without this reset one row's deaths would add
        // to the next row's count.
        ResetStatics();
        health.SetEnabled(false); // its own rules are tested on their own; here it only holds Life
    }

    // The tag is what makes this object the besieged one, as Attacker sets attackCastleTag to the
    // same word. It carries no collider, so tests in which a ray or bullet must meet the player
    // use Volume instead.
    GameObject& Player(Vec3 at, const char* name = "Pakistan") {
        GameObject& p = world.CreateObject(name);
        p.SetTag("Player");
        p.GetTransform().SetPosition(at);
        return p;
    }
    // A character with a Shooter set the way a scene sets it, awake from the next frame.
    Shooter& Attacker(const std::string& name, Vec3 at, float lives, const char* tag = "Enemy") {
        // The batch spans creation and setup, so tag, position and fields are in place before the
        // Shooter wakes. Tests that want other values, such as a different attackTag, set them on
        // the returned reference before they run the first frame.
        world.BeginBatch();
        GameObject& o = world.CreateObject(name);
        o.SetTag(tag);
        o.GetTransform().SetPosition(at);
        NavMeshAgent& agent = o.AddComponent<NavMeshAgent>();
        // The tests place things around this reach: a foe at 1.5 or a player at 1 is close enough
        // to be hurt, while a player at 10 has to be chased.
        agent.stoppingDistance = 2;
        Shooter& s = o.AddComponent<Shooter>();
        s.attackTag = "Ally";
        s.attackCastleTag = "Player";
        s.minAttackDistance = 30;
        s.castleStoppingDistance = 100;
        s.damage = 10;
        s.lives = lives;
        world.EndBatch();
        return s;
    }
    void Run(float seconds) {
        // Rounded rather than cut off: a quotient such as 0.2 / kDt can come out just under 12 in
        // float, and truncation would then lose a frame.
        for (int i = 0, n = int(std::lround(seconds / kDt)); i < n; ++i) world.Frame(kDt);
    }
};

// ---------------------------------------------------------------------------
// Target search

TEST(ShooterSearch, ATargetWithinTheKeepRadiusHoldsItsPlaceAgainstANearerFoe) {
    // The distances bracket the keep radius, which includes its limit: a target at 40 or at
    // exactly 52 is kept, and one at 53 gives way to a nearer foe.
    struct Case {
        float first;      // where the first foe stands (x)
        bool replaced;    // whether a foe that then comes within 5 units takes over
    } cases[] = {{40, false}, {52, false}, {53, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        Fight f;
        Shooter& s = f.Attacker("Z", {0, 0, 0}, 10);
        s.attackTag = "Foe";
        GameObject& far = f.world.CreateObject("Far");
        far.SetTag("Foe");
        far.GetTransform().SetPosition({c.first, 0, 0});
        f.world.Frame(kDt);
        ASSERT_EQ(s.currentTarget.Get(), &far);

        GameObject& near = f.world.CreateObject("Near");
        near.SetTag("Foe");
        // A new foe would otherwise stand at the origin, on top of the attacker. At 60 it is
        // farther than the first foe in each row, so this frame makes it known without changing
        // the choice; the move to 4.9 afterwards is what tests the radius.
        near.GetTransform().SetPosition({0, 0, 60});
        f.world.Frame(kDt);
        near.GetTransform().SetPosition({0, 0, 4.9f});
        f.world.Frame(kDt);
        EXPECT_EQ(s.currentTarget.Get(), c.replaced ? &near : &far);
        // Both foes are listed whichever one is chosen, so Targets holds the candidates and not
        // just the winner.
        EXPECT_EQ(s.Targets.size(), 2u);

        // A destroyed target counts as none: the next search takes whoever is nearest.
        f.world.Destroy(s.currentTarget.Get());
        // Destruction is deferred to the frame, so a second frame gives the search a run in which
        // the old target is certainly gone.
        f.world.Frame(kDt);
        f.world.Frame(kDt);
        EXPECT_EQ(s.currentTarget.Get(), c.replaced ? &far : &near);
    }
}

// The search settles on the nearest foe first and rejects a police copy afterwards, without
// falling back to the next one. With police at 10 and the enemy at 20 the result is no target at
// all; with the enemy at 5 the police copy is not the nearest and does not matter.
TEST(ShooterSearch, APoliceCopyIsNeverChosenYetHidesFoesFartherBehindIt) {
    Fight f;
    Shooter& s = f.Attacker("Z", {0, 0, 0}, 10);
    s.attackTag = "Foe";
    GameObject& police = f.world.CreateObject("Police1(Clone)");
    police.SetTag("Foe");
    police.GetTransform().SetPosition({10, 0, 0});
    GameObject& enemy = f.world.CreateObject("Zombie(Clone)");
    enemy.SetTag("Foe");
    enemy.GetTransform().SetPosition({20, 0, 0});
    f.world.Frame(kDt);
    EXPECT_EQ(s.currentTarget.Get(), nullptr);
    // Nearer than the police copy, the enemy is taken.
    enemy.GetTransform().SetPosition({5, 0, 0});
    f.world.Frame(kDt);
    EXPECT_EQ(s.currentTarget.Get(), &enemy);
}

// World::Tagged hands out objects and positions side by side, ready for a search to scan. This
// test holds that view against a fresh FindAllWithTag and the live transforms after each kind of
// change that could leave it stale.
TEST(ShooterSearch, TheTagMirrorFollowsMovesActivationAndDestruction) {
    World world;
    std::vector<GameObject*> made;
    for (int i = 0; i < 4; ++i) {
        GameObject& o = world.CreateObject("E" + std::to_string(i));
        o.SetTag("Enemy");
        o.GetTransform().SetPosition({float(i), 0, 0});
        made.push_back(&o);
    }
    GameObject& group = world.CreateObject("Group");
    made[1]->GetTransform().SetParent(&group.GetTransform(), true);
    // Entries are compared index by index, so the order has to agree as well as the content.
    // ASSERT_EQ leaves just this lambda when the sizes differ; the later steps still run, and the
    // trace names the one that failed.
    auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        std::vector<GameObject*> expected;
        world.FindAllWithTag("Enemy", expected);
        World::TaggedView v = world.Tagged("Enemy");
        ASSERT_EQ(v.size(), expected.size());
        for (size_t i = 0; i < v.size(); ++i) {
            EXPECT_EQ(v.objects[i], expected[i]);
            EXPECT_EQ(v.positions[i], expected[i]->GetTransform().Position());
        }
    };
    check("made");
    made[2]->GetTransform().SetPosition({7, 0, 7});
    group.GetTransform().SetPosition({0, 5, 0}); // a parent's move moves the child
    check("moved");
    made[0]->SetActive(false);
    check("deactivated");
    made[0]->SetActive(true);
    world.Destroy(made[3]);
    // No frame has run since Destroy, so E3 is still pending. The check does not say whether such
    // an object is listed, but that both lookups treat it alike.
    check("destroy pending");
    // This frame completes the removal of E3. The object created next can then take over its slot,
    // where leftover data from the old owner would show as a wrong object or position.
    world.Frame(kDt);
    made[2]->SetTag("Other");
    GameObject& fresh = world.CreateObject("E9"); // may take a freed slot
    fresh.SetTag("Enemy");
    check("re-tagged and a new one");
    // Moved after the first check on purpose: a new entry that copied its position but was not
    // tied to its transform would pass until now.
    fresh.GetTransform().SetPosition({1, 2, 3});
    check("the new one moved");
}

// ---------------------------------------------------------------------------
// Lives, death and what a death counts

TEST(ShooterDeath, LivesBelowOneKillInTheNextFrameAndCountByKind) {
    // The last three numbers are the counters expected after one death. A police death has its own
    // counter yet still scores, and a helper's death adds to none of them.
    struct Case {
        const char* name;
        bool police, ally;
        int enemies, polices, score;
    } cases[] = {
        {"plain", false, false, 1, 0, 1},
        {"police", true, false, 0, 1, 1},
        {"ally", false, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fight f;
        GameObject& player = f.Player({500, 0, 0});
        (void)player;
        GameObject& effect = f.world.CreateTemplate("Blood");
        Shooter& s = f.Attacker("Z", {0, 0, 0}, 5);
        s.amIPolice = c.police;
        s.amIPlayerHelper = c.ally;
        s.dieEffect = &effect;
        s.isMayPlayerisTank = true;
        f.world.Frame(kDt);
        // The limit is one life, not zero: 5 - 4.5 leaves 0.5, which is positive but still below
        // one, so the next frame kills.
        s.ApplyDamage(4.5f); // 0.5 left
        EXPECT_EQ(s.targetName, "Pakistan");
        GameObject* body = &s.Object();
        // The frame removes the object together with its Shooter, so s must not be used after this
        // line.
        f.world.Frame(kDt);
        EXPECT_FALSE(ObjectRef(body).Get());
        EXPECT_EQ(TimeController::enemyCounter, c.enemies);
        EXPECT_EQ(TimeController::policeCounter, c.polices);
        EXPECT_EQ(ScoreMeter::Pakistan, c.score);
        // The effect is looked for under the GameManager object, because a clone attached to the
        // dying attacker would vanish with it. It appears 2 units above the spot at the origin
        // where the attacker stood.
        Transform* left = f.manager.GetTransform().Find("Blood(Clone)");
        ASSERT_TRUE(left);
        EXPECT_EQ(left->Position(), (Vec3{0, 2, 0}));
    }
}

// One is the edge between two rules: it is not below one, so the attacker lives, but it no longer
// walks. The foe therefore stands at 1.5, already within the stopping distance of 2, where it can
// be hurt without a step being taken.
TEST(ShooterDeath, ExactlyOneLifeStandsStillButStillFights) {
    Fight f;
    Shooter& s = f.Attacker("Z", {0, 0, 0}, 1);
    Shooter& foe = f.Attacker("Friend", {1.5f, 0, 0}, 20, "Ally");
    // Without a tag to hunt, the foe has nobody to fight, so the attacker keeps its single life
    // for the whole second.
    foe.attackTag = "Nobody";
    f.world.Frame(kDt);
    f.Run(1);
    EXPECT_TRUE(s.Object().GetComponent<NavMeshAgent>()->Destination() == s.GetTransform().Position());
    // Damage is spread over the frames at 10 / 60, about 0.17 each. The tolerance of 0.3 thus
    // allows for one frame more or less, but not for two.
    EXPECT_NEAR(foe.lives, 20 - 10 * 1.0f, 0.3f); // damage 10 a second
    EXPECT_TRUE(ObjectRef(&s.Object()).Get());
}

TEST(ShooterDeath, TheHealthBarShowsOnceHurtAndFollowsLives) {
    Fight f;
    Shooter& s = f.Attacker("Z", {0, 0, 0}, 10);
    // Both objects are added before the first frame, and nothing here assigns healthbar: the
    // Shooter has to find the fill among its children by itself. The parent is what gets hidden
    // and shown, the child is what carries the slider.
    GameObject& bar = f.world.CreateObject("Health", &s.GetTransform());
    GameObject& fill = f.world.CreateObject("Healthbar", &bar.GetTransform());
    Slider& slider = fill.AddComponent<Slider>();
    MeshRenderer& body = s.Object().AddComponent<MeshRenderer>();
    f.world.Frame(kDt);
    EXPECT_FALSE(bar.ActiveSelf());
    EXPECT_EQ(s.healthbar.Get(), &fill);
    f.Run(0.5f);
    EXPECT_FALSE(bar.ActiveSelf());
    s.ApplyDamage(3);
    // Checked before any frame runs, so the tint comes from ApplyDamage itself, while the bar
    // waits for the next frame.
    EXPECT_TRUE(body.HasTint()); // the hit flashes on the body...
    f.world.Frame(kDt);
    EXPECT_TRUE(bar.ActiveSelf());
    // The slider takes the lives as they are, 10 - 3 = 7, not a share of the starting lives.
    EXPECT_FLOAT_EQ(slider.GetValue(), 7);
    f.Run(0.2f);
    EXPECT_FALSE(body.HasTint()); // ...for a moment
}

// ---------------------------------------------------------------------------
// Allies and besiegers

TEST(ShooterAlly, RunsWhenFarWalksWhenNearIdlesAtThePlayer) {
    // The edge of the walking range is 100, which still counts as far: 100 gives the running speed
    // 25 and 99 the walking speed 10. At 1.5 the ally has arrived and its speed is left alone.
    struct Case {
        float distance;
        float speed; // 0: stays at what it was
    } cases[] = {{150, 25}, {100, 25}, {99, 10}, {1.5f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        Fight f;
        f.Player({c.distance, 0, 0});
        Shooter& s = f.Attacker("Buddy", {0, 0, 0}, 10, "Ally");
        s.amIPlayerHelper = true;
        s.attackTag = "Enemy";
        NavMeshAgent& agent = *s.Object().GetComponent<NavMeshAgent>();
        // A starting speed that is neither 25 nor 10, so that an untouched speed can be told from
        // one that was set.
        agent.speed = 3;
        f.world.Frame(kDt);
        f.world.Frame(kDt);
        EXPECT_FLOAT_EQ(agent.speed, c.speed == 0 ? 3 : c.speed);
        // A helper standing next to the player must not raise the flag that a besieger raises from
        // the same place.
        EXPECT_FALSE(Shooter::isPlayerHitted);
    }
}

TEST(ShooterSiege, ABesiegerAtThePlayerDrainsLifeUnlessATankLooksAtAWall) {
    Fight f;
    f.Player({1, 0, 0});
    f.Attacker("Z", {0, 0, 0}, 10);
    f.world.Frame(kDt);
    f.Run(1);
    // The drain is a two-hundredth of the damage per second, 10 / 200 = 0.05, so one second leaves
    // about 0.95. A single frame takes about 0.0008, and the tolerance covers two of them.
    EXPECT_NEAR(f.health.Life, 1 - 0.05f, 0.002f); // damage 10: 0.05 a second
    EXPECT_TRUE(Shooter::isPlayerHitted);
    EXPECT_TRUE(PlayerHealthSystem::mycounter);

    const float before = f.health.Life;
    // Set by hand, and it stays set because this world has no FireController to write it again.
    // The besieger has not moved, so the flag alone stops the drain.
    FireController::behiendTheHouse = true;
    f.Run(1);
    EXPECT_FLOAT_EQ(f.health.Life, before);
}

TEST(ShooterSiege, ABesiegerOutOfReachChasesAndClearsTheHitFlag) {
    Fight f;
    GameObject& player = f.Player({10, 0, 0});
    Shooter& s = f.Attacker("Z", {0, 0, 0}, 10);
    f.world.Frame(kDt);
    // Raised after the attacker's first frame, so the next one has to clear it. With the player at
    // 10 and a stopping distance of 2, the attacker is still on its way.
    Shooter::isPlayerHitted = true;
    f.world.Frame(kDt);
    EXPECT_FALSE(Shooter::isPlayerHitted);
    EXPECT_EQ(s.castleAttackPosition.Get(), &player);
    EXPECT_FLOAT_EQ(f.health.Life, 1);
    // Without any besieged object the attacker just stands.
    f.world.Destroy(&player);
    // castleAttackPosition pointed at the player until now. These twelve frames show that a
    // destroyed target reads as none and that nobody's life is drained for it.
    f.Run(0.2f);
    EXPECT_FLOAT_EQ(f.health.Life, 1);
}

// ---------------------------------------------------------------------------
// Guns, bows and projectiles

// A trigger box on its own object.
GameObject& Volume(World& w, const char* name, const char* tag, Vec3 at, Vec3 size = {1, 2, 1}) {
    GameObject& o = w.CreateObject(name);
    o.SetTag(tag);
    o.GetTransform().SetPosition(at);
    BoxCollider& box = o.AddComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = true;
    return o;
}

TEST(Projectiles, AStraightBulletStepsTenUnitsAFrameAndCannotPassThePlayerUnseen) {
    Fight f;
    GameObject& shooter = f.world.CreateObject("Gunman");
    // A thin player volume 15 units ahead: the 10-unit steps land at 10 and 20, never inside it.
    Volume(f.world, "Pakistan", "Player", {0, 0, 15}, {1, 2, 0.5f});
    GameObject& b = f.world.CreateObject("Shot");
    bulletCollision& bc = b.AddComponent<bulletCollision>();
    bc.arrowOwner = &shooter;
    f.world.Frame(1.0f / 30);
    // The first frame lasts 1/30 s and the next 1/120 s, yet both have to advance the bullet by
    // 10. A step scaled by frame time would differ fourfold between them.
    EXPECT_NEAR(b.GetTransform().Position().z, 10, 1e-4f); // per frame, whatever the frame lasted
    f.world.Frame(1.0f / 120);
    // The volume reaches from z 14.75 to 15.25, between the stops at 10 and 20, so only a check
    // along the way finds it. The bullet may be marked for removal or already gone when the frame
    // ends, and either will do.
    EXPECT_TRUE(b.DestroyPending() || !ObjectRef(&b).Get());
    // The value is looked up by name because the camera code may not be part of this test program.
    // Where it is absent there is nothing to check, and the test still builds.
    if (StaticInfo* shake = FindStatic("CameraShake.Shakeduration")) { // with the camera rigs linked in
        EXPECT_FLOAT_EQ(std::get<float>(GetStaticValue(*shake)), 0.1f);
    }
}

TEST(Projectiles, ArrowsStickInOthersNotInTheirShooterAndBreakOnTheBattleGround) {
    Fight f;
    // The three volumes stand 50 units or more from the origin, where the arrows are created, so
    // the handler calls below are the hits that count and no stray contact adds another.
    GameObject& owner = Volume(f.world, "Archer", "Enemy", {50, 0, 0});
    GameObject& other = Volume(f.world, "Knight1", "Knight", {60, 0, 0});
    GameObject& ground = Volume(f.world, "Ground", "Battle ground", {70, 0, 0});
    auto shoot = [&]() -> Arrow& {
        GameObject& a = f.world.CreateObject("Arrow");
        // Without gravity an arrow stays where it was made, so the third one can wait out its five
        // seconds without falling into anything.
        a.AddComponent<Rigidbody>().useGravity = false;
        Arrow& arrow = a.AddComponent<Arrow>();
        arrow.arrowOwner = &owner;
        return arrow;
    };
    Arrow& a1 = shoot();
    // Touching its own shooter must not use the arrow up: the same arrow still sticks in the next
    // object it meets.
    a1.OnTriggerEnter(*owner.GetComponent<BoxCollider>());
    EXPECT_EQ(a1.GetTransform().Parent(), nullptr);
    a1.OnTriggerEnter(*other.GetComponent<BoxCollider>());
    EXPECT_EQ(a1.GetTransform().Parent(), &other.GetTransform());
    // A kinematic body is no longer moved by physics, so the arrow follows the object it was
    // attached to.
    EXPECT_TRUE(a1.Object().GetComponent<Rigidbody>()->isKinematic);
    Arrow& a2 = shoot();
    a2.OnTriggerEnter(*ground.GetComponent<BoxCollider>());
    EXPECT_TRUE(a2.Object().DestroyPending());
    // Unhit arrows go after 5 s.
    Arrow& a3 = shoot();
    // The arrow's own reference dies with the object. An ObjectRef can be asked afterwards and
    // gives null.
    ObjectRef third(&a3.Object());
    f.Run(4.9f);
    EXPECT_TRUE(third.Get());
    f.Run(0.2f);
    EXPECT_FALSE(third.Get());
}

TEST(Projectiles, ABulletGoesAfterTwoRealSecondsEvenWhilePaused) {
    Fight f;
    GameObject& b = f.world.CreateObject("Slow");
    b.AddComponent<Bullet>();
    ObjectRef ref(&b);
    f.world.Frame(kDt);
    // Game time stops here while Run keeps passing real frame time, so a lifetime counted in game
    // time would never end. The waits of 1.9 and 0.2 s fall on either side of the two seconds.
    f.world.GetClock().SetTimeScale(0);
    f.Run(1.9f);
    EXPECT_TRUE(ref.Get());
    f.Run(0.2f);
    EXPECT_FALSE(ref.Get());
}

TEST(Projectiles, TheKeyboardGunFiresOnKeyDownAtMostTwiceASecond) {
    Fight f;
    GameObject& tpl = f.world.CreateTemplate("Round");
    tpl.AddComponent<Rigidbody>().useGravity = false;
    GameObject& gun = f.world.CreateObject("Gun");
    EnemybulletShooter& g = gun.AddComponent<EnemybulletShooter>();
    g.spawner = &gun;
    g.bullet = &tpl;
    auto rounds = [&] {
        int n = 0;
        // The template is called Round, without the suffix, so it is not counted, and neither are
        // rounds already on their way out.
        f.world.ForEachObject([&](GameObject& o) { n += o.Name() == "Round(Clone)" && !o.DestroyPending(); });
        return n;
    };
    // Longer than the half second between shots, so the first press cannot be refused for coming
    // too early, and a gun that fired by itself would have shown it by now.
    f.Run(0.6f);
    EXPECT_EQ(rounds(), 0); // no key, no shot
    auto press = [&] {
        // BeginFrame ends the previous frame's key events, so a press counts as key-down for one
        // frame. The release gets a frame of its own, as a key still held would not give a new
        // key-down next time.
        f.world.Input().BeginFrame();
        f.world.Input().PressKey(Key::Return);
        f.world.Frame(kDt);
        f.world.Input().BeginFrame();
        f.world.Input().ReleaseKey(Key::Return);
        f.world.Frame(kDt);
    };
    press();
    EXPECT_EQ(rounds(), 1);
    f.Run(0.2f);
    press();
    EXPECT_EQ(rounds(), 1); // 0.2 s after the last
    f.Run(0.4f);
    // About 0.65 s after the first shot but only some 0.43 s after the refused press. That this
    // one fires shows that a refused press does not start the wait again.
    press();
    EXPECT_EQ(rounds(), 2);
}

TEST(Guns, ATankWhoseRayMeetsAGunShopNeverFires) {
    Fight f;
    Shooter& tank = f.Attacker("Tank", {0, 0, 0}, 10);
    (void)tank;
    GameObject& shop = Volume(f.world, "Shop", "gunShop", {0, 0, 5}, {4, 4, 1});
    (void)shop;
    // The muzzle sits at the tank's origin and looks along z, so the shop, 4 units wide and with
    // its near face at 4.5, fills the line of fire.
    GameObject& muzzle = f.world.CreateObject("Muzzle", &tank.GetTransform());
    FireController& gun = tank.Object().AddComponent<FireController>();
    gun.amITank = true;
    gun.arrowSpawner = &muzzle;
    f.Run(0.5f);
    EXPECT_FALSE(gun.shooting);
    // This is the same flag that stops a besieger from draining life, so a tank held up by a shop
    // also shields the player.
    EXPECT_TRUE(FireController::behiendTheHouse);
}

TEST(Firearm, AShotActsByTheLayerOfWhatItHits) {
    // The outcomes a shot can have, one for each row. Body and head share layer 15, so the layer
    // alone does not tell them apart; the row for the head adds a separate object with a sphere
    // collider.
    enum class Then { Hurt, HeadShot, Win, Lose, Bomb, Nothing };
    struct Case {
        const char* what;
        int layer;
        bool head;
        Then then;
    } cases[] = {
        {"body", 15, false, Then::Hurt}, {"head", 15, true, Then::HeadShot}, {"success", 16, false, Then::Win},
        {"failure", 17, false, Then::Lose}, {"bomber", 23, false, Then::Bomb}, {"wall", 0, false, Then::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fight f;
        GameObject& gp = f.world.CreateObject("GP_Manager");
        gp.AddComponent<LevelGameManager>();
        GameObject& relay = f.world.CreateObject("Relay");
        relay.SetTag("MainCamera2");
        GameObject& won = f.world.CreateObject("Won");
        GameObject& lost = f.world.CreateObject("Lost");
        GameObject& statement = f.world.CreateObject("Statement", &lost.GetTransform());
        statement.AddComponent<Text>();
        won.SetActive(false);
        lost.SetActive(false);
        GameDialogs& dialogs = relay.AddComponent<GameDialogs>();
        // Disabled, so its own frame code stays out of the test. The references in it are still
        // used to open the dialogs.
        dialogs.SetEnabled(false);
        dialogs.success = &won;
        dialogs.failed = &lost;

        Shooter& s = f.Attacker("Z", {0, 0, 10}, 10);
        GameObject* hit = &s.Object();
        s.Object().SetLayer(c.layer);
        s.Object().AddComponent<BoxCollider>().size = {1, 1, 1};
        if (c.head) {
            GameObject& head = f.world.CreateObject("Head", &s.GetTransform());
            head.SetLayer(15);
            // The gun fires from the origin and the body's box begins at z 9.5. One unit nearer,
            // with a radius of 0.3, the head begins at 8.7, so the ray meets it first.
            head.GetTransform().SetLocalPosition({0, 0, -1});
            head.AddComponent<SphereCollider>().radius = 0.3f;
            hit = &head;
        }
        // Other rows leave this null, and the last check accepts null, so the bomber's state is
        // tested in its own row.
        Suicide* bomber = c.then == Then::Bomb ? &s.Object().AddComponent<Suicide>() : nullptr;
        (void)hit;
        GameObject& gun = f.world.CreateObject("Gun");
        Firearm& fa = gun.AddComponent<Firearm>();
        // The first frame lets the components start. No weapon was chosen, and the Firearm settles
        // on M1911.
        f.world.Frame(kDt);
        EXPECT_EQ(PlayerPref::CurrentWeaponName, "M1911");
        fa.Fire();
        f.world.Frame(kDt);
        // A hit takes 2 of the 10 lives, and a head shot takes no more than a body shot; it
        // differs by being counted in the store.
        EXPECT_FLOAT_EQ(s.lives, c.then == Then::Hurt || c.then == Then::HeadShot ? 8 : 10);
        EXPECT_EQ(ReadInt(f.engine.GetStore(), "Total HeadShot"), c.then == Then::HeadShot ? 1 : 0);
        EXPECT_EQ(won.ActiveSelf(), c.then == Then::Win);
        EXPECT_EQ(lost.ActiveSelf(), c.then == Then::Lose);
        EXPECT_TRUE(!bomber || bomber->isDead);
    }
}

TEST(LevelGameManager, StoresTheMissionsEnemiesAtTheStartAndThePlayedTimeOnceWhenTheLevelEnds) {
    Fight f;
    // The mission number becomes part of the key under which the enemy count is stored, hence
    // "Total Enemy In Mission 4" below.
    PlayerPref::MissionNo = 4;
    PlayerPref::TotalEnemy = 12;
    Store& store = f.engine.GetStore();
    Write(store, keys::TotalTimePlayed, 10.0f);
    GameObject& gp = f.world.CreateObject("GP_Manager");
    gp.AddComponent<LevelGameManager>();
    f.world.Frame(kDt);
    EXPECT_EQ(ReadInt(store, "Total Enemy In Mission 4"), 12);
    f.Run(2);
    TimeController::isGamePaused = true; // paused time is not played
    f.Run(1);
    TimeController::isGamePaused = false;
    f.world.GetClock().SetTimeScale(0); // a dialog ends the level
    f.Run(1);
    // The stored 10 s grow by the 2 s played. Neither the paused second nor the second at time
    // scale zero counts, and the 0.05 allows for three frames around the edges.
    EXPECT_NEAR(Read(store, keys::TotalTimePlayed), 12.0f, 0.05f);
    f.world.Destroy(&gp); // the scene goes: nothing more to add
    // The manager's removal is a second moment at which the time could be added. The total has to
    // stay at 12 and not rise to 14.
    f.world.Frame(kDt);
    EXPECT_NEAR(Read(store, keys::TotalTimePlayed), 12.0f, 0.05f);
}

TEST(Firearm, TheWeaponTableGivesTheNamesTheStatisticsCount) {
    // The numbers do not follow the order of the weapons, and 2 gives the same name as 1, so a
    // changed entry would credit kills and shots to another weapon.
    struct Case {
        int32_t number;
        const char* name;
    } cases[] = {{1, "M1911"}, {6, "MP5"}, {5, "AK47"}, {3, "Shotgun"}, {2, "M1911"}};
    for (const Case& c : cases) EXPECT_EQ(Firearm::WeaponFor(c.number).name, c.name) << c.number;
}

// ---------------------------------------------------------------------------
// Animals, suicide attackers, snowmen

TEST(Animals, EachDeathCountsOnceAndRefillsTheBloodMeter) {
    // With hits of 10, a deer with 10 lives falls at the first one, while 15 - 10 leaves 5, so
    // that one survives the first and falls at the second.
    struct Case {
        int lives;
        int hits; // of 10 lives each, as the player's fire takes
    } cases[] = {{10, 1}, {15, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lives);
        Fight f;
        GameObject& deer = f.world.CreateObject("Deer");
        deer.SetTag("animal");
        MeshRenderer& body = deer.AddComponent<MeshRenderer>();
        AnimalController& a = deer.AddComponent<AnimalController>();
        a.lives = c.lives;
        ObjectRef ref(&deer);
        f.world.Frame(kDt);
        for (int i = 0; i < c.hits; ++i) {
            EXPECT_TRUE(ref.Get()) << "hit " << i;
            // TakeHit is reached by its registered name with an int32_t, not through the class.
            // Renaming it or changing its parameter still compiles and fails here.
            ASSERT_TRUE(CallMethod(a, "TakeHit", Value(int32_t(10))));
            f.world.Frame(kDt);
            if (i + 1 < c.hits) { EXPECT_TRUE(body.HasTint()); } // a hit it lives through flashes it
        }
        EXPECT_FALSE(ref.Get());
        // A few more frames after the death would reveal a count that goes up again while the
        // animal is being removed.
        f.Run(0.1f);
        EXPECT_EQ(TimeController::animalCounter, 1);
        // ResetStatics puts the meter at 1, so the refill is allowed to go above the starting
        // value.
        EXPECT_FLOAT_EQ(PlayerHealthSystem::bloodLife, 1.4f);
    }
}

TEST(Suicide, WarnsOnceWithin30AndBlowsUpWithin3) {
    Fight f;
    GameObject& player = f.Player({0, 0, 0});
    GameObject& gp = f.world.CreateObject("GP_Manager");
    GameObject& notice = f.world.CreateObject("Notice");
    ExtraItemPanel& panel = gp.AddComponent<ExtraItemPanel>();
    panel.suicideNotice = &notice;
    gp.AddComponent<LevelGameManager>();
    GameObject& bomber = f.world.CreateObject("Bomber");
    // Just inside the warning distance of 30 and far outside the 3 at which it explodes, so the
    // two events can be checked apart.
    bomber.GetTransform().SetPosition({0, 0, 29});
    Suicide& s = bomber.AddComponent<Suicide>();
    s.Target = &player;
    f.Run(0.2f);
    EXPECT_TRUE(s.is_suiciderNearbyShow);
    EXPECT_TRUE(notice.ActiveSelf());
    f.Run(4);
    EXPECT_FALSE(notice.ActiveSelf()); // shown once, for its seconds, however long the player stays near
    // A step inside the limit of 3. The bomber is switched off rather than destroyed, so s can
    // still be read below.
    bomber.GetTransform().SetPosition({0, 0, 2.9f});
    f.world.Frame(kDt);
    EXPECT_FALSE(bomber.ActiveSelf());
    EXPECT_TRUE(s.isDead);
    EXPECT_TRUE(TimeController::isTimeOver);
}

TEST(Snowman, AVehicleTouchingAHiddenSnowmanDoesNotBlowItUp) {
    Fight f;
    GameObject& player = f.Player({0, 0, 0});
    GameObject& boom = f.world.CreateTemplate("Boom");
    GameObject& man = f.world.CreateObject("Snowman");
    man.GetTransform().SetPosition({10, 0, 0});
    snowman& s = man.AddComponent<snowman>();
    s.targetObj = &player;
    s.exploderObj = &boom;
    // The vehicle part is known by its name, as its tag says nothing. The same touch is given
    // twice, first to a hidden snowman and then to one that is out.
    GameObject& wheel = Volume(f.world, "colSuspension", "Untagged", {10, 0, 0});
    f.world.Frame(kDt);
    s.OnTriggerEnter(*wheel.GetComponent<BoxCollider>());
    EXPECT_TRUE(man.ActiveSelf());
    // Set by hand, since this world has no camera that could see the snowman and bring it out.
    s.behaviour = "idle";
    s.OnTriggerEnter(*wheel.GetComponent<BoxCollider>());
    // Marked but not yet removed, which is why its angles can still be read below. Another frame
    // in between would take the object away.
    EXPECT_TRUE(man.DestroyPending());
    EXPECT_TRUE(f.world.Find("Boom(Clone)"));
    // It turned about the vertical axis only, towards the player.
    EXPECT_NEAR(man.GetTransform().EulerAngles().x, 0, 1e-3f);
    EXPECT_NEAR(man.GetTransform().EulerAngles().z, 0, 1e-3f);
}

TEST(Snowman, ComesOutWhenSeenFromCloseAndHidesOnlyWhenOffScreenAndFar) {
    Fight f;
    GameObject& eye = f.world.CreateObject("Main Camera");
    eye.SetTag("MainCamera");
    eye.AddComponent<Camera>();
    GameObject& player = f.Player({0, 0, 0});
    auto make = [&](float z) -> snowman& {
        GameObject& man = f.world.CreateObject("Snowman");
        man.GetTransform().SetPosition({0, 0, z});
        GameObject& body = f.world.CreateObject("Body", &man.GetTransform());
        // Being on screen is a matter of what is drawn, so the snowman gets a mesh on a child
        // object; the camera looks along z, where both snowmen stand.
        body.AddComponent<MeshRenderer>();
        snowman& s = man.AddComponent<snowman>();
        s.targetObj = &player;
        return s;
    };
    snowman& near = make(50);
    // In view like the other one, but too far to come out: the limit for appearing lies between 50
    // and 70.
    snowman& far = make(70);
    f.Run(0.2f);
    EXPECT_EQ(near.behaviour, "idle");
    EXPECT_EQ(far.behaviour, "hidden");
    // Off screen but within reach: it stays out; off screen and far: it hides.
    eye.GetTransform().SetEulerAngles({0, 180, 0});
    f.Run(0.2f);
    EXPECT_EQ(near.behaviour, "idle");
    // Still behind the camera, but now 65 away instead of 50. Distance is all that changed, so it
    // is what makes the snowman hide.
    near.GetTransform().SetPosition({0, 0, 65});
    f.Run(0.2f);
    EXPECT_EQ(near.behaviour, "hidden");
}

TEST(LevelMarkers, WaterFailsWithABlankTheFinalGoalWinsAndTheMidMarkerOpensThePartTwo) {
    // Each tag leads to at most one of the three outcomes, and the untagged row shows that an
    // ordinary collision changes nothing.
    struct Case {
        const char* tag;
        bool won, lost, secondPart;
    } cases[] = {{"waterfail", false, true, false}, {"levelfinal2", true, false, false},
                 {"level3", false, false, true}, {"Untagged", false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Fight f;
        GameObject& relay = f.world.CreateObject("Relay");
        relay.SetTag("MainCamera2");
        GameObject& won = f.world.CreateObject("Won");
        GameObject& lost = f.world.CreateObject("Lost");
        Text& statement = f.world.CreateObject("Statement", &lost.GetTransform()).AddComponent<Text>();
        won.SetActive(false);
        lost.SetActive(false);
        GameDialogs& dialogs = relay.AddComponent<GameDialogs>();
        dialogs.SetEnabled(false);
        dialogs.success = &won;
        dialogs.failed = &lost;
        GameObject& second = f.world.CreateObject("SecondPart");
        second.SetActive(false);
        GameObject& parent = f.world.CreateObject("Markers");
        GameObject& marker = Volume(f.world, "Marker", c.tag, {0, 0, 0});
        // The marker hangs under a parent because the second part switches off the whole group,
        // not just the marker that was touched.
        marker.GetTransform().SetParent(&parent.GetTransform());
        GameObject& boy = f.world.CreateObject("Boy");
        hitdetection& h = boy.AddComponent<hitdetection>();
        h.secpartLevel3 = &second;
        // Starts as true so that clearing it is visible: the mid marker resets it for the second
        // part, and the other rows leave it set.
        TimeController::islevelover = true;
        f.world.Frame(kDt);
        Collision hit;
        // The collision is filled in by hand with the collider and its object, so the handler runs
        // without any physics contact.
        hit.collider = marker.GetComponent<BoxCollider>();
        hit.object = &marker;
        h.OnCollisionEnter(hit);
        EXPECT_TRUE(f.log.Contains("hi . . . Marker "));
        EXPECT_EQ(won.ActiveSelf(), c.won);
        EXPECT_EQ(lost.ActiveSelf(), c.lost);
        if (c.lost) { EXPECT_EQ(statement.text, " "); }
        EXPECT_EQ(second.ActiveSelf(), c.secondPart);
        EXPECT_EQ(parent.ActiveSelf(), !c.secondPart);
        EXPECT_EQ(TimeController::islevelover, !c.secondPart);
    }
}

TEST(Removers, ObjectsGoAfterTheirTimes) {
    Fight f;
    GameObject& a = f.world.CreateObject("Effect");
    a.AddComponent<destroy>();
    GameObject& b = f.world.CreateObject("Carcass");
    b.AddComponent<destroyAnimal>().destroyTime = 1.5f;
    GameObject& c = f.world.CreateObject("Crate");
    c.AddComponent<CollisionDetection>();
    GameObject& shot = Volume(f.world, "Shot", "Bullet", {5, 0, 0});
    GameObject& rock = Volume(f.world, "Rock", "Untagged", {9, 0, 0});
    // The three objects disappear during the test, so their presence is asked through refs and not
    // through a, b and c.
    ObjectRef ra(&a), rb(&b), rc(&c);
    f.world.Frame(kDt);
    Collision byRock;
    byRock.collider = rock.GetComponent<BoxCollider>();
    // The crate judges what hit it by the tag, and this first hit must not start its countdown.
    c.GetComponent<CollisionDetection>()->OnCollisionEnter(byRock);
    f.Run(1.0f);
    EXPECT_TRUE(rc.Get()); // a rock is not a bullet
    Collision byShot;
    byShot.collider = shot.GetComponent<BoxCollider>();
    c.GetComponent<CollisionDetection>()->OnCollisionEnter(byShot);
    // About 1.72 s have passed in all: beyond the carcass's 1.5, short of the effect's 3. For the
    // crate the count began at the bullet, so it stands at 0.7 of its 0.8 s.
    f.Run(0.7f);
    EXPECT_TRUE(rc.Get());
    EXPECT_FALSE(rb.Get()); // 1.5 s
    EXPECT_TRUE(ra.Get());
    f.Run(0.2f);
    EXPECT_FALSE(rc.Get()); // 0.8 s after the bullet
    // Brings the total to about 3.12 s, just past the effect's three seconds.
    f.Run(1.2f);
    EXPECT_FALSE(ra.Get()); // 3 s
}

// ---------------------------------------------------------------------------
// Steady frames

TEST(ShooterFrames, AFightOfFiftyAttackersAllocatesNothingInSteadyFrames) {
    Fight f;
    f.Player({0, 0, 0});
    for (int i = 0; i < 50; ++i) {
        // The attackers stand on a circle of radius 40, 7.2 degrees apart, which puts neighbours
        // about 5 units from each other. As the sides alternate, each has foes close by and the
        // search has work in every frame.
        const float a = 2 * kPi * float(i) / 50;
        Shooter& s = f.Attacker(i % 2 ? "Zombie(Clone)" : "Friend(Clone)", {40 * std::cos(a), 0, 40 * std::sin(a)},
                                1000, i % 2 ? "Enemy" : "Ally");
        s.attackTag = i % 2 ? "Ally" : "Enemy";
        // Kept tiny so that nobody dies: even all fifty on one victim would take 0.75 of its 1000
        // lives in 1.5 s. A death would create effects and break the steady state.
        s.damage = 0.01f;
    }
    // The first second lets lists and buffers grow to their working size. Counting starts after
    // it, so those one-time allocations do not spoil the result.
    f.Run(1);
    testing_support::StartCountingNews();
    f.Run(0.5f);
    EXPECT_EQ(testing_support::StopCountingNews(), 0);
}

} // namespace
