// The level's areas and slow motion where scenarios cannot reach: areas written
// wrongly in a scene, areas inside a template's copy, and the level timer and the
// physics step under slow motion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/LevelStart.h"
#include "level/Target.h"
#include "level/TimeController.h"
#include "level/SlowMotionMoment.h"
#include "level/TimeManager.h"
#include "platform/core/world.h"
#include "platform/data/content_library.h"
#include "platform/engine/engine.h"
#include "platform/scenes/scene_manager.h"
#include "support/log_capture.h"

using namespace platform;
using namespace game;

namespace {

// One frame at 60 a second. The tests turn time into frame counts with it, so 120 frames are 2
// seconds of unscaled time.
constexpr float kDt = 1.0f / 60.0f;

// Pastes `areas` into the scene as raw JSON, unquoted, so a case can get the shape of the list
// wrong while the text around it stays valid. Z1 and Z2 are there to be referred to; a case that
// names another object, such as Z9, has a dangling reference.
std::string SceneWithAreas(const std::string& areas) {
    return R"({"objects": [
        {"name": "Z1"}, {"name": "Z2"},
        {"name": "GP_Manager", "components": [{"type": "Target", "fields": {"GPTargetArea": )" +
           areas + "}}]}]}";
}

TEST(TargetAreas, AreasWrittenWronglyAreReportedWithTheAreaAndItsField) {
    struct Case {
        const char* areas;
        ProblemKind kind;
        // The path to the fault: the area's index from zero, then the field in it. Where the area
        // as a whole has the wrong shape, as in the last case, the path stops at the index.
        const char* field;
        // Only a part of the detail, looked up with find, so the wording around it is free to
        // change.
        const char* detail;
    } cases[] = {
        {R"([{"Enemyies": ["Z1"]}, {"Enemies": ["Z2"]}])", ProblemKind::UnknownField, "GPTargetArea[1].Enemies",
         "its fields: Enemyies, killEnemy"},
        {R"([{"Enemyies": ["Z1"], "killEnemy": "none"}])", ProblemKind::WrongValueType, "GPTargetArea[0].killEnemy",
         "expected a whole number"},
        {R"([{"Enemyies": ["Z1", "Z9"]}])", ProblemKind::DanglingReference, "GPTargetArea[0].Enemyies", "Z9"},
        {R"([["Z1", "Z2"]])", ProblemKind::WrongValueType, "GPTargetArea[0]", "a record {"},
    };
    ContentLibrary content(VELMORA_TEST_ASSETS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.areas);
        ProblemList problems;
        // One problem is enough to refuse the whole scene: the parser hands back null instead of a
        // scene with the bad area dropped.
        EXPECT_EQ(content.ParseSceneText(SceneWithAreas(c.areas), "areas.json", problems), nullptr);
        // An assert, since the checks below read problems[0]. Exactly one also means that a single
        // mistake sets off no follow-up reports.
        ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "" : FormatProblem(problems[0]));
        EXPECT_EQ(problems[0].kind, c.kind) << FormatProblem(problems[0]);
        EXPECT_EQ(problems[0].component, "Target");
        EXPECT_EQ(problems[0].field, c.field);
        EXPECT_NE(problems[0].detail.find(c.detail), std::string::npos) << problems[0].detail;
    }
}

// The template's areas refer to the template's own children. A copy is right only if those
// references were moved to the children of the copy.
TEST(TargetAreas, ACopyOfATemplateFightsItsOwnEnemies) {
    testing_support::LogCapture log;
    World world;
    GameObject& squad = world.CreateTemplate("Squad");
    std::vector<ObjectRef> members;
    for (const char* name : {"A", "B", "C"}) {
        GameObject& e = world.CreateTemplate(name);
        e.GetTransform().SetParent(&squad.GetTransform(), false);
        members.push_back(&e);
    }
    Target& areas = squad.AddComponent<Target>();
    // Area 0 holds A and B, area 1 holds C, so both a shared and a single-enemy area go through
    // the copying.
    areas.GPTargetArea = {{.Enemyies = {members[0], members[1]}}, {.Enemyies = {members[2]}}};

    GameObject* copy = world.Instantiate(squad);
    ASSERT_TRUE(copy);
    // The active flags below are read after this frame, once the copy's Target has had its chance
    // to switch the areas on and off.
    world.Frame(kDt);
    Transform& t = copy->GetTransform();
    const Target& own = *copy->GetComponent<Target>();
    ASSERT_EQ(own.GPTargetArea.size(), 2u);
    // Compares addresses with children found under the copy, so a reference still aimed at the
    // template's A would fail here even though the name is the same.
    EXPECT_EQ(own.GPTargetArea[0].Enemyies[0].Get(), &t.Find("A")->Owner());
    EXPECT_EQ(own.GPTargetArea[1].Enemyies[0].Get(), &t.Find("C")->Owner());
    EXPECT_TRUE(t.Find("A")->Owner().ActiveSelf());
    EXPECT_FALSE(t.Find("C")->Owner().ActiveSelf());
}

// Measures the timer over the same number of frames before and after slow motion and compares the
// two. The physics step is the normal 0.02 times the factor: 0.05 gives 0.001 and 0.5 gives 0.01.
TEST(SlowMotion, TheLevelTimerRunsSlowerByTheFactorAndThePhysicsStepShrinksWithIt) {
    struct Case {
        float factor;
        float scale;  // the time scale after DoSlowmotion
        float step;   // the physics step after it
        bool faulty;
    } cases[] = {
        {0.05f, 0.05f, 0.001f, false}, // the default: the timer runs 20 times slower
        {0.5f, 0.5f, 0.01f, false},
        {0.0f, 0.0f, 0.02f, false},    // frozen: a zero step is refused, the old one stays
        {-1.0f, 1.0f, 0.02f, true},    // not a time scale: slow motion stays off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        testing_support::LogCapture log;
        // A fresh world for each case, because the time scale and the physics step live in its
        // clock and would carry over into the next case.
        World world;
        Engine engine(world, {.assetsRoot = VELMORA_TEST_ASSETS});
        ASSERT_TRUE(engine.Scenes().LoadSceneNow("level1"));
        world.Frame(kDt);
        // Skipped, the briefing leaves the level timer running.
        world.FindObjectOfType<LevelStart>()->skip();
        TimeController* timer = world.FindObjectOfType<TimeController>();
        ASSERT_TRUE(timer);
        TimeManager& slow = world.CreateObject("SlowMo").AddComponent<TimeManager>();
        slow.slowdownFactor = c.factor;

        // The timer counts down, so the earlier reading minus the later one is the time used up.
        // The frames are fed the same kDt each time, which leaves the time scale as what makes two
        // results differ.
        auto secondsCounted = [&](int frames) {
            const float before = timer->timeToCompleteLevel;
            for (int i = 0; i < frames; ++i) world.Frame(kDt);
            return before - timer->timeToCompleteLevel;
        };
        // Has to be taken before DoSlowmotion, as it is the yardstick for the slowed count below.
        const float normal = secondsCounted(120);
        slow.DoSlowmotion();
        EXPECT_FLOAT_EQ(world.GetClock().TimeScale(), c.scale);
        EXPECT_NEAR(world.GetClock().FixedDeltaTime(), c.step, 1e-7f);
        // With factor 0 the timer must stand still, and with the refused -1 it must run exactly as
        // before, since the scale expected there is 1.
        EXPECT_NEAR(secondsCounted(120), normal * c.scale, 1e-3f);
        EXPECT_EQ(log.Count("TimeManager on 'SlowMo': field 'slowdownFactor'"), c.faulty ? 1u : 0u);
    }
}

// A moment written wrongly is told once and leaves time as slow motion set it; a
// level that gives no moments hides the control.
TEST(SlowMotion, AMomentWrittenWronglyIsToldOnceAndLeavesTimeAlone) {
    struct Case {
        const char* label;
        float realSeconds;
        int uses;
        // Goes into normalStep. Each case spoils one of the three numbers and keeps the other two
        // sound, so the line logged can be tied to that field.
        float step;
        const char* says;
        bool buttonShown;
    } cases[] = {
        {"no length", 0.0f, 3, 0.02f, "field 'realSeconds'", true},
        {"no step", 3.0f, 3, 0.0f, "field 'normalStep'", true},
        {"no uses", 3.0f, 0, 0.02f, "field 'uses'", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        testing_support::LogCapture log;
        World world;
        GameObject& button = world.CreateObject("SlowButton");
        GameObject& holder = world.CreateObject("SlowMo");
        TimeManager& slow = holder.AddComponent<TimeManager>();
        SlowMotionMoment& moment = holder.AddComponent<SlowMotionMoment>();
        // Set after AddComponent but before the first frame, and the button is handed over in the
        // same stretch.
        moment.realSeconds = c.realSeconds;
        moment.uses = c.uses;
        moment.normalStep = c.step;
        moment.button = &button;
        world.Frame(kDt);
        // Slow motion is started on the TimeManager directly, not through the button, so the case
        // without uses gets it as well.
        slow.DoSlowmotion();
        // 300 frames are 5 seconds, longer than the 3 second moments, so a moment that did end
        // would have put the time scale back by now. It also gives a repeated report 300 chances
        // to show up in the count.
        for (int i = 0; i < 5 * 60; ++i) world.Frame(kDt);
        EXPECT_EQ(log.Count(c.says), 1u);
        EXPECT_EQ(button.ActiveSelf(), c.buttonShown);
        // The factor is not set in this test, so 0.05 is the TimeManager's default. The case
        // without uses checks only the log line and the hidden button.
        if (c.uses > 0) {
            EXPECT_FLOAT_EQ(world.GetClock().TimeScale(), 0.05f) << "not ended: the fields say nothing sound";
        }
    }
}

} // namespace
