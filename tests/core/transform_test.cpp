/*
 * Checks placement, parenting and look-up of transforms in a small world. A child's world values
 * come from its local ones and those of its ancestors, so the tests change a parent and read the
 * child. Changing the parent either keeps the world placement or, on request, the local values,
 * and is refused when it would make a loop. Positions and directions are compared within a
 * tolerance because they pass through several rotations.
 */
#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "support/log_capture.h"

using namespace platform;

namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class Transforms : public ::testing::Test {
protected:
    World world;
    testing_support::LogCapture log;
};

TEST_F(Transforms, ChildFollowsParentTranslationRotationAndScale) {
    GameObject& p = world.CreateObject("p");
    GameObject& c = world.CreateObject("c", &p.GetTransform());
    c.GetTransform().SetLocalPosition({0, 0, 1});
    p.GetTransform().SetPosition({10, 0, 0});
    // The child's local (0, 0, 1) is scaled by 2 to (0, 0, 2), turned by this yaw to (2, 0, 0) and
    // moved by the parent's (10, 0, 0), which gives (12, 0, 0).
    p.GetTransform().SetEulerAngles({0, 90, 0}); // forward turns to +X
    p.GetTransform().SetLocalScale({2, 2, 2});
    ExpectNear(c.GetTransform().Position(), {12, 0, 0});
    ExpectNear(c.GetTransform().Forward(), {1, 0, 0});
    ExpectNear(c.GetTransform().LossyScale(), {2, 2, 2});
    ExpectNear(c.GetTransform().InverseTransformPoint(c.GetTransform().Position()), {0, 0, 0});
}

TEST_F(Transforms, ReparentingKeepsWorldPlacementOrLocalOnRequest) {
    GameObject& a = world.CreateObject("a");
    a.GetTransform().SetPosition({5, 0, 0});
    a.GetTransform().SetEulerAngles({0, 45, 0});
    GameObject& b = world.CreateObject("b");
    b.GetTransform().SetPosition({1, 2, 3});
    b.GetTransform().SetEulerAngles({10, 20, 30});
    Quat before = b.GetTransform().Rotation();

    // By default the local position and rotation are rewritten so that the object stays where it
    // is in the world, even though the new parent is moved and turned.
    ASSERT_TRUE(b.GetTransform().SetParent(&a.GetTransform()));
    ExpectNear(b.GetTransform().Position(), {1, 2, 3});
    EXPECT_LT(Angle(b.GetTransform().Rotation(), before), 0.01f);
    EXPECT_EQ(a.GetTransform().ChildCount(), 1u);
    EXPECT_EQ(a.GetTransform().GetChild(0), &b.GetTransform());
    // An index past the last child gives null.
    EXPECT_EQ(a.GetTransform().GetChild(1), nullptr);

    // Read while still under a. With false the local values are kept, and without a parent they
    // are also the world values, so the object jumps to this position.
    Vec3 local = b.GetTransform().LocalPosition();
    ASSERT_TRUE(b.GetTransform().SetParent(nullptr, false));
    ExpectNear(b.GetTransform().Position(), local);
    EXPECT_EQ(a.GetTransform().ChildCount(), 0u);
}

TEST_F(Transforms, ReparentUnderOwnDescendantIsRefused) {
    GameObject& a = world.CreateObject("a");
    GameObject& b = world.CreateObject("b", &a.GetTransform());
    GameObject& c = world.CreateObject("c", &b.GetTransform());
    // a is already above c, so this would close a loop. The refusal must leave the existing links
    // as they were, which the two Parent checks confirm.
    EXPECT_FALSE(a.GetTransform().SetParent(&c.GetTransform()));
    EXPECT_FALSE(a.GetTransform().SetParent(&a.GetTransform()));
    EXPECT_EQ(a.GetTransform().Parent(), nullptr);
    EXPECT_EQ(c.GetTransform().Parent(), &b.GetTransform());
    EXPECT_TRUE(log.Contains("cannot be put under"));
}

TEST_F(Transforms, ReparentUnderInactiveParentDeactivatesInHierarchy) {
    GameObject& off = world.CreateObject("off");
    off.SetActive(false);
    GameObject& o = world.CreateObject("o");
    o.GetTransform().SetParent(&off.GetTransform());
    // The object's own switch is untouched; only its state in the hierarchy follows the parent,
    // and look-up by name goes by that state.
    EXPECT_TRUE(o.ActiveSelf());
    EXPECT_FALSE(o.ActiveInHierarchy());
    EXPECT_EQ(world.Find("o"), nullptr);
}

TEST_F(Transforms, LookAtMoveAndTurn) {
    GameObject& o = world.CreateObject("o");
    Transform& t = o.GetTransform();
    t.LookAt({0, 0, -10});
    ExpectNear(t.Forward(), {0, 0, -1});
    t.SetRotation(Quat::Identity());
    t.Rotate({0, 90, 0});
    t.Translate({0, 0, 2}); // own axes: forward is now +X
    ExpectNear(t.Position(), {2, 0, 0});
    // Moves along the world's Z although the object's own forward points to +X, so x stays 2 and z
    // becomes 2.
    t.Translate({0, 0, 2}, Space::World);
    ExpectNear(t.Position(), {2, 0, 2});
    t.LookAt({2, 5, 2}, Vec3::Forward()); // straight up: needs a different up axis
    ExpectNear(t.Forward(), {0, 1, 0});
}

TEST_F(Transforms, VersionMovesWithAncestors) {
    GameObject& p = world.CreateObject("p");
    GameObject& c = world.CreateObject("c", &p.GetTransform());
    uint32_t v = c.GetTransform().Version();
    p.GetTransform().SetPosition({1, 0, 0});
    // Only a difference is asked for: the parent's move must show in the child's version although
    // nothing was set on the child itself.
    EXPECT_NE(c.GetTransform().Version(), v);
}

TEST_F(Transforms, FindChildByPath) {
    GameObject& root = world.CreateObject("Canvas");
    GameObject& panel = world.CreateObject("Panel", &root.GetTransform());
    GameObject& button = world.CreateObject("Button", &panel.GetTransform());
    EXPECT_EQ(root.GetTransform().Find("Panel/Button"), &button.GetTransform());
    // A path starts at the direct children, so a name found deeper down does not match by itself.
    EXPECT_EQ(root.GetTransform().Find("Button"), nullptr);
    EXPECT_EQ(world.Find("Canvas/Panel/Button"), &button);
    EXPECT_EQ(world.Find("/Panel/Button"), nullptr) << "a leading slash anchors at the top";
    EXPECT_EQ(world.Find("/Canvas/Panel/Button"), &button);
}

} // namespace
