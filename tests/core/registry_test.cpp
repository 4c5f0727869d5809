/*
 * Exercises how a world finds, copies and frees game objects: by tag, by name, through the
 * hierarchy and through weak references. Each test gets a fresh world from the fixture, builds a
 * few objects and compares look-ups before and after a change. Destruction has two steps that the
 * tests depend on: Destroy marks an object, which tag look-ups then skip, and the next Frame frees
 * it, after which references to it read as empty.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/world.h"
#include "support/log_capture.h"

using namespace platform;

namespace {

// The empty Update gives a live component something to be called for, which is what makes the
// update list size of 0 expected for a template worth checking.
struct Health : Component {
    int hp = 100;
    void Update() override {}
};

class Registry : public ::testing::Test {
protected:
    std::vector<std::string> Names(std::string_view tag) {
        // The same vector is passed on each call, so the exact lists expected below hold only if
        // the look-up replaces its contents instead of adding to them.
        world.FindAllWithTag(tag, found);
        std::vector<std::string> names;
        for (GameObject* o : found) names.push_back(o->Name());
        return names;
    }
    World world;
    std::vector<GameObject*> found;
    testing_support::LogCapture log;
};

using Names_ = std::vector<std::string>;

TEST_F(Registry, TagLookUpKeepsCreationOrderThroughDestroyAndRetag) {
    GameObject* objs[5];
    for (int i = 0; i < 5; ++i) {
        objs[i] = &world.CreateObject("e" + std::to_string(i));
        objs[i]->SetTag("Enemy");
    }
    world.Destroy(objs[1]);
    EXPECT_EQ(Names("Enemy"), (Names_{"e0", "e2", "e3", "e4"})) << "pending destruction is not found";
    world.Frame(1 / 60.f);
    // e3 is tagged before e0 on purpose: a list kept in tagging order would give e3, e0.
    objs[3]->SetTag("Player");
    objs[0]->SetTag("Player");
    EXPECT_EQ(Names("Enemy"), (Names_{"e2", "e4"}));
    EXPECT_EQ(Names("Player"), (Names_{"e0", "e3"})) << "re-tagging keeps creation order, not tag order";
    objs[3]->SetTag("Enemy");
    EXPECT_EQ(Names("Enemy"), (Names_{"e2", "e3", "e4"}));
    EXPECT_EQ(world.FindWithTag("Player"), objs[0]);
    objs[0]->SetActive(false);
    EXPECT_EQ(world.FindWithTag("Player"), nullptr) << "inactive objects are not found";
    EXPECT_EQ(world.CountWithTag("Enemy"), 3u);
    EXPECT_EQ(objs[2]->Tag(), "Enemy");
    EXPECT_TRUE(objs[2]->CompareTag("Enemy"));
    EXPECT_FALSE(objs[2]->CompareTag(""));
}

TEST_F(Registry, FindByNameIsFirstActiveInCreationOrderAndFollowsRenames) {
    GameObject& a = world.CreateObject("GameManager");
    GameObject& b = world.CreateObject("GameManager");
    EXPECT_EQ(world.Find("GameManager"), &a);
    // The rename has to move a from one name to the other at once, with no frame in between; b
    // then becomes the first object of the old name.
    a.SetName("Old");
    EXPECT_EQ(world.Find("GameManager"), &b);
    EXPECT_EQ(world.Find("Old"), &a);
    EXPECT_EQ(world.Find("Nobody"), nullptr);
}

TEST_F(Registry, CopiesAreNamedCloneAndCarryChildrenAndComponents) {
    GameObject& tpl = world.CreateTemplate("Zombie");
    tpl.SetTag("Enemy");
    tpl.SetLayer(15);
    tpl.AddComponent<Health>().hp = 7;
    GameObject& arm = world.CreateTemplate("Arm");
    arm.GetTransform().SetParent(&tpl.GetTransform());
    // With the copy's root placed at x = 10, this offset should put the copied child at x = 11.
    arm.GetTransform().SetLocalPosition({1, 0, 0});
    EXPECT_EQ(world.FindWithTag("Enemy"), nullptr) << "templates are not in play";
    EXPECT_EQ(world.UpdateListSize(), 0u);

    GameObject* copy = world.Instantiate(tpl, {10, 0, 0}, Quat::Identity());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name(), "Zombie(Clone)");
    EXPECT_EQ(copy->Tag(), "Enemy");
    EXPECT_EQ(copy->Layer(), 15);
    ASSERT_NE(copy->GetComponent<Health>(), nullptr);
    EXPECT_EQ(copy->GetComponent<Health>()->hp, 7);
    ASSERT_EQ(copy->GetTransform().ChildCount(), 1u);
    Transform* childT = copy->GetTransform().GetChild(0);
    EXPECT_EQ(childT->Owner().Name(), "Arm") << "only the root gets the suffix";
    EXPECT_NEAR(childT->Position().x, 11.f, 1e-5f);
    EXPECT_EQ(world.FindWithTag("Enemy"), copy);

    GameObject* copyOfCopy = world.Instantiate(*copy);
    EXPECT_EQ(copyOfCopy->Name(), "Zombie(Clone)(Clone)");
}

TEST_F(Registry, WeakReferencesToDestroyedObjectsReadAsNone) {
    GameObject& o = world.CreateObject("o");
    Health& h = o.AddComponent<Health>();
    ObjectRef ref(&o);
    ComponentRef<Health> href(&h);
    EXPECT_TRUE(ref == &o);
    world.Destroy(&o);
    world.Frame(1 / 60.f);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(ref == nullptr);
    EXPECT_FALSE(href);
    // The slot is reused by the next object; the old reference must not see it.
    GameObject& n = world.CreateObject("n");
    // Raw gives whatever now occupies the slot, while Get also checks that it is still the object
    // first referred to. Without the reuse shown here, the null from Get would prove nothing about
    // that check.
    EXPECT_EQ(ref.Raw(), &n) << "the slot was recycled";
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_TRUE(ObjectRef() == ref) << "every dead reference equals none";
}

TEST_F(Registry, GetComponentInChildrenAndParents) {
    GameObject& root = world.CreateObject("root");
    GameObject& mid = world.CreateObject("mid", &root.GetTransform());
    GameObject& leaf = world.CreateObject("leaf", &mid.GetTransform());
    Health& h = leaf.AddComponent<Health>();
    EXPECT_EQ(root.GetComponentInChildren<Health>(), &h);
    // Deactivating mid also hides leaf below it from the search, unless the call asks for inactive
    // objects.
    mid.SetActive(false);
    EXPECT_EQ(root.GetComponentInChildren<Health>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Health>(true), &h);
    Health& top = root.AddComponent<Health>();
    // The upward search starts at the object itself, so leaf finds its own component; mid has none
    // and goes on to root.
    EXPECT_EQ(leaf.GetComponentInParent<Health>(), &h);
    EXPECT_EQ(mid.GetComponentInParent<Health>(), &top);
    std::vector<Health*> all;
    root.GetComponentsInChildren(all, true);
    EXPECT_EQ(all.size(), 2u);
}

TEST_F(Registry, DestroyingAParentTakesItsChildren) {
    GameObject& p = world.CreateObject("p");
    GameObject& c = world.CreateObject("c", &p.GetTransform());
    c.SetTag("Enemy");
    ObjectRef cref(&c);
    world.Destroy(&p);
    // The child is marked together with its parent, before any frame has run.
    EXPECT_TRUE(c.DestroyPending());
    world.Frame(1 / 60.f);
    EXPECT_FALSE(cref);
    EXPECT_EQ(world.CountWithTag("Enemy"), 0u);
    EXPECT_EQ(world.ObjectCount(), 0u);
}

} // namespace
