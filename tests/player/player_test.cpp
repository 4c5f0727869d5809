// The player's rifle and pickups, melee limbs, projectile and movement stick in
// a running engine: the timings of the draw and the holster, the goal volumes,
// the target search's radii, the swept projectile, and steady walking frames.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "level/TimeController.h"
#include "platform/anim/animator.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_rect.h"
#include "player/FightController.h"
#include "player/MovementStick.h"
#include "player/PLayerFireController.h"
#include "player/PlayerFire.h"
#include "platform/core/log.h"
#include "player_fixture.h"
#include "support/allocation_counter.h"

using namespace platform;
using namespace game;
using namespace player_test;

namespace {

// The player with its controls, the two dialog holders and their success panels.
const char* kLevel = R"(
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 3, -8],
   "components": [{"type": "Camera"}, {"type": "GameDialogs", "fields": {"success": "Success"}},
                  {"type": "TimeController", "enabled": false}]},
  {"name": "Relay", "tag": "MainCamera2", "components": [{"type": "GameDialogs", "fields": {"success": "Success2"}}]},
  {"name": "Success", "active": false}, {"name": "Success2", "active": false},
  {"name": "GameManager"},
  {"name": "Fight"}, {"name": "Shoot", "active": false}, {"name": "Pick", "active": false}, {"name": "Message", "active": false},
  {"name": "FinalGoal", "active": false},
  {"template": "player/Player", "name": "Fighter",
   "components": [{"type": "PLayerFireController", "fields": {"fightControll": "Fight", "ShootingControll": "Shoot",
       "pickButton": "Pick", "displaymsg": "Message", "levelfinalobject": "FinalGoal"}}]})";

// Adds lookups for the rifle's controller and the limbs on top of the shared level fixture. Each
// helper searches the world again when it is called, so it still works after a test clears the
// world and enters the level a second time.
class Rifle : public PlayerLevel {
protected:
    PLayerFireController& Fire() { return Comp<PLayerFireController>("Fighter"); }
    // An object that does not exist counts as inactive, and so does one whose parent is switched
    // off. A false answer therefore says nothing about whether the path is right; the timing
    // checks below pair a false with a later true for the same path.
    bool Active(const char* path) {
        GameObject* o = Obj(path);
        return o && o->ActiveInHierarchy();
    }
    // True needs both hands and the right foot enabled, so a false answer means at least one of
    // them is off, not that all three are.
    bool LimbsEnabled() {
        bool all = true;
        for (const char* limb : {"Fighter/Hips/Spine/Chest/RightArm/RightForeArm/RightHand", "Fighter/Hips/Spine/Chest/LeftArm/LeftForeArm/LeftHand", "Fighter/Hips/RightUpLeg/RightLeg/RightFoot"})
            all = all && Comp<FightController>(limb).Enabled();
        return all;
    }
};

