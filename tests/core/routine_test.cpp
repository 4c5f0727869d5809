/*
 * Runs coroutines on a component and checks when they resume, stop and free their slots. A
 * routine's body runs inside StartRoutine up to its first wait; after that, World::Frame resumes
 * it once its wait is over. The bodies record what they reached in a vector, so a test starts
 * routines, runs a number of fixed frames and compares that record. Waits are given in seconds and
 * runs in frames of 1/60 s, so the frame counts decide which side of a wait a check falls on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/world.h"
#include "support/log_capture.h"

using namespace platform;

namespace {

constexpr float kFrame = 1 / 60.f;

struct Timed : Component {
    std::vector<std::string> events;

    // The text is taken by value because a coroutine keeps its parameters in its own frame. A
    // reference to the caller's temporary string would dangle once the routine had waited.
    Routine AfterSeconds(float s, std::string what) {
        co_await WaitSeconds(s);
        events.push_back(what);
    }
    Routine AfterRealSeconds(float s) {
        co_await WaitRealSeconds(s);
        events.push_back("real");
    }
    Routine EveryFrame(int n) {
        for (int i = 0; i < n; ++i) {
            // Recorded before the wait, so n passes give n entries, and one more resume is needed
            // after the last entry for the routine to end.
            events.push_back("tick" + std::to_string(i));
            co_await NextFrame();
        }
    }
    Routine UntilFlag() {
        // The condition reads the component through this on later passes, so the component has to
        // outlive the wait.
        co_await WaitUntil([this] { return flag; });
        events.push_back("flag");
    }
    bool flag = false;
};

class Routines : public ::testing::Test {
protected:
    Timed& Make() { return world.CreateObject("t").AddComponent<Timed>(); }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) world.Frame(kFrame);
    }
    World world;
    testing_support::LogCapture log;
};

TEST_F(Routines, ScaledWaitHoldsAtTimeScaleZeroAndResumesAfterwards) {
    Timed& t = Make();
    t.StartRoutine(t.AfterSeconds(0.5f, "done"), "wait");
    // 20 frames give 0.333 s, and the 600 frames at scale 0 add nothing. Nine more make 29 frames,
    // or 0.483 s, still short of 0.5; two more make 31, or 0.517 s. Frame 30 is avoided because it
    // lands on 0.5 s itself, where rounding would decide the result.
    Run(20); // 0.33 s
    world.GetClock().SetTimeScale(0);
    Run(600);
    EXPECT_TRUE(t.events.empty());
    world.GetClock().SetTimeScale(1);
    Run(9); // 0.48 s
    EXPECT_TRUE(t.events.empty());
    Run(2);
    EXPECT_EQ(t.events, std::vector<std::string>{"done"});
}

TEST_F(Routines, RealTimeWaitIgnoresTheTimeScale) {
    Timed& t = Make();
    world.GetClock().SetTimeScale(0);
    t.StartRoutine(t.AfterRealSeconds(0.25f));
    // 16 frames are 0.267 s of unscaled time, just past the 0.25 s wait.
    Run(16);
    EXPECT_EQ(t.events, std::vector<std::string>{"real"});
}

TEST_F(Routines, RunsAtOnceUpToItsFirstWaitThenOncePerFrame) {
    Timed& t = Make();
    t.StartRoutine(t.EveryFrame(3));
    EXPECT_EQ(t.events, std::vector<std::string>{"tick0"});
    Run(1);
    EXPECT_EQ(t.events.size(), 2u);
    // The first of these frames records tick2; the next one resumes the routine after its last
    // wait and ends it.
    Run(5);
    EXPECT_EQ(t.events.size(), 3u);
    EXPECT_EQ(t.RoutineCount(), 0u) << "an ended routine frees its slot";
}

TEST_F(Routines, ConditionWaitResumesOnTheFirstPassItHolds) {
    Timed& t = Make();
    t.StartRoutine(t.UntilFlag());
    Run(3);
    EXPECT_TRUE(t.events.empty());
    t.flag = true;
    Run(1);
    EXPECT_EQ(t.events, std::vector<std::string>{"flag"});
}

TEST_F(Routines, StopByNameStopsOnlyThatName) {
    Timed& t = Make();
    t.StartRoutine(t.AfterSeconds(0.1f, "a"), "A");
    t.StartRoutine(t.AfterSeconds(0.1f, "a2"), "A");
    t.StartRoutine(t.AfterSeconds(0.1f, "b"), "B");
    // Two routines share this name and both must stop; the unknown name on the next line must do
    // nothing.
    t.StopRoutine("A");
    t.StopRoutine("no-such-name");
    Run(10);
    EXPECT_EQ(t.events, std::vector<std::string>{"b"});
}

TEST_F(Routines, StopAllAndStopByHandle) {
    Timed& t = Make();
    RoutineHandle h = t.StartRoutine(t.AfterSeconds(0.1f, "a"));
    EXPECT_TRUE(t.IsRoutineRunning(h));
    t.StopRoutine(h);
    EXPECT_FALSE(t.IsRoutineRunning(h));
    t.StartRoutine(t.AfterSeconds(0.1f, "b"));
    t.StartRoutine(t.AfterSeconds(0.1f, "c"));
    t.StopAllRoutines();
    Run(10);
    EXPECT_TRUE(t.events.empty());
}

TEST_F(Routines, DeactivatingTheObjectStopsItsRoutines) {
    Timed& t = Make();
    t.StartRoutine(t.AfterSeconds(0.1f, "x"));
    // Off and on again without a frame in between: the stop happens at deactivation, and
    // activating the object does not bring the routine back.
    t.Object().SetActive(false);
    t.Object().SetActive(true);
    Run(10);
    EXPECT_TRUE(t.events.empty());
    EXPECT_EQ(t.RoutineCount(), 0u);
}

TEST_F(Routines, StartingOnAnInactiveObjectIsRefusedWithAWarning) {
    Timed& t = Make();
    t.Object().SetActive(false);
    RoutineHandle h = t.StartRoutine(t.AfterSeconds(0.0f, "x"), "late");
    // A refused start gives back an invalid handle, and the routine is not held for later:
    // activating the object and running frames still records nothing.
    EXPECT_FALSE(h.Valid());
    EXPECT_TRUE(log.Contains("routine 'late' not started"));
    t.Object().SetActive(true);
    Run(3);
    EXPECT_TRUE(t.events.empty());
}

TEST_F(Routines, DestroyingTheObjectEndsItsRoutines) {
    Timed& t = Make();
    t.StartRoutine(t.AfterSeconds(0.05f, "x"));
    world.Destroy(&t.Object());
    // Ten frames are 0.167 s, well past the 0.05 s wait, so a routine left behind would have had
    // time to resume.
    Run(10);
    EXPECT_EQ(world.Routines().ActiveCount(), 0u);
}

TEST_F(Routines, ARoutineStoppingItselfIsSafe) {
    struct SelfStop : Component {
        Routine Go() {
            co_await NextFrame();
            // Stopping takes effect at the next co_await, not here: the body is still executing,
            // so the line below runs and its frame must stay alive until then. The wait after that
            // is not resumed.
            StopAllRoutines();
            ran = true;
            co_await NextFrame();
            after = true;
        }
        bool ran = false, after = false;
    };
    auto& s = world.CreateObject("s").AddComponent<SelfStop>();
    s.StartRoutine(s.Go());
    Run(5);
    EXPECT_TRUE(s.ran);
    EXPECT_FALSE(s.after);
    EXPECT_EQ(world.Routines().ActiveCount(), 0u);
}

TEST_F(Routines, RoutineStartedFromARoutineWaitsForTheNextPass) {
    struct Chain : Component {
        Routine First() {
            co_await NextFrame();
            // Second runs inside this call up to its wait, so 2 is recorded before 1. Its
            // condition is already true, yet 3 comes only with the next frame, because a routine
            // started during a pass is not looked at in that same pass.
            StartRoutine(Second());
            order.push_back(1);
        }
        Routine Second() {
            order.push_back(2); // runs at once, up to its wait
            co_await WaitUntil([] { return true; });
            order.push_back(3);
        }
        std::vector<int> order;
    };
    auto& c = world.CreateObject("c").AddComponent<Chain>();
    c.StartRoutine(c.First());
    Run(1);
    EXPECT_EQ(c.order, (std::vector<int>{2, 1}));
    Run(1);
    EXPECT_EQ(c.order, (std::vector<int>{2, 1, 3}));
}

TEST_F(Routines, SteadyStateUsesThePoolNotTheHeap) {
    Timed& t = Make();
    // The 0.01 s wait is shorter than one frame of 0.0167 s, so the 1000 routines live at the same
    // time and are over within the three frames.
    for (int i = 0; i < 1000; ++i) t.StartRoutine(t.AfterSeconds(0.01f, ""));
    Run(3);
    EXPECT_EQ(RoutineHeapFallbacks(), 0u);
}

} // namespace

// A rule that holds every frame starting the same routine: while one of that name waits, no
// second one is made, so freezing time leaves one waiting routine, not one per frame.
TEST_F(Routines, StartOnceKeepsOneWaitingRoutinePerName) {
    Timed& t = Make();
    int made = 0;
    auto rule = [&] {
        t.StartRoutineOnce("end", [&] {
            // Counts calls of the factory, which shows that StartRoutineOnce creates no coroutine
            // at all while one of that name is waiting.
            ++made;
            return t.AfterSeconds(0.5f, "end");
        });
    };
    for (int i = 0; i < 40; ++i) { // 0.66 s: the first one ends, a second starts after it
        rule();
        Run(1);
    }
    EXPECT_EQ(t.events, std::vector<std::string>{"end"});
    // The second routine was started after about 0.5 s and is still waiting when the time scale
    // goes to 0, so it is the one that blocks the 600 calls that follow.
    EXPECT_EQ(made, 2);
    world.GetClock().SetTimeScale(0);
    for (int i = 0; i < 600; ++i) {
        rule();
        Run(1);
    }
    EXPECT_EQ(made, 2);
    EXPECT_EQ(t.RoutineCount(), 1u);
    EXPECT_EQ(world.Routines().ActiveCount(), 1u);
    EXPECT_TRUE(t.IsRoutineRunning("end"));
    EXPECT_FALSE(t.IsRoutineRunning("other"));

    // Other names are not held back, and a stopped one may start again at once.
    t.StartRoutineOnce("other", [&] { return t.AfterSeconds(1, "other"); });
    EXPECT_EQ(t.RoutineCount(), 2u);
    t.StopRoutine("end");
    EXPECT_FALSE(t.IsRoutineRunning("end"));
    rule();
    EXPECT_EQ(made, 3);
}
