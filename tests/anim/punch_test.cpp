// A punch swings the hand's trigger volume into a target and back out: physics
// sees the hand where the animation put it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/anim/anim_system.h"
#include "platform/anim/animator.h"
#include "platform/anim/pose_clips.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics_system.h"
#include "support/log_capture.h"

using namespace platform;

namespace {

constexpr float kFrame = 1 / 50.f;

// Arm at shoulder height, hanging down; the punch raises it straight ahead and back.
const char* const kClips = R"({ "interpolation": "linear", "clips": [
  { "name": "stand", "length": 1, "bones": { "Shoulder/Arm": { "rotation": [[0, 0, 0, 0]] } } },
  { "name": "punch", "length": 0.6, "fade": 0, "bones": {
      "Shoulder/Arm": { "rotation": [[0, 0, 0, 0], [0.2, -90, 0, 0], [0.3, -90, 0, 0], [0.6, 0, 0, 0]] } } } ] })";
const char* const kSet = R"({ "parameters": [], "layers": [ { "name": "Base", "default": "Idle", "states": [
  {"name": "Idle", "tag": "idle", "length": 1, "loop": true, "clip": "stand"},
  {"name": "Attacking", "tag": "Action", "length": 0.6, "clip": "punch"} ],
  "transitions": [ {"from": "Attacking", "to": "Idle", "exitTime": 1.0} ] } ] })";

// Records each trigger event with where the hand was drawn when physics reported it.
class Target : public Component {
public:
    Transform* hand = nullptr;
    std::vector<std::pair<std::string, bool>>* events = nullptr;
    std::function<bool()> handInside;
    void OnTriggerEnter(Collider&) override { events->push_back({"enter", handInside()}); }
    void OnTriggerExit(Collider&) override { events->push_back({"exit", handInside()}); }
};

TEST(Punch, TheHandsTriggerEntersTheTargetDuringThePunchAndLeavesAfter) {
    testing_support::LogCapture log;
    World world;
    PhysicsSystem physics;
    AnimSystem anim;
    physics.Install(world);
    anim.Install(world);
    ProblemList problems;
    auto clips = PoseClips::Parse(kClips, "punch_clips.json", problems);
    ASSERT_TRUE(clips);
    const PoseClipsAsset clipsId = PoseClipsLibrary::Shared().Add(clips);

    GameObject& fighter = world.CreateObject("fighter");
    Transform& shoulder = world.CreateObject("Shoulder", &fighter.GetTransform()).GetTransform();
    shoulder.SetLocalPosition({0, 1.4f, 0});
    Transform& arm = world.CreateObject("Arm", &shoulder).GetTransform();
    Transform& hand = world.CreateObject("Hand", &arm).GetTransform();
    hand.SetLocalPosition({0, -0.6f, 0});
    CapsuleCollider& hitVolume = hand.Owner().AddComponent<CapsuleCollider>();
    hitVolume.isTrigger = true;
    hitVolume.radius = 0.06f;
    hitVolume.height = 0.2f;

    // A target standing just beyond the reach of the hanging arm, level with the shoulder.
    GameObject& target = world.CreateObject("target");
    target.GetTransform().SetPosition({0, 1.4f, 0.6f});
    BoxCollider& body = target.AddComponent<BoxCollider>();
    body.isTrigger = true;
    body.size = {0.3f, 0.3f, 0.3f};
    // Whether the hand's capsule, where it is drawn now, overlaps the target's box.
    auto inside = [&] {
        const Vec3 c = target.GetTransform().Position();
        const Vec3 half{0.15f, 0.15f, 0.15f};
        const float reach = hitVolume.height / 2 - hitVolume.radius;
        const Vec3 axis = hand.Up();
        for (int k = 0; k <= 20; ++k) {
            const Vec3 p = hand.Position() + axis * (reach * (k / 10.0f - 1));
            const Vec3 d{std::max(0.0f, std::fabs(p.x - c.x) - half.x), std::max(0.0f, std::fabs(p.y - c.y) - half.y),
                         std::max(0.0f, std::fabs(p.z - c.z) - half.z)};
            if (Length(d) < hitVolume.radius) return true;
        }
        return false;
    };
    std::vector<std::pair<std::string, bool>> events;
    Target& t = target.AddComponent<Target>();
    t.hand = &hand;
    t.events = &events;
    t.handInside = inside;

    Animator& a = fighter.AddComponent<Animator>();
    a.poses = clipsId;
    a.SetAnimationSet(AnimationSet::FromJson(kSet, "punch_set.json"));

    for (int i = 0; i < 10; ++i) world.Frame(kFrame);
    EXPECT_TRUE(events.empty()) << "standing, the hand hangs far from the target";

    ASSERT_TRUE(a.Play("Attacking"));
    int firstInsideFrame = -1, enterFrame = -1, exitFrame = -1, lastInsideFrame = -1;
    for (int i = 0; i < 50; ++i) {
        const size_t before = events.size();
        world.Frame(kFrame);
        for (size_t e = before; e < events.size(); ++e) {
            if (events[e].first == "enter" && enterFrame < 0) enterFrame = i;
            if (events[e].first == "exit" && exitFrame < 0) exitFrame = i;
        }
        if (inside()) {
            if (firstInsideFrame < 0) firstInsideFrame = i;
            lastInsideFrame = i;
        }
    }
    ASSERT_EQ(events.size(), 2u) << "one enter and one exit";
    EXPECT_EQ(events[0].first, "enter");
    EXPECT_EQ(events[1].first, "exit");
    EXPECT_TRUE(events[0].second) << "physics reported the hit while the drawn hand was in the target";
    EXPECT_FALSE(events[1].second) << "and the leaving once the drawn hand was out";
    ASSERT_GE(firstInsideFrame, 0);
    // The pose is drawn at the end of a frame; the next frame's physics step sees it.
    EXPECT_EQ(enterFrame, firstInsideFrame + 1);
    // Leaving may take one step more: the physics shapes keep a contact margin of a few millimetres.
    EXPECT_GE(exitFrame, lastInsideFrame + 1);
    EXPECT_LE(exitFrame, lastInsideFrame + 2);
    EXPECT_EQ(NameText(a.GetCurrentAnimatorStateInfo(0).name), "Idle") << "the punch is over";
    PoseClipsLibrary::Shared().Remove(clipsId);
}

} // namespace
