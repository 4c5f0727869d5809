// Pose clips on a small skeleton: sampling, cross-fades, masked layers, holding,
// stepping with the ground covered, the legacy player, and clip file problems.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/anim/anim_system.h"
#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/anim/pose_clips.h"
#include "platform/anim/pose_rig.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "support/allocation_counter.h"
#include "support/log_capture.h"

using namespace platform;

namespace {

constexpr float kFrame = 0.125f; // exact in binary

// A key is [time, x, y, z]. Position keys are added to the bone's rest place, so Hips at rest
// height 1 with a key of y 1 stands at 2; rotation keys are in degrees. A bone with a single key
// holds that value throughout. The walk blend goes from still at 0 m/s to step at 2 m/s, and one
// run of step covers its stride of 2 m.
const char* const kClips = R"({
  "interpolation": "linear",
  "masks": { "Upper": ["Hips/Spine"] },
  "clips": [
    { "name": "swing", "length": 1, "bones": {
        "Hips/Spine/Arm": { "rotation": [[0, 0, 0, 0], [1, -90, 0, 0]] },
        "Hips": { "position": [[0, 0, 0, 0], [0.5, 0, 1, 0], [1, 0, 0, 0]] } } },
    { "name": "smooth", "length": 1, "interpolation": "smooth", "bones": {
        "Hips": { "position": [[0, 0, 0, 0], [0.5, 0, 1, 0], [1, 0, 0, 0]] } } },
    { "name": "raise", "length": 1, "fade": 0.5, "bones": {
        "Hips/Spine/Arm": { "rotation": [[0, 0, 0, -90]] },
        "Hips/Leg": { "rotation": [[0, 45, 0, 0]] } } },
    { "name": "still", "length": 1, "fade": 0.5, "bones": { "Hips/Spine/Arm": { "rotation": [[0, 0, 0, 0]] } } },
    { "name": "step", "length": 1, "stride": 2, "fade": 0, "bones": {
        "Hips/Leg": { "rotation": [[0, 0, 0, 0], [1, 90, 0, 0]] } } },
    { "name": "walk", "blend": [ {"clip": "still", "speed": 0}, {"clip": "step", "speed": 2} ] }
  ]
})";

// There are no transitions, so states change by Play alone. Swing is the one state that does not
// loop. The second layer has the same name as the mask in kClips and starts at weight 0, so it
// shows nothing until a test raises the weight.
const char* const kSet = R"({
  "parameters": [],
  "layers": [
    { "name": "Base", "default": "Still", "states": [
        {"name": "Still", "length": 1, "loop": true, "clip": "still"},
        {"name": "Swing", "length": 1, "clip": "swing"},
        {"name": "Raise", "length": 1, "loop": true, "clip": "raise"},
        {"name": "Walk",  "length": 1, "loop": true, "clip": "walk"} ] },
    { "name": "Upper", "weight": 0, "default": "Raise", "states": [
        {"name": "Raise", "length": 1, "loop": true, "clip": "raise"} ] }
  ]
})";

// Rotation about X of a bone, degrees, from its local rotation.
float AngleAbout(Quat q, Vec3 axis) {
    // For a unit axis, s is the sine of half the angle and q.w its cosine, so atan2 gives the half
    // angle with its sign. A turn of -90 about X has x = -0.707 and w = 0.707, which gives -45,
    // doubled to -90. The negated quaternion is the same rotation but would read 270.
    const float s = q.x * axis.x + q.y * axis.y + q.z * axis.z;
    return 2 * std::atan2(s, q.w) * 57.29578f;
}

// Hips holds Spine and Leg, and Spine holds Arm; the object names must match bone paths in kClips
// such as Hips/Spine/Arm. The hero starts without an animation component, so a test can give it an
// Animator, the legacy player or a bare PoseRig.
class Pose : public ::testing::Test {
protected:
    void SetUp() override {
        anim.Install(world);
        ProblemList problems;
        clips = PoseClips::Parse(kClips, "test_clips.json", problems);
        ASSERT_TRUE(clips) << (problems.empty() ? "" : FormatProblem(problems.front()));
        // Components refer to clips by id, so the parsed clips go into the shared library before a
        // test sets that id on one.
        clipsId = PoseClipsLibrary::Shared().Add(clips);
        set = AnimationSet::FromJson(kSet, "test_set.json");
        ASSERT_TRUE(set);

        hero = &world.CreateObject("hero");
        hips = &Bone("Hips", {0, 1, 0}, hero->GetTransform());
        spine = &Bone("Spine", {0, 0.2f, 0}, *hips);
        arm = &Bone("Arm", {0.2f, 0.2f, 0}, *spine);
        leg = &Bone("Leg", {0.1f, -0.1f, 0}, *hips);
    }
    // gtest runs TearDown after a failed ASSERT too, so the clips do not stay in the shared
    // library for later tests.
    void TearDown() override { PoseClipsLibrary::Shared().Remove(clipsId); }