// Each moment is bracketed by a check just before it and one just after. For the draw, 0.4 s and
// 0.55 s enclose the rifle's move from back to hand at half a second, and 1.4 s and 1.55 s enclose
// the point where the gun is ready.
TEST_F(Rifle, DrawTakesOneAndAHalfSecondsAndTheHolsterAsLongBack) {
    Enter(kLevel);
    Fire().PickRifle();
    // No frame has run yet, so the flag, the swapped control groups and the disabled limbs are
    // effects of the PickRifle call itself. What follows the animation comes later.
    EXPECT_TRUE(PLayerFireController::isRiflePicked);
    EXPECT_FALSE(Active("Fight"));
    EXPECT_TRUE(Active("Shoot"));
    EXPECT_FALSE(LimbsEnabled());

    Frames(1); // the frame that sees "Pick" starts the sequence
    EXPECT_TRUE(Fire().chek);
    Fire().Holster(); // still drawing: ignored
    EXPECT_TRUE(PLayerFireController::isRiflePicked);
    Seconds(0.4f);
    EXPECT_FALSE(Active("Fighter/Hips/Spine/Chest/RightArm/RightForeArm/RightHand/RightGrip/HandRifle"));
    Fire().PickRifle(); // replays "Pick" but starts no second sequence
    EXPECT_EQ(Fire().RoutineCount(), 1u);
    Seconds(0.15f);
    EXPECT_TRUE(Active("Fighter/Hips/Spine/Chest/RightArm/RightForeArm/RightHand/RightGrip/HandRifle"));
    EXPECT_FALSE(Active("Fighter/Hips/Spine/Chest/BackRifle"));
    // The limbs come back with the rifle's appearance in the hand, at half a second, and not at
    // the end of the draw.
    EXPECT_TRUE(LimbsEnabled());
    Seconds(0.85f); // 1.4 s in
    EXPECT_FALSE(Fire().canChangeGun);
    EXPECT_FALSE(Active("Fighter/Muzzle"));
    Seconds(0.15f);
    EXPECT_TRUE(Fire().canChangeGun);
    EXPECT_TRUE(Active("Fighter/Muzzle"));

    Fire().PickRifle(); // ready: ignored
    EXPECT_TRUE(Active("Shoot"));
    EXPECT_EQ(Fire().RoutineCount(), 0u);

    // The holster mirrors the draw: flag, muzzle and control groups change inside the call, while
    // the model stays in the hand until about one second. The checks at 0.9 s and 1.05 s enclose
    // that swap.
    Fire().Holster();
    EXPECT_FALSE(PLayerFireController::isRiflePicked);
    EXPECT_FALSE(Active("Fighter/Muzzle"));
    EXPECT_TRUE(Active("Fight"));
    EXPECT_FALSE(Active("Shoot"));
    Frames(1);
    Seconds(0.9f);
    EXPECT_TRUE(Active("Fighter/Hips/Spine/Chest/RightArm/RightForeArm/RightHand/RightGrip/HandRifle"));
    Seconds(0.15f);
    EXPECT_FALSE(Active("Fighter/Hips/Spine/Chest/RightArm/RightForeArm/RightHand/RightGrip/HandRifle"));
    EXPECT_TRUE(Active("Fighter/Hips/Spine/Chest/BackRifle"));
    EXPECT_TRUE(Fire().canChangeGun); // drawing again waits for the last half second
    // This brings the total to 1.55 s, just past the one and a half seconds after which
    // canChangeGun drops.
    Seconds(0.5f);
    EXPECT_FALSE(Fire().canChangeGun);
}

// Distance is measured per frame and not per second. With a step of ten units, two frames give 20
// even though the second frame is given a different length; movement scaled by time would miss
// that figure.
TEST_F(Rifle, EachShotLeavesAProjectileAndAMuzzleFlashThatFliesTenUnitsAFrame) {
    Enter(kLevel);
    GameObject* muzzle = Obj("Fighter/Muzzle");
    ASSERT_TRUE(muzzle);
    // The rifle is not drawn in this test, so the muzzle is switched on by hand before the shots.
    muzzle->SetActive(true);
    Fire().Shoot();
    Fire().Shoot();
    ASSERT_TRUE(Fire().bulletClone.Get());
    ASSERT_TRUE(Fire().ignitionClone.Get());
    EXPECT_EQ(Fire().bulletClone.Get()->Name(), "PlayerBullet(Clone)");
    GameObject* shot = Fire().bulletClone.Get();
    // The start is read before any frame runs, so that both steps count in the distance.
    const Vec3 start = shot->GetTransform().Position();
    Frames(1);      // its first frame: Start, then one step
    Frames(1, 1.0f / 30.0f); // a long frame moves it no further than a short one
    EXPECT_NEAR(Distance(shot->GetTransform().Position(), start), 2 * PlayerFire::kStep, 1e-3f);
}

