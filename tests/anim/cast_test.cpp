// The shipped cast: every character template builds, and the children that
// level code reaches by index sit where that code looks for them.
#include <gtest/gtest.h>

#include <string>

#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/data/content_library.h"
#include "platform/engine/engine.h"
#include "platform/render/blob_shadow.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/scenes/scene_manager.h"
#include "support/log_capture.h"

using namespace platform;

namespace {

// Each name serves twice: as the template under characters/ that the scene text asks for, and as
// the name the object is found by afterwards.
const char* const kCast[] = {"Boy",     "WolfBoy", "Wolf",            "Zombie", "Infected", "Vampire", "Police",
                             "AllySoldier", "Tank", "Archer", "SuicideAttacker", "Deer", "Dog", "Snowman"};

// Builds the whole cast as one scene, so the tests see objects made by the content parser and the
// scene manager rather than by hand.
class Cast : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes out as {"name": "cast", "objects": [{"template": "characters/Boy"},{"template":
        // "characters/WolfBoy"}, and so on. The comma goes before an entry because JSON allows
        // none after the last.
        std::string text = R"({"name": "cast", "objects": [)";
        bool first = true;
        for (const char* name : kCast) {
            text += std::string(first ? "" : ",") + R"({"template": "characters/)" + name + R"("})";
            first = false;
        }
        text += "]}";
        ProblemList problems;
        auto scene = engine.Content().ParseSceneText(text, "cast.json", problems);
        // A fatal failure in SetUp makes gtest skip the test body, so a scene that does not parse
        // shows its first problem and not a run of missing objects.
        ASSERT_TRUE(scene) << (problems.empty() ? "" : FormatProblem(problems.front()));
        engine.Scenes().LoadSceneNow(scene);
        world.Frame(1 / 60.f);
    }

    // The scene text gives no object names, so this relies on an object taking its template's name
    // without the characters/ part.
    GameObject& Character(const char* name) {
        GameObject* o = world.Find(name);
        EXPECT_TRUE(o) << name;
        return *o;
    }
    static GameObject* Child(GameObject& o, size_t i) {
        Transform* t = o.GetTransform().GetChild(i);
        return t ? &t->Owner() : nullptr;
    }

    testing_support::LogCapture log;
    World world;
    Engine engine{world, {.assetsRoot = VELMORA_TEST_ASSETS}};
};

TEST_F(Cast, EveryCharacterHasAnAnimatedSkinnedBodyAndAShadow) {
    for (const char* name : kCast) {
        GameObject& c = Character(name);
        EXPECT_EQ(c.Name(), name);
        Animator* anim = c.GetComponent<Animator>();
        // ASSERT because the next two checks read through the pointer. It ends the test, so
        // characters later in the list then go unchecked.
        ASSERT_TRUE(anim) << name;
        EXPECT_TRUE(anim->GetAnimationSet()) << name;
        EXPECT_TRUE(anim->poses) << name;
        EXPECT_TRUE(c.GetComponent<BlobShadow>()) << name;
        EXPECT_TRUE(c.GetComponentInChildren<SkinnedMeshRenderer>()) << name;
    }
    // Covers loading and the first frame, and lets warnings pass. Before :: the compiler looks up
    // namespaces and types, so the fixture's member log does not hide the namespace.
    for (const log::Line& line : log::Captured())
        EXPECT_NE(line.level, log::Level::Error) << line.text;
}

// Child orders that level code depends on: body meshes recoloured by index,
// the camera target handed to the camera, the box carried in the left hand.
TEST_F(Cast, ChildrenReachedByIndexAreWhereLevelCodeLooks) {
    struct Case {
        const char* character;
        const char* parentPath; // "" for the character itself
        size_t index;
        const char* name;
        bool skinned;
    };
    // Indexes count from 0 among the parent's direct children, so inserting a child in a template
    // shifts those after it. Body is 0 in Boy, 1 in WolfBoy and 4 in Wolf, while CameraTarget is 2
    // in all three.
    const Case cases[] = {
        {"Boy", "", 0, "Body", true},
        {"WolfBoy", "", 1, "Body", true},
        {"Wolf", "", 4, "Body", true},
        {"Wolf", "", 5, "Coat", true},
        {"Boy", "", 2, "CameraTarget", false},
        {"WolfBoy", "", 2, "CameraTarget", false},
        {"Wolf", "", 2, "CameraTarget", false},
        {"Boy", "Hips/Spine/Chest/LeftArm/LeftForeArm/LeftHand", 3, "Box", false},
        {"WolfBoy", "Hips/Spine/Chest/LeftArm/LeftForeArm/LeftHand", 3, "Box", false},
    };
    for (const Case& c : cases) {
        GameObject& character = Character(c.character);
        GameObject* parent = &character;
        if (*c.parentPath) {
            Transform* t = character.GetTransform().Find(c.parentPath);
            ASSERT_TRUE(t) << c.character << "/" << c.parentPath;
            parent = &t->Owner();
        }
        GameObject* child = Child(*parent, c.index);
        ASSERT_TRUE(child) << c.character << " child " << c.index;
        EXPECT_EQ(child->Name(), c.name) << c.character << " child " << c.index;
        // Compares both ways: a Body or Coat must have the renderer, and a CameraTarget or Box
        // must not.
        EXPECT_EQ(child->GetComponent<SkinnedMeshRenderer>() != nullptr, c.skinned) << c.character << " child " << c.index;
    }
    // The carried box starts hidden.
    Transform* box = Character("Boy").GetTransform().Find("Hips/Spine/Chest/LeftArm/LeftForeArm/LeftHand/Box");
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->Owner().ActiveSelf());
}

} // namespace