    Transform& Bone(const char* name, Vec3 at, Transform& parent) {
        Transform& t = world.CreateObject(name, &parent).GetTransform();
        t.SetLocalPosition(at);
        return t;
    }
    // The animator starts in Still, which keeps the arm unturned.
    Animator& MakeAnimator() {
        Animator& a = hero->AddComponent<Animator>();
        a.poses = clipsId;
        a.SetAnimationSet(set);
        return a;
    }
    // Eight frames make 1 s, one run of a state in kSet.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) world.Frame(kFrame);
    }
    // These read one axis at a time and suit bones turned about that axis alone, as the clips here
    // turn them.
    float ArmX() const { return AngleAbout(arm->LocalRotation(), {1, 0, 0}); }
    float ArmZ() const { return AngleAbout(arm->LocalRotation(), {0, 0, 1}); }
    float LegX() const { return AngleAbout(leg->LocalRotation(), {1, 0, 0}); }

    testing_support::LogCapture log;
    World world;
    AnimSystem anim;
    std::shared_ptr<const PoseClips> clips;
    PoseClipsAsset clipsId;
    std::shared_ptr<const AnimationSet> set;
    GameObject* hero = nullptr;
    Transform *hips = nullptr, *spine = nullptr, *arm = nullptr, *leg = nullptr;
};

TEST_F(Pose, AClipSampledAtATableOfTimesPlacesTheBones) {
    // Drives the rig directly, with no animator and no frames, so the time given is the time
    // sampled.
    PoseRig rig;
    ASSERT_EQ(rig.Bind(*hero, clips, {}), 0u);
    struct Case {
        const char* clip;
        float time;
        float hipsY; // rest 1, plus the key
        float armX;  // degrees
    };
    // At 0.25 s, swing is half-way between its first two hip keys, so 1 + 0.5, and a quarter of
    // the way to -90 degrees, so -22.5. Smooth gives 0.5625 there instead of 0.5: with the first
    // key repeated, the keys 0, 0, 1, 0 weighted -1, 9, 9, -1 over 16 make 9/16, as on a
    // Catmull-Rom curve.
    const Case cases[] = {
        {"swing", 0, 1, 0},         {"swing", 0.25f, 1.5f, -22.5f}, {"swing", 0.5f, 2, -45},
        {"swing", 0.75f, 1.5f, -67.5f}, {"swing", 1, 1, -90},       {"swing", 3, 1, -90}, // past the end: the last key
        {"smooth", 0.25f, 1.5625f, 0}, {"smooth", 0.5f, 2, 0},     {"smooth", 0.75f, 1.5625f, 0},
    };
    // One rig serves all the cases, so leftovers would show: the last swing case leaves the arm at
    // -90 degrees, and the smooth cases, which have no arm keys, must bring it back to 0.
    for (const Case& c : cases) {
        // The pose is gathered between Begin and Write: a clip is added with its weight, EndLayer
        // closes the layer with the layer's weight, and the bones are read after Write.
        rig.Begin();
        rig.Add(clips->Find(c.clip), c.time, 1);
        rig.EndLayer(0, 1);
        rig.Write();
        EXPECT_NEAR(hips->LocalPosition().y, c.hipsY, 1e-4f) << c.clip << " at " << c.time;
        EXPECT_NEAR(hips->LocalPosition().x, 0, 1e-6f);
        EXPECT_NEAR(ArmX(), c.armX, 1e-2f) << c.clip << " at " << c.time << " (a bone the clip leaves out is at rest)";
        EXPECT_NEAR(arm->LocalPosition().x, 0.2f, 1e-6f) << "rest placement kept under the rotation";
    }
}

