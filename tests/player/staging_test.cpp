// Staged characters of the menus, intros and the tutorial: the animation they
// start with, the gun shown half a minute late, and the tutorial's sparring
// character that attacks on arrival.
#include <gtest/gtest.h>

#include <string>

#include "menus/StartAnimaiotn.h"
#include "menus/StartAnimaton.h"
#include "menus/Tutorial.h"
#include "platform/anim/animator.h"
#include "platform/core/clock.h"
#include "player_fixture.h"

using namespace platform;
using namespace game;
using namespace player_test;

namespace {

class Staging : public PlayerLevel {
protected:
    // Asks for the current state on the animator's first layer. The path has to name an object
    // that has an animator.
    bool PlaysState(const char* path, const char* state) {
        return Comp<Animator>(path).GetCurrentAnimatorStateInfo(0).IsName(state);
    }
};

// Three characters cover the variants: one with a gun to hide, one with no gun set, and one using
// the other component, whose field has a different name.
TEST_F(Staging, StartAnimationsPlayTheirStateAndTheGunComesBackAfterThirtyTwoSeconds) {
    Enter(R"({"name": "Guard", "components": [{"type": "Animator", "fields": {"controller": "enemy_melee"}},
                {"type": "StartAnimaiotn", "fields": {"anim_name": "Die", "Gun": "Guard/Gun"}}],
              "children": [{"name": "Gun"}]},
             {"name": "Idler", "components": [{"type": "Animator", "fields": {"controller": "enemy_melee"}},
                {"type": "StartAnimaiotn", "fields": {"anim_name": "React"}}]},
             {"name": "Dancer", "components": [{"type": "Animator", "fields": {"controller": "enemy_melee"}},
                {"type": "StartAnimaton", "fields": {"AnimationNamme": "Die"}}]})");
    EXPECT_TRUE(PlaysState("Guard", "Die"));
    EXPECT_TRUE(PlaysState("Idler", "React"));
    EXPECT_TRUE(PlaysState("Dancer", "Die"));
    GameObject* gun = Obj("Guard/Gun");
    EXPECT_FALSE(gun->ActiveSelf());
    // The prefix is shared by both characters using StartAnimaiotn but does not match
    // StartAnimaton, which differs in its last letters.
    EXPECT_EQ(log_.Count("StartAnimai"), 0u) << "an unset gun is no fault";

    // Frozen time holds the gun back.
    world_.GetClock().SetTimeScale(0);
    // These five seconds must not count. If they did, the next wait would reach 36.9 s and the gun
    // would already be visible at the check that expects it hidden.
    Seconds(5);
    EXPECT_FALSE(gun->ActiveSelf());
    world_.GetClock().SetTimeScale(1);
    Seconds(31.9f);
    EXPECT_FALSE(gun->ActiveSelf());
    // The checks at 31.9 s and 32.05 s of running time enclose the 32-second delay.
    Seconds(0.15f);
    EXPECT_TRUE(gun->ActiveSelf());
}

// The tutorial's character: its agent's stopping distance is 2; without a navigation mesh it stands.
const char* kSparring = R"(
  {"name": "Target", "position": [0, 0, 0]},
  {"name": "Sparring", "position": [2, 0, 0], "components": [{"type": "NavMeshAgent", "fields": {"stoppingDistance": 2}},
     {"type": "Animator", "fields": {"controller": "enemy_melee"}}, {"type": "Tutorial", "fields": {"target": "Target"}}]})";

TEST_F(Staging, ATutorialCharacterExactlyAtTheStoppingDistanceAttacksAndStopsWhenTheTargetGetsAway) {
    Enter(kSparring);
    auto& t = Comp<Tutorial>("Sparring");
    auto& anim = Comp<Animator>("Sparring");
    // Nothing is stepped by hand before this, so the distance and the attack come from what
    // already ran during Enter. A distance equal to the stopping distance counts as arrived.
    EXPECT_FLOAT_EQ(t.distance, 2.0f);
    EXPECT_TRUE(t.check);
    EXPECT_TRUE(anim.GetBool("Attacking"));
    EXPECT_FALSE(anim.GetBool("canidle"));

    // The target now is 2.01 away, just past the limit, and one frame is enough to end the attack.
    Obj("Target")->GetTransform().SetPosition({-0.01f, 0, 0});
    Frames(1);
    EXPECT_FALSE(t.check);
    EXPECT_FALSE(anim.GetBool("Attacking")) << "the first frame beyond the stopping distance";
    // The test raises this flag itself, to show that staying away leaves it alone.
    anim.SetBool("canidle", true);
    Frames(3);
    EXPECT_TRUE(anim.GetBool("canidle")) << "only an arrival clears it";

    // At distance 1 the character has arrived again, which starts the attack and clears canidle a
    // second time.
    Obj("Target")->GetTransform().SetPosition({1, 0, 0});
    Frames(1);
    EXPECT_TRUE(anim.GetBool("Attacking"));
    EXPECT_FALSE(anim.GetBool("canidle"));
    // The attack is cleared by hand while the target stays in range. It is not raised again,
    // because check still marks the arrival as dealt with.
    anim.SetBool("Attacking", false);
    Frames(2);
    EXPECT_FALSE(anim.GetBool("Attacking")) << "started once per arrival";
}

TEST_F(Staging, ATutorialCharacterWithoutATargetDoesNothing) {
    Enter(R"({"name": "Sparring", "position": [2, 0, 0], "components": [{"type": "NavMeshAgent"},
               {"type": "Animator", "fields": {"controller": "enemy_melee"}}, {"type": "Tutorial"}]})");
    // Raised beforehand so that any interference would show: a component that took the missing
    // target as out of reach could clear it.
    Comp<Animator>("Sparring").SetBool("Attacking", true);
    Frames(5);
    EXPECT_TRUE(Comp<Animator>("Sparring").GetBool("Attacking"));
    EXPECT_FALSE(Comp<Tutorial>("Sparring").check);
}

} // namespace