TEST_F(Rifle, PickupAndGoalVolumesActByTheirTag) {
    Enter(kLevel);
    // A volume that enters the player's trigger: its tag decides.
    auto enter = [&](const char* tag) {
        // Every call makes its own object, named after the tag, so the volumes of one test can be
        // told apart.
        GameObject& v = world_.CreateObject(std::string("Volume_") + tag);
        v.SetTag(tag);
        BoxCollider& box = v.AddComponent<BoxCollider>();
        // The handler is called directly, so no overlap has to be arranged and the physics step
        // plays no part. What the handler does at once can be checked straight after the call.
        Fire().OnTriggerEnter(box);
        // A reference is returned because the handler may have the volume destroyed. Get() then
        // yields null, where a plain pointer would dangle.
        return ObjectRef(&v);
    };
    ObjectRef gun = enter("Gun");
    // The volume's removal is checked after a frame has passed, as it is for the final goal below.
    Frames(1);
    EXPECT_FALSE(gun.Get()) << "the rifle on the ground is taken";
    EXPECT_TRUE(Active("Fighter/Hips/Spine/Chest/BackRifle"));
    EXPECT_TRUE(Active("Pick"));

    enter("dog"); // no box yet: nothing
    // The win would come half a second after the volume is entered, so 0.6 s is long enough to
    // show that none was started.
    Seconds(0.6f);
    EXPECT_FALSE(Active("Success2"));
    enter("box");
    EXPECT_TRUE(Fire().isPickedBox);
    EXPECT_TRUE(Active("Fighter/Hips/Spine/Chest/LeftArm/LeftForeArm/LeftHand/Box"));
    EXPECT_TRUE(Active("FinalGoal"));
    // The same tag as before now counts, because the box has been picked up in between. The checks
    // at 0.45 s and 0.55 s enclose the half-second delay.
    enter("dog");
    Seconds(0.45f);
    EXPECT_FALSE(Active("Success2"));
    Seconds(0.1f);
    EXPECT_TRUE(Active("Success2"));

    // The name is legal for a variable: final has a special meaning only in class and virtual
    // function declarations.
    ObjectRef final = enter("levelfinal");
    EXPECT_TRUE(Active("Message"));
    EXPECT_TRUE(Active("Success")) << "the final goal wins at once, through the object tagged MainCamera";
    Frames(1);
    EXPECT_FALSE(final.Get());
}

TEST_F(Rifle, CaptureAndInjectionWinHalfASecondLater) {
    for (const char* tag : {"capture", "injection"}) {
        SCOPED_TRACE(tag);
        // Starting again from an empty world puts Success2 back to inactive. Without this the
        // second tag would find the panel still shown by the first.
        world_.Clear();
        Enter(kLevel);
        GameObject& v = world_.CreateObject("Volume");
        v.SetTag(tag);
        Fire().OnTriggerEnter(v.AddComponent<BoxCollider>());
        Seconds(0.45f);
        EXPECT_FALSE(Active("Success2"));
        Seconds(0.1f);
        EXPECT_TRUE(Active("Success2"));
    }
}

TEST_F(Rifle, DoorsLeftWhileTheTimerForbidsItDoNothingEvenOnceItAllows) {
    Enter(kLevel);
    // The level sets this component to disabled, so its own update does not run and the test alone
    // decides canJump.
    TimeController& timer = Comp<TimeController>("Main Camera");
    GameObject& door = world_.CreateObject("Door");
    door.SetTag("door");
    Collider& volume = door.AddComponent<BoxCollider>();
    // The flag is down only while the exit is handled and goes up again straight after. A
    // controller that read it later, when a delay had run out, would win here.
    timer.canJump = false;
    Fire().OnTriggerExit(volume);
    timer.canJump = true;
    // The full wait is 0.6 s plus 6 s, so 7 s would have shown a win that had merely been
    // postponed.
    Seconds(7.0f);
    EXPECT_FALSE(Active("Success2"));

    Fire().OnTriggerExit(volume); // now allowed: 0.6 s, then 6 s
    // The checks at 6.5 s and 6.7 s enclose the sum of the two delays, 6.6 s.
    Seconds(6.5f);
    EXPECT_FALSE(Active("Success2"));
    Seconds(0.2f);
    EXPECT_TRUE(Active("Success2"));
}

// The light starts switched off, so the first call has to turn it on and the second turns it off
// again.
TEST_F(Rifle, TheFirstLightToggleTurnsItOn) {
    Enter(kLevel);
    Fire().ToggleLight();
    EXPECT_TRUE(Fire().isLightOn);
    EXPECT_TRUE(Active("Fighter/Hips/Spine/Chest/Neck/Head/HeadLight"));
    Fire().ToggleLight();
    EXPECT_FALSE(Active("Fighter/Hips/Spine/Chest/Neck/Head/HeadLight"));
}