TEST_F(Pose, EnteringAStateCrossFadesOverItsClipsFade) {
    Animator& a = MakeAnimator();
    Run(2);
    EXPECT_NEAR(ArmZ(), 0, 1e-3f);
    ASSERT_TRUE(a.Play("Raise")); // raise: arm to -90 about Z, fade 0.5 s
    float last = 0;
    // The 0.5 s fade takes four frames, so frame 2 is 0.25 s in and the arm is at -45 of its -90
    // degrees.
    for (int i = 1; i <= 4; ++i) {
        Run(1);
        const float z = ArmZ();
        EXPECT_LT(z, last) << "the fade moves one way, frame " << i;
        last = z;
        if (i == 2) {
            EXPECT_NEAR(z, -45, 0.1f) << "half-way through the fade, half of each";
        }
    }
    EXPECT_NEAR(ArmZ(), -90, 1e-2f) << "the fade is over after 0.5 s";
    EXPECT_NEAR(LegX(), 45, 1e-2f);
}

TEST_F(Pose, AMaskedLayerMovesOnlyItsBones) {
    Animator& a = MakeAnimator();
    // The raise clip also turns the leg by 45 degrees, so a leg that stays at 0 shows the mask at
    // work. The base layer remains in Still.
    a.SetLayerWeight(1, 1);
    Run(2);
    EXPECT_NEAR(ArmZ(), -90, 1e-2f) << "the arm is under Hips/Spine: the layer moves it";
    EXPECT_NEAR(LegX(), 0, 1e-3f) << "the leg is outside the mask: the base layer keeps it";
    a.SetLayerWeight(1, 0.5f);
    // One frame is enough: a changed layer weight counts in full at the next frame, with no fade.
    Run(1);
    EXPECT_NEAR(ArmZ(), -45, 0.1f) << "by the layer's weight";
    a.SetLayerWeight(1, 0);
    Run(1);
    EXPECT_NEAR(ArmZ(), 0, 1e-3f);
}

TEST_F(Pose, ANonLoopingStateHoldsItsLastPoseAndTimeScaleZeroHoldsAll) {
    Animator& a = MakeAnimator();
    Run(1);
    ASSERT_TRUE(a.Play("Swing"));
    Run(24); // 3 s of a 1 s state
    EXPECT_NEAR(ArmX(), -90, 1e-2f);
    EXPECT_NEAR(hips->LocalPosition().y, 1, 1e-4f);
    EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).normalisedTime, 1);

    // Playing the state it is already in starts it again from 0; otherwise it would stay held at
    // its end.
    ASSERT_TRUE(a.Play("Swing"));
    Run(4); // half-way
    const Quat held = arm->LocalRotation();
    ASSERT_TRUE(world.GetClock().SetTimeScale(0));
    Run(10);
    EXPECT_EQ(arm->LocalRotation(), held) << "frozen time, frozen bones";
    // The fade needs time to pass, and none does, so Raise has no share in the pose after this
    // frame.
    ASSERT_TRUE(a.Play("Raise"));
    Run(1);
    EXPECT_EQ(arm->LocalRotation(), held) << "a state played while time stands still starts its fade, no further";
    world.GetClock().SetTimeScale(1);
    // Four frames are the whole 0.5 s fade of raise, counted from when time moves again.
    Run(4);
    EXPECT_NEAR(ArmZ(), -90, 1e-2f);
}

TEST_F(Pose, ABlendStepsWithTheGroundCovered) {
    Animator& a = MakeAnimator();
    ASSERT_TRUE(a.Play("Walk"));
    Run(1);
    // 2 m/s: the stepping clip alone; its stride is 2 m, so 1 m covered is half a run (45 degrees).
    for (int i = 0; i < 4; ++i) {
        // Moving before the frame lets that frame see 0.25 m covered in 0.125 s, which is 2 m/s.
        // Steps follow distance and not the clock: five frames have passed by the check, and by
        // time alone the leg would be near 56 degrees (0.625 of 90) instead of 45.
        hero->GetTransform().SetPosition(hero->GetTransform().Position() + Vec3{0, 0, 2 * kFrame});
        Run(1);
    }
    EXPECT_NEAR(a.MeasuredSpeed(), 2, 1e-3f);
    EXPECT_NEAR(LegX(), 45, 0.5f);
    // Twice the speed: twice the step rate (another half run in half the time).
    for (int i = 0; i < 2; ++i) {
        // Two frames of 0.5 m add 1 m to the 1 m before, a full stride. The speed of 4 lies above
        // the blend's fastest entry, 2, so the stepping clip stays alone and runs faster.
        hero->GetTransform().SetPosition(hero->GetTransform().Position() + Vec3{0, 0, 4 * kFrame});
        Run(1);
    }
    EXPECT_NEAR(LegX(), 0, 0.5f) << "a whole run: back to the first key";
    // Standing: the stepping clip fades out and nothing steps.
    Run(4);
    EXPECT_NEAR(a.MeasuredSpeed(), 0, 1e-3f);
    EXPECT_NEAR(LegX(), 0, 0.5f);
}

