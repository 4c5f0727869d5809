/*
 * Steps a World in fixed 0.25 s frames and checks which state or clip its Animator and Animation
 * components report afterwards. The fixture installs an AnimSystem in the world before a test adds
 * components, and that system moves them on during World::Frame. A parameter set by a test
 * therefore shows its effect after the next frame, while Play and SetAnimationSet act at once.
 * Most state names, lengths and transitions come from JSON asset files, so the expected numbers
 * hold for those files. Warnings are read back from the log capture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/allocation_counter.h"
#include "platform/anim/anim_assets.h"
#include "platform/anim/anim_system.h"
#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/core/world.h"
#include "platform/data/asset_registry.h"
#include "support/log_capture.h"

using namespace platform;

namespace {

// Uses EXPECT because gtest's ASSERT macros return void and cannot stand in a function with a
// result. A file that does not load records a failure with its name and still hands back null.
std::shared_ptr<const AnimationSet> Load(const char* file) {
    auto set = AnimationSet::LoadFile(std::string(VELMORA_ASSET_DIR "/animation/") + file);
    EXPECT_NE(set, nullptr) << file;
    return set;
}

constexpr float kFrame = 0.25f; // exact in binary, so times add up exactly

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override { anim.Install(world); }

    // The set's default state is entered here, before a frame has run. The reference is to a
    // component of an object in the world, so it is good until that object is destroyed.
    Animator& Make(const std::shared_ptr<const AnimationSet>& set, const char* name = "hero") {
        Animator& a = world.CreateObject(name).AddComponent<Animator>();
        a.SetAnimationSet(set);
        return a;
    }
    // Rounds up to whole frames: Run(0.5f) makes two, and 0.3 would also make two and pass 0.5 s.
    // Expected values work out exactly when the time is a multiple of kFrame.
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) world.Frame(kFrame);
    }
    static std::string State(const Animator& a, int layer = 0) {
        return NameText(a.GetCurrentAnimatorStateInfo(layer).name);
    }
    static float Norm(const Animator& a, int layer = 0) { return a.GetCurrentAnimatorStateInfo(layer).normalisedTime; }

    // First member, so it exists before the world and the set loads below and is destroyed after
    // them. gtest builds a new fixture, and with it a new log and world, for each test.
    testing_support::LogCapture log;
    World world;
    AnimSystem anim;
    std::shared_ptr<const AnimationSet> fight = Load("player_fight.json");
    std::shared_ptr<const AnimationSet> rifle = Load("player_rifle.json");
    std::shared_ptr<const AnimationSet> enemy = Load("enemy_melee.json");
};

TEST_F(AnimatorTest, NormalisedTimeCountsLoopsAndNonLoopingStatesHoldAtOne) {
    Animator& a = Make(enemy);
    Run(5); // Idle loops every 2 s
    AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Idle"));
    EXPECT_TRUE(info.IsTag("idle"));
    EXPECT_FALSE(info.IsTag("Action"));
    EXPECT_FALSE(info.IsName("idle")) << "names and tags compare exactly";
    EXPECT_FLOAT_EQ(info.normalisedTime, 2.5f) << "two whole loops and half of the third";

    ASSERT_TRUE(a.Play("Die"));
    EXPECT_FLOAT_EQ(Norm(a), 0) << "Play enters the state at once, at its beginning";
    // Half the run after 0.75 s makes Die 1.5 s long; the 5 s that follow go well past its end.
    Run(0.75f);
    EXPECT_FLOAT_EQ(Norm(a), 0.5f);
    Run(5);
    EXPECT_EQ(State(a), "Die");
    EXPECT_FLOAT_EQ(Norm(a), 1) << "a state that does not loop stops at its end";

    // 1.5 means one loop done and half of the second. It is read before a frame runs, so no
    // transition has had a chance to leave the state.
    ASSERT_TRUE(a.Play("Attacking", 0, 1.5f));
    EXPECT_FLOAT_EQ(Norm(a), 1.5f) << "Play may start part-way, loops counted";
    EXPECT_FALSE(a.GetCurrentAnimatorStateInfo(3).IsName("Attacking")) << "no such layer: empty info";
}

TEST_F(AnimatorTest, BoolParametersDriveTransitions) {
    Animator& a = Make(enemy);
    EXPECT_TRUE(a.GetBool("canidle")) << "parameters start at their defaults";
    a.SetBool("canidle", false);
    EXPECT_EQ(State(a), "Idle") << "transitions are taken in the frame's animation pass";
    // None of this frame's 0.25 s goes to the state it enters, which is why the time is still 0
    // below.
    world.Frame(kFrame);
    EXPECT_EQ(State(a), "Run");
    EXPECT_FLOAT_EQ(Norm(a), 0) << "the new state starts at its beginning";

    a.SetBool("Attacking", true); // any-state transition
    world.Frame(kFrame);
    EXPECT_EQ(State(a), "Attacking");
    // Attacking stays true for these four frames. Entering the state again would put its time back
    // to 0; instead it reaches 1.0 of its 1.2 s.
    Run(1.0f);
    EXPECT_FLOAT_EQ(Norm(a), 1.0f / 1.2f) << "an any-state transition does not re-enter the state it is in";

    a.SetBool("Attacking", false);
    a.SetBool("canidle", true);
    world.Frame(kFrame);
    EXPECT_EQ(State(a), "Idle") << "every condition of a transition must hold";

    // No parameter changes from here on, so it is the time run that moves React on. Its end falls
    // after 0.25 s and no later than 0.5 s.
    ASSERT_TRUE(a.Play("React"));
    Run(0.25f);
    EXPECT_EQ(State(a), "React") << "exit time not reached";
    Run(0.25f);
    EXPECT_EQ(State(a), "Idle") << "exit time 1: leaves at the end of its run";
}

TEST_F(AnimatorTest, SwappedSetKeepsTheSameNamedStateElseItsDefault) {
    Animator& a = Make(fight);
    Run(1); // fight Idle is 2 s long
    // No frame runs between this call and the checks, so the flag is stored but no transition can
    // act on it. Idle is still the state that gets carried over, at 1 s of 2 s.
    a.SetBool("Attacking", true);
    a.SetAnimationSet(rifle);
    EXPECT_EQ(State(a), "Idle");
    EXPECT_FLOAT_EQ(Norm(a), 0.5f) << "the place in the run carries over to the rifle's Idle";
    EXPECT_TRUE(a.GetBool("Attacking")) << "a parameter in both sets keeps its value";
    EXPECT_FALSE(a.GetBool("Aiming")) << "a new parameter takes its default";
    EXPECT_EQ(a.LayerCount(), 2);
    EXPECT_FLOAT_EQ(a.GetLayerWeight(1), 0) << "layer weights come from the new set";
    EXPECT_EQ(State(a, 1), "Relaxed");

    // Layer 1 still has weight 0 here, so its states change whatever the weight. Attacking is
    // still true as well, yet the rifle's base layer stays in Idle.
    a.SetBool("Aiming", true);
    world.Frame(kFrame);
    EXPECT_EQ(State(a, 1), "Aim") << "upper layer follows its own transitions";
    EXPECT_EQ(State(a, 0), "Idle");

    ASSERT_TRUE(a.Play("Pick"));
    // Gives Pick some time, so that the 0 checked after the swap shows the place in the run is
    // dropped together with the state.
    Run(0.5f);
    a.SetAnimationSet(fight); // the fight set has no "Pick"
    EXPECT_EQ(State(a), "Idle");
    EXPECT_FLOAT_EQ(Norm(a), 0) << "a state missing from the new set gives way to the default";
    EXPECT_EQ(a.LayerCount(), 1);
    ASSERT_TRUE(a.Play("Holster"));
    EXPECT_EQ(State(a), "Holster");
}

TEST_F(AnimatorTest, UnknownNamesWarnOnceAndChangeNothing) {
    Animator& a = Make(fight, "Player");
    Run(0.5f);
    // The state and time from the first 0.5 s, a quarter of the 2 s Idle, must survive the failing
    // calls that follow. Play reports failure by its result and leaves the current state alone.
    EXPECT_FALSE(a.Play("Fly"));
    EXPECT_FALSE(a.Play("Fly"));
    EXPECT_FALSE(a.Play("Aim", 0)) << "Aim exists in no layer of this set";
    EXPECT_FALSE(a.Play("Idle", 4)) << "no layer 4";
    EXPECT_EQ(State(a), "Idle");
    EXPECT_FLOAT_EQ(Norm(a), 0.25f);
    // Setting and then reading the unknown name makes two calls, and the log may still hold just
    // one line for it.
    a.SetBool("canidle", true);
    EXPECT_FALSE(a.GetBool("canidle"));
    EXPECT_EQ(log.Count("Animator on 'Player': no state 'Fly'"), 1u);
    EXPECT_EQ(log.Count("no parameter 'canidle'"), 1u) << "one warning per name, not per call";
    EXPECT_TRUE(log.Contains("player_fight.json")) << "the warning names the set's file";

    // With no set there are no layers, states or parameters to find: Play fails and GetBool gives
    // false.
    Animator& empty = world.CreateObject("Empty").AddComponent<Animator>();
    EXPECT_FALSE(empty.Play("Idle"));
    EXPECT_FALSE(empty.GetBool("Attacking"));
    world.Frame(kFrame); // an animator without a set just waits
    EXPECT_EQ(empty.LayerCount(), 0);
}

TEST_F(AnimatorTest, AdvancesOnScaledTimeOnlyWhileEnabled) {
    Animator& a = Make(enemy);
    Animator& fast = Make(enemy, "fast");
    // Speed multiplies the frame time: 0.5 s at speed 2 is 1 s of the 2 s Idle, so 0.5 against
    // 0.25 for the plain one.
    fast.speed = 2;
    Run(0.5f);
    EXPECT_FLOAT_EQ(Norm(a), 0.25f);
    EXPECT_FLOAT_EQ(Norm(fast), 0.5f);

    world.GetClock().SetTimeScale(0);
    Run(1);
    EXPECT_FLOAT_EQ(Norm(a), 0.25f) << "frozen with game time";
    world.GetClock().SetTimeScale(1);

    a.SetEnabled(false);
    Run(1);
    EXPECT_FLOAT_EQ(Norm(a), 0.25f);
    a.SetEnabled(true);
    a.Object().SetActive(false);
    Run(1);
    EXPECT_FLOAT_EQ(Norm(a), 0.25f) << "an inactive object's animator holds";
    a.Object().SetActive(true);
    // The frozen, disabled and inactive seconds are not made up afterwards: these 0.5 s add 0.25
    // to the 0.25 held so far.
    Run(0.5f);
    EXPECT_FLOAT_EQ(Norm(a), 0.5f);

    // Disabling, deactivating and bringing back the first animator must not list it twice.
    EXPECT_EQ(anim.Animators().size(), 2u);
    GameObject* copy = world.Instantiate(fast.Object());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(anim.Animators().size(), 3u) << "a copy joins the system by itself";
    Animator* copied = copy->GetComponent<Animator>();
    EXPECT_EQ(State(*copied), "Idle");
    EXPECT_FLOAT_EQ(Norm(*copied), Norm(fast)) << "a copy of an object in play keeps its state";
    world.Destroy(&fast.Object());
    // The count is read after a further frame, so the test leaves open whether the animator goes
    // in Destroy or later.
    world.Frame(kFrame);
    EXPECT_EQ(anim.Animators().size(), 2u) << "destroyed animators leave";
}

TEST_F(AnimatorTest, ControllerFieldOfACopyResolvesThroughTheLibrary) {
    // The templates hold just an id. It is looked up in the shared library when a copy is made, so
    // the set is added before Instantiate.
    const AnimationSetAsset id = AnimationLibrary::Shared().Add(enemy);
    GameObject& tpl = world.CreateTemplate("Zombie");
    tpl.AddComponent<Animator>().controller = id;
    GameObject& broken = world.CreateTemplate("Broken");
    broken.AddComponent<Animator>().controller = AnimationSetAsset{12345};

    GameObject* z = world.Instantiate(tpl, {}, Quat::Identity());
    ASSERT_NE(z, nullptr);
    Animator* a = z->GetComponent<Animator>();
    ASSERT_EQ(a->GetAnimationSet(), enemy.get());
    EXPECT_EQ(State(*a), "Idle");
    a->SetAnimationSet(AnimationSetAsset{999});
    EXPECT_EQ(a->GetAnimationSet(), enemy.get()) << "an unknown id keeps the current set";

    GameObject* b = world.Instantiate(broken, {}, Quat::Identity());
    EXPECT_EQ(b->GetComponent<Animator>()->GetAnimationSet(), nullptr);
    EXPECT_TRUE(log.Contains("Animator on 'Broken(Clone)': field 'controller' names animation set 12345"));
    // The library is shared by the whole process, so the entry would otherwise still be there for
    // later tests.
    AnimationLibrary::Shared().Remove(id);
}

TEST_F(AnimatorTest, SceneAssetsLoadThroughTheWorldsRegistry) {
    const std::filesystem::path broken = std::filesystem::temp_directory_path() / "anim_test_broken.json";
    // Two faults in one file, a zero length and a repeated name, to check that both reach the log.
    // The temporary stream closes at the end of this statement, so the text is written before the
    // registry reads it.
    std::ofstream(broken) << R"({"layers": [{"states": [{"name": "A", "length": 0}, {"name": "A", "length": 1}]}]})";
    AssetRegistry registry;
    RegisterAnimationSetLoader(registry);
    registry.Add(AssetKind::AnimationSet, "enemy_melee", VELMORA_ASSET_DIR "/animation/enemy_melee.json");
    registry.Add(AssetKind::AnimationSet, "broken", broken.string());
    // The world gets a plain pointer to a local registry. The world belongs to the fixture and
    // outlives this function, so the service is cleared below before the registry goes out of
    // scope.
    world.SetService<AssetRegistry>(&registry);

    GameObject& tpl = world.CreateTemplate("Zombie");
    tpl.AddComponent<Animator>().controller = registry.Find<AssetKind::AnimationSet>("enemy_melee");
    Animator& a = *world.Instantiate(tpl)->GetComponent<Animator>();
    ASSERT_NE(a.GetAnimationSet(), nullptr);
    EXPECT_EQ(State(a), "Idle");
    Animator& b = *world.Instantiate(tpl)->GetComponent<Animator>();
    EXPECT_EQ(b.GetAnimationSet(), a.GetAnimationSet()) << "one loaded set, shared";

    a.SetAnimationSet(registry.Find<AssetKind::AnimationSet>("broken"));
    EXPECT_EQ(State(a), "Idle") << "a faulty file leaves the current set in place";
    // A count of one also means that the animator's own line, checked next, does not repeat the
    // file name.
    EXPECT_EQ(log.Count("anim_test_broken.json"), 1u) << "one line from the registry, with both problems";
    EXPECT_TRUE(log.Contains("Animator on 'Zombie(Clone)': animation set"));
    EXPECT_TRUE(log.Contains("states[0].length': wrong value type: must lie between 1e-06 and 3e+38 (got 0); "));
    EXPECT_TRUE(log.Contains("states[1].name': bad structure: state 'A' is listed twice"));
    world.SetService<AssetRegistry>(nullptr);
    std::filesystem::remove(broken);
}

TEST_F(AnimatorTest, WithoutASystemAnAnimatorHoldsAndSaysSo) {
    // A world of its own, because the fixture's has the system installed. The set is accepted and
    // its state can be read, but a frame adds no time.
    World bare;
    Animator& a = bare.CreateObject("Lonely").AddComponent<Animator>();
    a.SetAnimationSet(enemy);
    bare.Frame(kFrame);
    EXPECT_FLOAT_EQ(Norm(a), 0);
    EXPECT_EQ(log.Count("Animator on 'Lonely': the world has no animation system"), 1u);
}

TEST_F(AnimatorTest, SteadyFramesAllocateNothing) {
    for (int i = 0; i < 50; ++i) Make(i % 2 ? enemy : fight, "npc");
    Animation& player = world.CreateObject("fx").AddComponent<Animation>();
    player.AddClip("Fire", 1.0f, WrapMode::Loop);
    player.Play("Fire");
    // Runs before counting starts, so memory taken in the first frames is left out of the count.
    Run(1);
    testing_support::StartCountingNews();
    for (int i = 0; i < 60; ++i) {
        // True for frames 0 to 9, false for 10 to 19, and so on, so the counted stretch includes
        // transitions as well as plain advances.
        for (Animator* a : anim.Animators()) a->SetBool("Attacking", i % 20 < 10);
        world.Frame(kFrame);
    }
    EXPECT_EQ(testing_support::StopCountingNews(), 0);
}

// ---------------------------------------------------------------------------
// The legacy clip player

struct WrapCase {
    WrapMode wrap;
    bool playingAfter;  // after 1.25 runs of the clip
    float clipTime;     // seconds into the run then
};

TEST_F(AnimatorTest, ClipPlayerWrapModes) {
    // The clip is 2 s long and runs for 2.5 s. Once has stopped and reads 0; Loop is 0.5 s into
    // its second run; PingPong is 0.5 s into the way back, so 2 - 0.5 = 1.5; ClampForever stays at
    // the end, 2, and still counts as playing.
    const WrapCase cases[] = {
        {WrapMode::Once, false, 0},
        {WrapMode::Loop, true, 0.5f},
        {WrapMode::PingPong, true, 1.5f},
        {WrapMode::ClampForever, true, 2},
    };
    for (const WrapCase& c : cases) {
        // A new object per mode keeps the cases apart; players from earlier passes stay in the
        // same world.
        Animation& p = world.CreateObject(WrapModeName(c.wrap)).AddComponent<Animation>();
        p.AddClip("Ray", 2, c.wrap);
        ASSERT_TRUE(p.Play("Ray"));
        Run(2.5f);
        EXPECT_EQ(p.IsPlaying("Ray"), c.playingAfter) << WrapModeName(c.wrap);
        EXPECT_EQ(p.IsPlaying(), c.playingAfter) << WrapModeName(c.wrap);
        EXPECT_FLOAT_EQ(p.ClipTime("Ray"), c.clipTime) << WrapModeName(c.wrap);
    }
}

TEST_F(AnimatorTest, ClipPlayerPlaysOneClipAtATimeFromItsSetFile) {
    const AnimationSetAsset id = AnimationLibrary::Shared().Add(Load("effects_showcase.json"));
    GameObject& tpl = world.CreateTemplate("Showcase");
    Animation& t = tpl.AddComponent<Animation>();
    t.clips = id;
    // Names the clip to start without a Play call; the copy is playing it straight after
    // Instantiate, before a frame has run.
    t.clip = "Magic";
    GameObject* o = world.Instantiate(tpl, {}, Quat::Identity());
    Animation& p = *o->GetComponent<Animation>();
    EXPECT_EQ(p.ClipCount(), 3);
    EXPECT_TRUE(p.IsPlaying("Magic")) << "plays its clip when enabled";
    Run(1);
    ASSERT_TRUE(p.Play("Fire"));
    EXPECT_FALSE(p.IsPlaying("Magic")) << "playing a clip stops the other";
    EXPECT_TRUE(p.IsPlaying("Fire"));
    Run(3);
    EXPECT_FALSE(p.IsPlaying()) << "a clip that plays once stops at its end (3 s)";
    EXPECT_FALSE(p.Play("Smoke"));
    EXPECT_TRUE(log.Contains("Animation on 'Showcase(Clone)': no clip 'Smoke'"));
    p.Play("Ray");
    // Fire is in the set but is not the clip being played, so naming it changes nothing.
    p.Stop("Fire");
    EXPECT_TRUE(p.IsPlaying("Ray")) << "stopping another clip leaves this one";
    p.Stop();
    EXPECT_FALSE(p.IsPlaying());
    AnimationLibrary::Shared().Remove(id);
}

TEST_F(AnimatorTest, ClipPlayerWrapFieldOverridesTheClipsAndRejectsBadNames) {
    GameObject& tpl = world.CreateTemplate("Looper");
    tpl.AddComponent<Animation>().wrapMode = "Loop";
    GameObject& bad = world.CreateTemplate("Odd");
    bad.AddComponent<Animation>().wrapMode = "sometimes";
    Animation& p = *world.Instantiate(tpl)->GetComponent<Animation>();
    // No wrap mode is passed, so the field decides. Three runs of the 1 s clip go by below.
    p.AddClip("Fire", 1);
    p.Play("Fire");
    Run(3);
    EXPECT_TRUE(p.IsPlaying("Fire"));
    // The name is checked when the copy is made: no clip is added and nothing is played, yet the
    // message is logged.
    world.Instantiate(bad);
    EXPECT_TRUE(log.Contains("Animation on 'Odd(Clone)': field 'wrapMode' is 'sometimes'"));
}

} // namespace