// ---------------------------------------------------------------------------
// Melee

const char* kEnemy = R"({"name": "%s", "tag": "Enemy", "position": [0, 0, %s],
   "components": [{"type": "Shooter"}, {"type": "Animator", "fields": {"controller": "enemy_melee"}}]})";

std::string Enemy(const char* name, float z) {
    char buf[512];
    // std::to_string writes six decimals, so 5.0f becomes "5.000000", which is valid JSON. Its
    // temporary lives until the call ends, so the pointer passed is good. snprintf cuts the text
    // at the buffer's size, so a very long name would leave broken JSON.
    std::snprintf(buf, sizeof buf, kEnemy, name, std::to_string(z).c_str());
    return buf;
}

class Melee : public Rifle {
protected:
    // One limb's controller is enough to drive the tests: the strikes called on the right hand
    // also switch the hit volumes of the left hand and the foot.
    FightController& Hand() { return Comp<FightController>("Fighter/Hips/Spine/Chest/RightArm/RightForeArm/RightHand"); }
    // Neither lookup is checked for null, so the path has to name an existing object that has a
    // collider.
    bool VolumeOn(const char* limb) { return Obj(limb)->GetComponent<Collider>()->Enabled(); }
};

// The limit is inclusive. At exactly 5 units the old target is kept although another stands at 2;
// at 5.01 it is given up and the nearer one is taken.
TEST_F(Melee, ACurrentTargetWithinFiveUnitsIsKeptAndOneFartherIsReplaced) {
    Enter(std::string(kLevel) + "," + Enemy("Far", 5.0f));
    Frames(1);
    EXPECT_EQ(Hand().currentTarget.Get(), Obj("Far"));
    // A nearer enemy appears: the one exactly 5 units away stays the target.
    world_.Instantiate(*Obj("Far"), Vec3{0, 0, 2}, Quat{})->SetName("Near");
    // The newcomer gets two frames in which it could be chosen, so keeping the old target is a
    // decision and not a late search.
    Frames(2);
    EXPECT_EQ(Hand().currentTarget.Get(), Obj("Far"));
    Obj("Far")->GetTransform().SetPosition({0, 0, 5.01f});
    Frames(1);
    EXPECT_EQ(Hand().currentTarget.Get(), Obj("Near"));
}