TEST_F(Pose, SteadyFramesAllocateNothing) {
    Animator& a = MakeAnimator();
    a.SetLayerWeight(1, 0.5f);
    Run(4);
    a.Play("Raise");
    // Lets the fade into Raise finish and the first frames take what memory they need before
    // counting starts.
    Run(8);
    testing_support::StartCountingNews();
    for (int i = 0; i < 40; ++i) {
        // Switches at frames 0, 10, 20 and 30, so state changes fall inside the counted stretch
        // while the upper layer is at half weight.
        if (i % 10 == 0) a.Play(i % 20 == 0 ? "Swing" : "Walk");
        // 0.1 m in 0.125 s is 0.8 m/s, between the blend's 0 and 2, so Walk has both of its clips
        // to mix.
        hero->GetTransform().SetPosition({0, 0, i * 0.1f});
        world.Frame(kFrame);
    }
    EXPECT_EQ(testing_support::StopCountingNews(), 0);
}

TEST_F(Pose, TheLegacyPlayerPlaysPoseClips) {
    Animation& player = hero->AddComponent<Animation>();
    // These fields are set on a live component, after AddComponent, and Play still goes by them.
    // No AddClip call is needed.
    player.poses = clipsId;
    player.wrapMode = "clampforever";
    ASSERT_TRUE(player.Play("swing")) << "the pose file's clips are the player's clips";
    Run(4);
    EXPECT_TRUE(player.IsPlaying("swing"));
    EXPECT_NEAR(ArmX(), -45, 1e-2f);
    EXPECT_NEAR(hips->LocalPosition().y, 2, 1e-4f);
    // Makes 12 frames in all, 1.5 s of a 1 s clip.
    Run(8);
    EXPECT_NEAR(ArmX(), -90, 1e-2f) << "held at its end";
}

TEST(PoseClipFiles, ProblemsNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* expected; // in the formatted problem
    };
    const Case cases[] = {
        {"{\n \"clips\": [\n", "clips.json:3:"},
        {"{\n \"clips\": [ { \"name\": \"a\", \"length\": 1,\n  \"bonez\": {} } ] }", "clips.json:3: field 'clips[0].bonez'"},
        {"{\n \"clips\": [ { \"name\": \"a\", \"length\": 1, \"bones\": { \"Hips\": { \"rotation\":\n"
         "  [[0, 0, 0, 0],\n   [0.5, 1, 2]] } } } ] }",
         "clips.json:4: field 'clips[0].bones.Hips.rotation[1]'"},
        {"{\n \"clips\": [ { \"name\": \"a\", \"length\": 1, \"bones\": { \"Hips\": { \"position\":\n"
         "  [[0.5, 0, 0, 0],\n   [0.25, 1, 2, 3]] } } } ] }",
         "rising time order"},
        {"{\n \"clips\": [ { \"name\": \"a\", \"length\": 1, \"bones\": { \"Hips\": { \"scale\":\n"
         "  [[2, 1, 1, 1]] } } } ] }",
         "clips.json:3: field 'clips[0].bones.Hips.scale[0]'"},
        {"{\n \"clips\": [\n  { \"name\": \"w\", \"blend\": [ {\"clip\": \"run\", \"speed\": 1} ] } ] }",
         "clips.json:3: field 'clips[0].blend[0].clip': dangling reference"},
        {"{ \"interpolation\": \"cubic\",\n \"clips\": [ { \"name\": \"a\", \"length\": 1, \"bones\": {} } ] }",
         "clips.json:1: field 'interpolation'"},
        {"{\n \"clips\": [ { \"name\": \"a\", \"bones\": {} } ] }", "field 'clips[0].length'"},
        {"{\n \"clips\": [ { \"name\": \"a\", \"length\": 1, \"bones\": {} },\n  { \"name\": \"a\", \"length\": 1, \"bones\": {} } ] }",
         "clips.json:3: field 'clips[1].name'"},
    };
    for (const Case& c : cases) {
        ProblemList problems;
        // Parse gives null when it finds a problem. All problems are joined into one text, so the
        // expected part may come from any of them and others may stand beside it.
        EXPECT_FALSE(PoseClips::Parse(c.text, "clips.json", problems)) << c.text;
        std::string all;
        for (const ContentProblem& p : problems) all += FormatProblem(p) + "\n";
        EXPECT_NE(all.find(c.expected), std::string::npos) << "expected '" << c.expected << "' in:\n" << all;
    }
}

} // namespace
