// The enemy templates as a level gets them: on the character bodies, with what
// their components look for (agent, head volume, health bar, layers, tags), and
// each kind fights in a level without a set-up fault.
#include <gtest/gtest.h>

#include <string>

#include "enemies/AnimalController.h"
#include "enemies/FireController.h"
#include "enemies/Shooter.h"
#include "enemies/Suicide.h"
#include "enemies/archer.h"
#include "enemies/snowman.h"
#include "platform/anim/animator.h"
#include "platform/core/world.h"
#include "platform/data/content_library.h"
#include "platform/engine/engine.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/physics/collider.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/scenes/scene_manager.h"
#include "platform/ui/slider.h"
#include "support/log_capture.h"

using namespace platform;
using namespace game;

namespace {

// Used twice: as the file name under enemies/ and as the name the spawned object is found by, so
// the two have to be the same.
const char* const kFighters[] = {"Zombie", "Infected", "Vampire", "Police", "Police1", "Police2", "Ally", "Tank", "Archer"};

TEST(EnemyTemplates, FightersStandOnTheirBodiesWithEverythingTheirBrainLooksFor) {
    testing_support::LogCapture log;
    World world;
    // Built after the world it works on, and so destroyed before it.
    Engine engine(world, {.assetsRoot = VELMORA_TEST_ASSETS});
    std::string text = R"({"name": "cast", "objects": [
        {"name": "GameManager", "components": [{"type": "ScoreMeter"}, {"type": "PlayerHealthSystem"}]},
        {"name": "Ground", "components": [{"type": "NavMeshGeometry", "fields": {"size": [200, 0, 200]}}]},
        {"name": "Pakistan", "tag": "Player", "position": [0, 0, -80]})";
    // Sets the fighters out along x, 6 units apart: Zombie at 0, Infected at 6, and so on to
    // Archer at 48.
    int i = 0;
    for (const char* name : kFighters)
        text += R"(, {"template": "enemies/)" + std::string(name) + R"(", "position": [)" + std::to_string(i++ * 6) + ", 0, 0]}";
    text += R"(, {"template": "enemies/Deer", "position": [0, 0, 30]}, {"template": "enemies/SuicideAttacker", "position": [10, 0, 30]},
               {"template": "enemies/Snowman", "position": [20, 0, 30]}]})";
    ProblemList problems;
    auto scene = engine.Content().ParseSceneText(text, "cast.json", problems);
    // An assert, because LoadSceneNow below needs the scene; on failure it prints the first
    // problem the parser found.
    ASSERT_TRUE(scene) << (problems.empty() ? "" : FormatProblem(problems.front()));
    engine.Scenes().LoadSceneNow(scene);
    // A few frames for the components to wake and look up their parts before those are checked.
    for (int f = 0; f < 5; ++f) world.Frame(1 / 60.f);

    for (const char* name : kFighters) {
        SCOPED_TRACE(name);
        GameObject* o = world.Find(name);
        ASSERT_TRUE(o);
        EXPECT_EQ(o->Layer(), 15);
        EXPECT_EQ(o->Tag(), std::string(name) == "Ally" ? "Ally" : "Enemy");
        Shooter* s = o->GetComponent<Shooter>();
        ASSERT_TRUE(s);
        EXPECT_TRUE(o->GetComponent<NavMeshAgent>());
        EXPECT_TRUE(o->GetComponent<Animator>());
        EXPECT_TRUE(o->GetComponentInChildren<SkinnedMeshRenderer>());
        EXPECT_TRUE(s->healthbar.Get() && s->healthbar.Get()->GetComponent<Slider>());
        // Compares the two life counts instead of expecting a hidden bar, so a fighter that starts
        // below its full lives must show it from the beginning.
        EXPECT_EQ(s->health.Get()->ActiveSelf(), s->lives != s->startLives); // hidden until hurt
        // The full path of bones from the root. A body whose skeleton is named or nested
        // differently fails here.
        Transform* head = o->GetTransform().Find("Hips/Spine/Chest/Neck/Head");
        ASSERT_TRUE(head);
        // The head volume must be on the same layer as the fighter's root, which was checked
        // above.
        EXPECT_EQ(head->Owner().Layer(), 15);
        EXPECT_TRUE(head->Owner().GetComponent<Collider>());
        EXPECT_TRUE(s->dieEffect.Get());
        // rfind with position 0 tests for a prefix: Police, Police1 and Police2 must have the
        // flag, the other six must not.
        EXPECT_EQ(s->amIPolice, std::string(name).rfind("Police", 0) == 0);
    }
    EXPECT_TRUE(world.Find("Tank")->GetComponent<FireController>());
    EXPECT_TRUE(world.Find("Archer")->GetComponent<archer>());
    EXPECT_EQ(world.Find("Deer")->Tag(), "animal");
    EXPECT_TRUE(world.Find("Deer")->GetComponent<AnimalController>());
    EXPECT_EQ(world.Find("SuicideAttacker")->Layer(), 23);
    EXPECT_TRUE(world.Find("SuicideAttacker")->GetComponent<Suicide>());
    EXPECT_TRUE(world.Find("Snowman")->GetComponent<snowman>());
    // The fighters found their parts without a word (the snowman and the bomber want their targets set).
    EXPECT_EQ(log.Count("Shooter on"), 0u);
    EXPECT_EQ(log.Count("FireController on"), 0u);
    EXPECT_EQ(log.Count("archer on"), 0u);

    // A death leaves the body falling, with its burst, for a while.
    world.Find("Vampire")->GetComponent<Shooter>()->ApplyDamage(100);
    world.Frame(1 / 60.f);
    // The remains are looked up under GameManager and not under the fighter, so they do not depend
    // on the dead object staying around.
    Transform* remains = world.Find("GameManager")->GetTransform().Find("VampireRemains(Clone)");
    ASSERT_TRUE(remains);
    Animator* body = remains->Find("Body")->Owner().GetComponent<Animator>();
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->GetCurrentAnimatorStateInfo(0).IsName("Die"));
    EXPECT_TRUE(remains->Find("Burst"));
    // 200 frames are about 3.3 seconds, by which time the remains must have been removed again.
    for (int f = 0; f < 200; ++f) world.Frame(1 / 60.f);
    EXPECT_FALSE(world.Find("GameManager")->GetTransform().Find("VampireRemains(Clone)"));
}

} // namespace