// Here the limit is exclusive: 4.0 does not turn the player, 3.99 does. The enemy stands to the
// side on the x axis, so the player's forward x is near 0 before a turn and near 1 after it, with
// 0.9 as the dividing line.
TEST_F(Melee, StrikesTurnToATargetNearerThanFourUnitsOnly) {
    struct Case {
        float x;
        bool turns;
    } cases[] = {{4.0f, false}, {3.99f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        world_.Clear();
        Enter(std::string(kLevel) + R"(, {"name": "E", "tag": "Enemy", "position": [)" + std::to_string(c.x) +
              R"(, 0, 0], "components": [{"type": "Shooter"}]})");
        // The hand picks its target while frames run, so one has to pass before the strike can
        // turn towards anything.
        Frames(1);
        Hand().Punch(false);
        const Vec3 f = Obj("Fighter")->GetTransform().Forward();
        EXPECT_EQ(f.x > 0.9f, c.turns) << f.x;
    }
}

// No frame runs between the strikes, so the volumes are switched within each call. The order
// matters, because each check starts from the state that the strike before it left behind.
TEST_F(Melee, StrikesSwitchTheHitVolumesAndTheWolfsLeftPunchKeepsThem) {
    Enter(kLevel);
    Hand().Kick();
    EXPECT_TRUE(VolumeOn("Fighter/Hips/RightUpLeg/RightLeg/RightFoot"));
    EXPECT_FALSE(VolumeOn("Fighter/Hips/Spine/Chest/RightArm/RightForeArm/RightHand"));
    EXPECT_FALSE(VolumeOn("Fighter/Hips/Spine/Chest/LeftArm/LeftForeArm/LeftHand"));
    // The foot's volume is on from the kick, which makes "keeps them" visible. If this call
    // switched volumes as the next one does, the left hand would be on and the foot off.
    Hand().Punch2(true);
    EXPECT_TRUE(VolumeOn("Fighter/Hips/RightUpLeg/RightLeg/RightFoot"));
    EXPECT_FALSE(VolumeOn("Fighter/Hips/Spine/Chest/LeftArm/LeftForeArm/LeftHand"));
    Hand().Punch2(false);
    EXPECT_TRUE(VolumeOn("Fighter/Hips/Spine/Chest/LeftArm/LeftForeArm/LeftHand"));
    EXPECT_FALSE(VolumeOn("Fighter/Hips/RightUpLeg/RightLeg/RightFoot"));
    Hand().Punch(false);
    EXPECT_TRUE(VolumeOn("Fighter/Hips/Spine/Chest/RightArm/RightForeArm/RightHand"));
    EXPECT_FALSE(VolumeOn("Fighter/Hips/Spine/Chest/LeftArm/LeftForeArm/LeftHand"));
}

TEST_F(Melee, APunchAtAnEnemyInReachLandsOnceTheStrikeIsUnderWay) {
    // The enemy stands against the right hand, as it would in a fight.
    Enter(std::string(kLevel) + R"(, {"name": "E", "tag": "Enemy", "position": [0, 0, 0.9],
        "components": [{"type": "Shooter", "fields": {"lives": 20}}, {"type": "Animator", "fields": {"controller": "enemy_melee"}},
                       {"type": "BoxCollider", "fields": {"size": [1.6, 2, 1.2], "center": [0, 1, 0]}}]})");
    // The enemy's box reaches from z 0.3 to 1.5 (0.9 plus or minus 0.6), so it touches the hand
    // through these frames. The unchanged lives show that contact needs a strike before it counts.
    Frames(3);
    GameObject* enemy = Obj("E");
    EXPECT_FLOAT_EQ(LivesOf(*enemy), 20) << "touching while idle does nothing";
    Hand().Punch(false);
    Frames(3);
    // The loss is 7 in total (20 - 13) after three frames of contact, so the frames do not each
    // take another 7.
    EXPECT_FLOAT_EQ(LivesOf(*enemy), 13);
    EXPECT_TRUE(enemy->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName("React"));
    EXPECT_TRUE(Obj("GameManager")->GetTransform().Find("HitSpark(Clone)")) << "the hit effect goes under GameManager";
}

// The flinch needs three things at once: an attacking target, a hit under way and no drawn rifle.
// Each of the first two rounds leaves one of them out. The round that does flinch comes last,
// because a player already in React would spoil the negative checks.
TEST_F(Melee, AnAttackingTargetMakesAnIdlePlayerFlinchUnlessTheRifleIsDrawn) {
    Enter(std::string(kLevel) + "," + Enemy("E", 2.0f));
    // The test drives the enemy's pose and the hit flag itself: its brain stands aside.
    Obj("E")->GetComponent(*FindComponentType("Shooter"))->SetEnabled(false);
    Frames(1);
    Obj("E")->GetComponent<Animator>()->SetBool("Attacking", true);
    // Shooter is reached through the type registry by name, for its component as well as for this
    // static value.
    StaticInfo* hitting = FindStatic("Shooter.isPlayerHitted");
    ASSERT_TRUE(hitting);
    Animator& player = Comp<Animator>("Fighter");
    // Setting the static flag directly gives a drawn rifle without running the draw and its
    // delays.
    PLayerFireController::isRiflePicked = true;
    SetStaticValue(*hitting, Value(true));
    Frames(1);
    EXPECT_FALSE(player.GetCurrentAnimatorStateInfo(0).IsName("React")) << "no flinch with the rifle drawn";
    PLayerFireController::isRiflePicked = false;
    SetStaticValue(*hitting, Value(false));
    Frames(1);
    EXPECT_FALSE(player.GetCurrentAnimatorStateInfo(0).IsName("React")) << "no flinch unless a hit is under way";
    SetStaticValue(*hitting, Value(true));
    Frames(1);
    EXPECT_TRUE(player.GetCurrentAnimatorStateInfo(0).IsName("React"));
}

// ---------------------------------------------------------------------------
// The projectile

const char* kShotRange = R"(
  {"name": "GameManager"},
  {"template": "player/PlayerBullet", "name": "Shot", "position": [0, 1, 0], "components": [{"type": "PlayerFire", "fields": {"damage": 3}}]})";

// These tests need no player: the level holds just the shot, GameManager and whatever target a
// test appends.
class Projectile : public PlayerLevel {};

// The volume spans z 14.9 to 15.1. Tested only at its resting points, 10 and 20, the shot would
// pass through; the hit comes from checking the whole stretch between them.
TEST_F(Projectile, AThinVolumeBetweenTwoFramesOfFlightIsStillMet) {
    // 0.2 units thick, 15 units ahead: the shot's frames jump from 10 to 20 and never overlap it.
    Enter(std::string(kShotRange) + R"(, {"name": "E", "tag": "Enemy", "position": [0, 1, 15],
        "components": [{"type": "Shooter", "fields": {"lives": 10}}, {"type": "Animator", "fields": {"controller": "enemy_melee"}},
                       {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 2, 0.2]}}]})");
    EXPECT_TRUE(world_.Find("Shot")) << "the first frame takes it to 10";
    Frames(2);
    EXPECT_FALSE(world_.Find("Shot"));
    // The shot's damage is set to 3 in the level text, so 10 - 3 leaves 7.
    EXPECT_FLOAT_EQ(LivesOf(*Obj("E")), 7);
    EXPECT_TRUE(log_.Contains("hurra!"));
    EXPECT_TRUE(world_.Find("HitSpark(Clone)"));
}

// The same shot with damage 3 meets both targets. The ally keeps its 10 lives and the animal drops
// from 30 to 20, so the damage field counts for neither. The shot is gone in both cases.
TEST_F(Projectile, AlliesReactAndAbsorbTheShotAndAnimalsLoseTenWhateverTheDamage) {
    struct Case {
        const char* target;
        float lives;
    } cases[] = {
        {R"({"name": "E", "tag": "Enemy", "position": [0, 1, 5], "components": [{"type": "Shooter", "fields": {"lives": 10, "amIPlayerHelper": true}},
             {"type": "Animator", "fields": {"controller": "enemy_melee"}}, {"type": "SphereCollider", "fields": {"isTrigger": true}}]})",
         10},
        {R"({"name": "E", "tag": "animal", "position": [0, 1, 5], "components": [{"type": "AnimalController", "fields": {"lives": 30}},
             {"type": "SphereCollider", "fields": {"isTrigger": true}}]})",
         20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        world_.Clear();
        Enter(std::string(kShotRange) + "," + c.target);
        Frames(2);
        EXPECT_FALSE(world_.Find("Shot"));
        GameObject* e = Obj("E");
        // The tag decides which component holds the lives, since the two targets use different
        // types.
        const ComponentType* type = FindComponentType(e->CompareTag("animal") ? "AnimalController" : "Shooter");
        const FieldInfo* f = FindField(*type, "lives");
        Component* comp = e->GetComponent(*type);
        // The field may be a float or a 32-bit integer. It has to be read as the type it was
        // registered with, because Ref gives access to the stored value itself and does not
        // convert it.
        const float lives = f->kind == FieldKind::Float ? f->Ref<float>(*comp) : float(f->Ref<int32_t>(*comp));
        EXPECT_FLOAT_EQ(lives, c.lives);
        // Just the ally has an animator, so the reaction is not checked for the animal.
        if (Animator* a = e->GetComponent<Animator>()) {
            EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("React"));
        }
    }
}

TEST_F(Projectile, AShotThatMeetsNothingIsGoneAfterFiveSeconds) {
    Enter(kShotRange);
    // A reference is kept instead of a pointer, because the object is destroyed during the test.
    // The checks at 4.9 s and 5.1 s enclose the moment.
    ObjectRef shot = Obj("Shot");
    Seconds(4.9f);
    EXPECT_TRUE(shot.Get());
    Seconds(0.2f);
    EXPECT_FALSE(shot.Get());
}

// ---------------------------------------------------------------------------
// The movement stick

const char* kStreet = R"(
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 3, -8],
   "components": [{"type": "Camera"}, {"type": "MovementStick", "fields": {"person": "Fighter", "walkSpeed": 2, "runSpeed": 5}}]},
  {"name": "Ground", "layer": 2, "scale": [60, 1, 60], "components": [{"type": "BoxCollider", "fields": {"size": [1, 0.02, 1], "center": [0, -0.01, 0]}}]},
  {"name": "Wall", "position": [0, 1, 6], "components": [{"type": "BoxCollider", "fields": {"size": [6, 2, 0.5]}}]},
  {"template": "player/Player", "name": "Fighter"},
  {"template": "player/Player", "name": "Other", "position": [10, 0, 0]})";

class Stick : public PlayerLevel {
protected:
    // The position is returned by value, so a stored result is a snapshot that later frames do not
    // change.
    Vec3 At(const char* path) { return Obj(path)->GetTransform().Position(); }
};

// The numbers follow from speed times time: half a second at 5 gives 2.5, and another half at 2
// adds 1, for 3.5. The camera has no rotation set, so W leads along z and D along x.
TEST_F(Stick, KeysRunTheCharacterTheWayTheCameraLooksAndShiftWalks) {
    Enter(kStreet);
    InputState& in = world_.Input();
    in.PressKey(Key::W);
    Seconds(0.5f);
    EXPECT_NEAR(At("Fighter").z, 2.5f, 0.1f);
    EXPECT_EQ(Comp<MovementStick>("Main Camera").speed, 5.0f);
    // W stays held, so Shift changes the speed and not the direction.
    in.PressKey(Key::LeftShift);
    Seconds(0.5f);
    EXPECT_NEAR(At("Fighter").z, 3.5f, 0.1f);
    EXPECT_EQ(Comp<MovementStick>("Main Camera").speed, 2.0f);
    in.ReleaseKey(Key::LeftShift);
    Seconds(2.0f);
    // Two seconds at 5 would lead from 3.5 to 13.5 without the wall. The wall's near face is at
    // 5.75, its centre at 6 less half of its 0.5 thickness.
    EXPECT_LT(At("Fighter").z, 6.0f - 0.25f) << "the wall stops it";
    in.ReleaseKey(Key::W);
    in.PressKey(Key::D);
    Seconds(0.2f);
    EXPECT_GT(At("Fighter").x, 0.5f);
    EXPECT_GT(Obj("Fighter")->GetTransform().Forward().x, 0.9f) << "it turns the way it goes";
    in.ReleaseKey(Key::D);
    Frames(1);
    EXPECT_EQ(Comp<MovementStick>("Main Camera").speed, 0.0f);
    // The ground's box is centred 0.01 below zero and is 0.02 thick, so its top lies at height 0.
    EXPECT_NEAR(At("Fighter").y, 0.0f, 0.05f);
}

TEST_F(Stick, HandedAnotherCharacterItMovesThatOneInstead) {
    Enter(kStreet);
    InputState& in = world_.Input();
    in.PressKey(Key::W);
    Seconds(0.2f);
    // The key stays down during the change, so the new character has to set off without a fresh
    // press.
    Comp<MovementStick>("Main Camera").person = Obj("Other");
    const Vec3 first = At("Fighter");
    Seconds(0.2f);
    // The comparison is exact: the released character must not drift at all, not even by a
    // remainder of its last movement.
    EXPECT_EQ(At("Fighter"), first);
    EXPECT_GT(At("Other").z, 0.5f);
}

TEST_F(Stick, ADragOnTheOnScreenStickMovesTheCharacter) {
    // The knob takes no raycasts, so it cannot catch the press in place of the base beneath it.
    Enter(std::string(kStreet) + R"(, {"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}],
        "children": [{"name": "Base", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0],
            "anchoredPosition": [100, 100], "sizeDelta": [100, 100]}}, {"type": "Image"}],
          "children": [{"name": "Knob", "components": [{"type": "RectTransform"}, {"type": "Image", "fields": {"raycastTarget": false}}]}]}]})");
    MovementStick& stick = Comp<MovementStick>("Main Camera");
    // The base and the knob are handed over after loading, because the shared street level has no
    // canvas and its stick names neither.
    stick.stickBase = Obj("Canvas/Base");
    stick.knob = Obj("Canvas/Base/Knob");
    Rect r;
    // The base's place is asked for in screen coordinates, so the test does not depend on how the
    // canvas is scaled.
    ASSERT_TRUE(UiScreenRect(*Obj("Canvas/Base"), r));
    InputState& in = world_.Input();
    const Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
    // The press happens in the exact centre and gets a frame of its own, so the drag starts with
    // no throw.
    in.SetPointerPosition(centre);
    in.PressPointer();
    world_.Frame(kDt);
    for (int i = 0; i < 30; ++i) {
        in.BeginFrame();
        // A quarter of the width is half of the way from the centre to the edge, which stays in
        // the walking range: the speed below is 2 and not 5.
        in.SetPointerPosition({centre.x - r.w * 0.25f, centre.y}); // a small throw to the left: a walk
        world_.Frame(kDt);
    }
    EXPECT_LT(At("Fighter").x, -0.5f);
    EXPECT_NEAR(stick.speed, 2.0f, 1e-4f);
    EXPECT_LT(Obj("Canvas/Base/Knob")->GetComponent<RectTransform>()->AnchoredPosition().x, -1.0f);
    in.ReleasePointer();
    Frames(1);
    EXPECT_EQ(stick.speed, 0.0f);
}

// The shipped level is run instead of a small one, and counting starts only once its one-time
// allocations are over. The measured stretch is the last 60 frames.
TEST(PlayerSteadyFrames, WalkingThroughALevelAllocatesNothing) {
    EnsureEnemyStandIns();
    testing_support::LogCapture log;
    platform::log::GetSettings().frameLines = false; // the level timer's line
    World world;
    // The engine is declared after the world it refers to, so it is destroyed first, while that
    // world still exists.
    Engine engine(world, {.assetsRoot = VELMORA_TEST_ASSETS});
    ASSERT_TRUE(engine.Scenes().LoadSceneNow("level2"));
    world.Frame(kDt);
    // The briefing's play button shows the player.
    GameObject* cam = world.FindWithTag("MainCamera");
    ASSERT_TRUE(cam);
    Component* dialogs = cam->GetComponent(*platform::FindComponentType("GameDialogs"));
    // The dialogs' method is called by name through the registry. Without it the player stays
    // hidden and there would be nobody to walk.
    ASSERT_TRUE(dialogs && platform::CallMethod(*dialogs, "Play"));
    InputState& in = world.Input();
    in.PressKey(Key::W);
    // Long enough for the street's guard to have met the player once: its first attack starts
    // routines the level had not run before (the blood overlay's flash), and the routine pool
    // grows then, once.
    for (int i = 0; i < 240; ++i) {
        in.BeginFrame();
        world.Frame(kDt);
    }
    ASSERT_TRUE(world.Find("Pakistan"));
    const Vec3 before = world.Find("Pakistan")->GetTransform().Position();
    // Lookups with string arguments are done before this point and the checks come after counting
    // stops, so just the frames themselves are measured.
    testing_support::StartCountingNews();
    for (int i = 0; i < 60; ++i) {
        in.BeginFrame();
        world.Frame(kDt);
    }
    const long news = testing_support::StopCountingNews();
    platform::log::GetSettings().frameLines = true;
    EXPECT_EQ(news, 0);
    // This guards the zero above: a player who stood still would not exercise the walking code.
    EXPECT_GT(Distance(world.Find("Pakistan")->GetTransform().Position(), before), 1.0f) << "the player walked";
}

TEST(PlayerValues, GameWideValuesAreRegisteredUnderTheirNames) {
    // Names are looked up exactly as registered, class and field joined by a dot, with spelling
    // and capitals as they stand. A renamed member would break callers that find it by text, as
    // the flinch test above does.
    for (const char* name : {"PLayerFireController.isRiflePicked", "CameraShake.Shakeduration", "cuberotatecamera.tyreR"})
        EXPECT_TRUE(FindStatic(name)) << name;
}

} // namespace
