/*
 * Runs a World with a TweenSystem through fixed frames and checks what tweens do to transforms,
 * colours and callbacks. Each test makes objects, sends requests through the static Tween calls,
 * then advances time and reads the result. The first frame after a request puts a tween at time
 * zero, so many tests spend one world.Frame before they count time; Run(1) after that is exactly
 * one second. TweenListener records callbacks, Tint receives colours, and the log capture shows
 * warnings or their absence.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/allocation_counter.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/core/color_target.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_path.h"
#include "platform/tween/tween_system.h"
#include "support/log_capture.h"

using namespace platform;

namespace {

// Receives tween callbacks by method name, as game components do.
struct TweenListener : Component {
    std::vector<int> counts;
    std::vector<float> levels;
    int done = 0;
    // Starts at -1 so that a call that never came differs from the 42 the test passes.
    int doneWith = -1;
    bool stopOnLevel = false;

    void Count(int v) { counts.push_back(v); }
    // Records the value before stopping, so the step that stops the tween still leaves its entry
    // in levels. Tween::Stop then runs from inside the tween's own step.
    void Level(float v) {
        levels.push_back(v);
        if (stopOnLevel) Tween::Stop(&Object());
    }
    void Done() { ++done; }
    void DoneWith(int v) { doneWith = v; }

    // The strings are the names that onUpdate and onComplete are matched against. The parameter
    // type matters as well: Count takes an int, so a float value tween gets no answer from it.
    static void Describe(TypeBuilder<TweenListener>& t) {
        t.Method("Count", &TweenListener::Count)
            .Method("Level", &TweenListener::Level)
            .Method("Done", &TweenListener::Done)
            .Method("DoneWith", &TweenListener::DoneWith);
    }
};
VELMORA_REGISTER_COMPONENT(TweenListener)

// A component whose colour tweens can drive, as renderers and images do.
struct Tint : Component, ColorTarget {
    Color color = Color::White();
    // A ColorFrom tween has to learn from here which colour to return to, before SetTweenColor
    // overwrites it.
    Color TweenColor() const override { return color; }
    void SetTweenColor(Color c) override { color = c; }
};

// Eight frames add up to exactly 1.0, so tests can compare end values and frame counts without
// drift.
constexpr float kFrame = 0.125f; // exact in binary

class TweenTest : public ::testing::Test {
protected:
    // Tween requests need a system in the object's world and are refused without one, so it is
    // installed before a test body runs.
    void SetUp() override { tweens.Install(world); }

    GameObject& Make(const char* name, Vec3 at = {}) {
        GameObject& o = world.CreateObject(name);
        o.GetTransform().SetLocalPosition(at);
        return o;
    }
    /// Runs frames covering `seconds`; the first frame after a request only starts it.
    void Run(float seconds) {
        // Frames run while t is below seconds, so Run(1) is 8 frames, and a length that is no
        // multiple of 0.125 rounds up: 0.3 would give 3 frames.
        for (float t = 0; t < seconds; t += kFrame) world.Frame(kFrame);
    }
    static Vec3 Pos(GameObject& o) { return o.GetTransform().LocalPosition(); }

    // Members are built in this order and destroyed in reverse, so the capture is in place before
    // the world and the tween system exist and outlasts both.
    testing_support::LogCapture log;
    World world;
    TweenSystem tweens;
};

void ExpectNear(Vec3 got, Vec3 want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

TEST_F(TweenTest, MoveToDrivesTheGivenAxesAndCallsBackOnceOnTheNamedObject) {
    GameObject& panel = Make("panel", {5, 2, 3});
    GameObject& dialogs = Make("dialogs");
    auto& onDialogs = dialogs.AddComponent<TweenListener>();
    auto& onPanel = panel.AddComponent<TweenListener>();
    // Drives x alone, 5 to -3 over 2 s, so after 1 s x is 5 - 8 * 0.5 = 1. The panel carries a
    // listener too, so a completion sent to the wrong object would show.
    ASSERT_FALSE(Tween::MoveTo(&panel, {.x = -3, .space = Space::Self, .time = 2, .easing = Ease::Linear,
                                        .onComplete = "Done", .onCompleteTarget = &dialogs})
                     .IsNull());
    world.Frame(kFrame);
    EXPECT_FLOAT_EQ(Pos(panel).x, 5) << "the request's own frame does not count";
    Run(1);
    EXPECT_FLOAT_EQ(Pos(panel).x, 1) << "halfway at half time";
    // Moves y in mid-flight. A tween that wrote whole positions would put y back to 2 on its next
    // step.
    panel.GetTransform().SetLocalPosition({Pos(panel).x, 7, 3});
    Run(1);
    EXPECT_EQ(Pos(panel), (Vec3{-3, 7, 3})) << "ends exactly on target; other axes are left to others";
    EXPECT_EQ(onDialogs.done, 1);
    EXPECT_EQ(onPanel.done, 0) << "the completion goes to the named object only";
    // Runs past the end to show that the completion is not repeated.
    Run(1);
    EXPECT_EQ(onDialogs.done, 1);
    EXPECT_EQ(Tween::Count(&panel), 0);
}

TEST_F(TweenTest, WorldSpaceUnderAParentAndTurnsTheShortWay) {
    GameObject& parent = Make("parent", {10, 0, 0});
    parent.GetTransform().SetLocalScale({2, 2, 2});
    GameObject& child = Make("child");
    // Passing false keeps the child's local values, so it starts at local 0,0,0, which is world
    // 10,0,0.
    child.GetTransform().SetParent(&parent.GetTransform(), false);
    // No space is given, so the target is in world space. Under a parent at x 10 with scale 2,
    // world 0,4,0 is local (0 - 10) / 2 = -5 and 4 / 2 = 2.
    Tween::MoveTo(&child, {.position = Vec3{0, 4, 0}, .time = 1});
    GameObject& vane = Make("vane");
    vane.GetTransform().SetLocalEulerAngles({0, 350, 0});
    Tween::RotateTo(&vane, {.y = 10, .space = Space::Self, .time = 1, .easing = Ease::Linear});
    world.Frame(kFrame);
    Run(0.5f);
    const float y = vane.GetTransform().LocalEulerAngles().y;
    // The angle may read just above 0 or just below 360, so the distance to the nearer of the two
    // is compared.
    EXPECT_NEAR(std::fmin(y, 360 - y), 0, 1e-3f) << "350 to 10 goes through 0, not back through 180 (got " << y << ")";
    Run(0.5f);
    ExpectNear(child.GetTransform().Position(), {0, 4, 0});
    ExpectNear(Pos(child), {-5, 2, 0});
    EXPECT_NEAR(vane.GetTransform().LocalEulerAngles().y, 10, 1e-3f);
}

TEST_F(TweenTest, SpeedSetsTheDuration) {
    GameObject& door = Make("door");
    GameObject& row = Make("row", {0, 0, 0});
    GameObject& box = Make("box");
    // With a speed the time is distance over speed: 60 degrees at 50 per second, 70 units at 35
    // per second, and a scale change from 1 to 4, which is 3, at 1.5 per second.
    Tween::RotateTo(&door, {.y = 60, .space = Space::Self, .speed = 50, .easing = Ease::Spring}); // 1.2 s
    Tween::MoveTo(&row, {.y = -70, .space = Space::Self, .speed = 35});                             // 2 s
    Tween::ScaleTo(&box, {.scale = Vec3{4, 1, 1}, .speed = 1.5f});                                  // 2 s
    world.Frame(kFrame);
    // Nine frames reach 1.125 s, just short of 1.2 s; the tenth, at 1.25 s, ends the turn.
    Run(1.125f);
    EXPECT_TRUE(Tween::Count(&door)) << "still turning before 1.2 s";
    Run(0.125f);
    EXPECT_EQ(Tween::Count(&door), 0);
    EXPECT_NEAR(door.GetTransform().LocalEulerAngles().y, 60, 1e-3f);
    // 1.25 + 0.625 = 1.875 s, the last frame before the two longer tweens end.
    Run(0.625f);
    EXPECT_EQ(Tween::Count(&row), 1) << "70 units at 35 per second take 2 s";
    EXPECT_EQ(Tween::Count(&box), 1);
    Run(0.125f);
    EXPECT_EQ(Tween::Count(&row), 0);
    EXPECT_EQ(Tween::Count(&box), 0);
    EXPECT_EQ(Pos(row), (Vec3{0, -70, 0}));
    EXPECT_EQ(box.GetTransform().LocalScale(), (Vec3{4, 1, 1}));
}

TEST_F(TweenTest, FromTweensJumpAtOnceAndReturnToWhereTheObjectWas) {
    GameObject& button = Make("button", {1, 2, 3});
    button.GetTransform().SetLocalScale({1, 0.5f, 1});
    Tint& tint = button.AddComponent<Tint>();
    tint.color = {0.2f, 0.4f, 0.6f, 1};
    Tween::ColorFrom(&button, {.color = Color{1, 1, 0.1f, 1}, .time = 0.25f});
    // Leaves y out, so y must stay 0.5 both in the jump and on the way back.
    Tween::ScaleFrom(&button, {.x = 1.5f, .z = 1.5f, .time = 0.5f});
    // The place to return to has to be taken at the request, before the jump. Taken after the
    // delay it would be 0,0,0 and the button would not come back.
    Tween::MoveFrom(&button, {.position = Vec3{0, 0, 0}, .space = Space::Self, .time = 0.5f, .delay = 1});
    EXPECT_EQ(tint.color, (Color{1, 1, 0.1f, 1})) << "from values apply at the request";
    EXPECT_EQ(button.GetTransform().LocalScale(), (Vec3{1.5f, 0.5f, 1.5f}));
    EXPECT_EQ(Pos(button), (Vec3{0, 0, 0})) << "even with a delay";
    world.Frame(kFrame);
    // Covers the longest of the three, which ends at 1 + 0.5 = 1.5 s.
    Run(2);
    EXPECT_EQ(tint.color, (Color{0.2f, 0.4f, 0.6f, 1}));
    EXPECT_EQ(button.GetTransform().LocalScale(), (Vec3{1, 0.5f, 1}));
    EXPECT_EQ(Pos(button), (Vec3{1, 2, 3}));
}

TEST_F(TweenTest, ValueTweenPassesEveryStepAndCompletesWithItsParameter) {
    GameObject& counter = Make("counter");
    auto& l = counter.AddComponent<TweenListener>();
    // The integer flag makes the steps ints, so that Count(int) can answer. Four frames after the
    // start the value is 15 + 15 * 0.5 = 22.5 before rounding.
    Tween::ValueTo(&counter, {.from = 15, .to = 30, .integer = true, .time = 1, .easing = Ease::Linear,
                              .onUpdate = "Count", .onComplete = "DoneWith", .onCompleteParams = 42});
    Tween::ValueTo(&counter, {.from = 1, .to = 0, .time = 0.5f, .easing = Ease::Linear, .onUpdate = "Level",
                              .onComplete = "Done"});
    Run(2);
    ASSERT_EQ(l.counts.size(), 9u) << "one call per frame: the starting frame and eight of 1/8 s";
    EXPECT_EQ(l.counts.front(), 15);
    EXPECT_EQ(l.counts[4], 23) << "halfway: 22.5 rounds to 23";
    EXPECT_EQ(l.counts.back(), 30);
    EXPECT_EQ(l.doneWith, 42);
    // The starting frame and four of 1/8 s; entry 2 falls at 0.25 s, half of the 0.5 s.
    ASSERT_EQ(l.levels.size(), 5u);
    EXPECT_FLOAT_EQ(l.levels[2], 0.5f);
    EXPECT_FLOAT_EQ(l.levels.back(), 0);
    EXPECT_EQ(l.done, 1);
    EXPECT_EQ(log.Lines(), 0u);
}

TEST_F(TweenTest, CallbacksNobodyAnswersWarnOnce) {
    GameObject& counter = Make("counter");
    counter.AddComponent<TweenListener>();
    // A 0.5 s tween makes five steps, and each of them finds no method to call, yet a single log
    // line is expected for it.
    Tween::ValueTo(&counter, {.from = 0, .to = 1, .time = 0.5f, .onUpdate = "UpdateScoreDisplay"});
    Tween::ValueTo(&counter, {.from = 0.5f, .to = 1, .time = 0.5f, .onUpdate = "Count"}); // int method, float values
    Tween::MoveTo(&counter, {.x = 1, .time = 0.25f, .onComplete = "stop_audio"});
    Run(1);
    EXPECT_EQ(log.Count("no component of 'counter' answers 'UpdateScoreDisplay' (argument: float)"), 1u);
    EXPECT_EQ(log.Count("answers 'Count' (argument: float); per-step call dropped"), 1u);
    EXPECT_EQ(log.Count("answers 'stop_audio' (argument: none); completion call dropped"), 1u);
}

TEST_F(TweenTest, StopEndsEveryTweenOnTheObjectWithoutCompletion) {
    GameObject& a = Make("a");
    GameObject& b = Make("b");
    auto& la = a.AddComponent<TweenListener>();
    auto& lb = b.AddComponent<TweenListener>();
    Tween::MoveTo(&a, {.x = 8, .time = 1, .easing = Ease::Linear, .onComplete = "Done"});
    Tween::ScaleTo(&a, {.x = 3, .time = 1, .delay = 2, .onComplete = "Done"}); // still waiting
    const TweenHandle other = Tween::MoveTo(&b, {.x = 8, .time = 1, .onComplete = "Done"});
    world.Frame(kFrame);
    Run(0.5f);
    EXPECT_EQ(Tween::Count(&a), 2);
    EXPECT_EQ(Tween::Stop(&a), 2);
    EXPECT_EQ(Tween::Count(&a), 0);
    const float where = Pos(a).x;
    EXPECT_FLOAT_EQ(where, 4);
    // Long enough for the waiting scale tween to have run to its end had it survived: 0.5 + 3 s is
    // past its 2 s delay and 1 s of motion.
    Run(3);
    EXPECT_FLOAT_EQ(Pos(a).x, where) << "stopped where it was";
    EXPECT_EQ(a.GetTransform().LocalScale().x, 1);
    EXPECT_EQ(la.done, 0);
    EXPECT_EQ(lb.done, 1) << "another object's tween is not touched";
    EXPECT_FALSE(tweens.IsRunning(other));
    EXPECT_FALSE(tweens.Stop(other)) << "a finished tween's handle is stale";

    // A per-step callback that stops its own object's tweens ends them in that step.
    la.stopOnLevel = true;
    Tween::ValueTo(&a, {.from = 0, .to = 1, .time = 1, .onUpdate = "Level", .onComplete = "Done"});
    // Level is called in the starting frame and stops the tween there. Without an immediate stop
    // nine levels would arrive, one for the start and eight for the second that follows.
    Run(1.5f);
    EXPECT_EQ(la.levels.size(), 1u);
    EXPECT_EQ(la.done, 0);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, TimeScaleZeroHoldsUnlessRealTime) {
    GameObject& row = Make("row");
    GameObject& hud = Make("hud");
    Tween::MoveTo(&row, {.y = 10, .time = 1, .easing = Ease::Linear});
    Tween::MoveTo(&hud, {.y = 10, .time = 1, .easing = Ease::Linear, .realTime = true});
    world.Frame(kFrame);
    Run(0.25f);
    world.GetClock().SetTimeScale(0);
    // The 40 frames still carry 0.125 s each of real time, enough for hud to finish, while the
    // scaled time that row uses stands still.
    Run(5);
    EXPECT_FLOAT_EQ(Pos(row).y, 2.5f) << "frozen with game time";
    EXPECT_EQ(Pos(hud).y, 10) << "a real-time tween runs on";
    world.GetClock().SetTimeScale(1);
    // The row had used 0.25 s before the hold, so 0.75 s more completes it.
    Run(0.75f);
    EXPECT_EQ(Pos(row).y, 10);
}

TEST_F(TweenTest, PingPongAndLoopNeverComplete) {
    GameObject& bob = Make("bob");
    GameObject& spin = Make("spin");
    auto& l = bob.AddComponent<TweenListener>();
    Tween::MoveTo(&bob,
                  {.y = 10, .time = 1, .easing = Ease::Linear, .loop = TweenLoop::PingPong, .onComplete = "Done"});
    Tween::MoveTo(&spin, {.x = 8, .time = 1, .easing = Ease::Linear, .loop = TweenLoop::Loop});
    world.Frame(kFrame);
    Run(0.5f);
    EXPECT_FLOAT_EQ(Pos(bob).y, 5);
    // Now 1.5 s into a 2 s there-and-back cycle: half of the return leg is done, so y is 10 * 0.5
    // = 5 again.
    Run(1);
    EXPECT_FLOAT_EQ(Pos(bob).y, 5) << "on its way back";
    Run(0.25f);
    EXPECT_FLOAT_EQ(Pos(bob).y, 2.5f);
    EXPECT_FLOAT_EQ(Pos(spin).x, 6) << "a loop starts over from its start: 1.75 runs";
    // 1.75 + 20 = 21.75 s, and ten full cycles of 2 s leave 1.75 s, where y is 10 * (2 - 1.75) =
    // 2.5.
    Run(20);
    EXPECT_EQ(l.done, 0);
    EXPECT_EQ(Tween::Count(&bob), 1);
    EXPECT_FLOAT_EQ(Pos(bob).y, 2.5f) << "21.75 s: the same place in the cycle";
}

TEST_F(TweenTest, PathsAreFollowedAtAnEvenPaceAndLoop) {
    const Vec3 line[] = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};
    ASSERT_TRUE(tweens.DefinePath("line", line));
    EXPECT_NEAR(tweens.PathLength("line"), 20, 1e-3f);
    GameObject& cam = Make("cam", {5, 5, 5});
    // 20 units in 4 s is 5 per second: x is 10 after 2 s, and after 5 s the loop has restarted and
    // covered 5. The path's own start counts, so the camera leaves 5,5,5 for 0,0,0 in the starting
    // frame.
    Tween::MoveTo(&cam, {.path = "line", .orientToPath = true, .time = 4, .easing = Ease::Linear,
                         .loop = TweenLoop::Loop});
    world.Frame(kFrame);
    ExpectNear(Pos(cam), {0, 0, 0});
    Run(2);
    ExpectNear(Pos(cam), {10, 0, 0}, 1e-3f);
    ExpectNear(cam.GetTransform().Forward(), {1, 0, 0}, 1e-4f);
    Run(3);
    ExpectNear(Pos(cam), {5, 0, 0}, 1e-3f);

    // Round a corner: equal times, equal distances along the curve.
    const Vec3 corner[] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}};
    ASSERT_TRUE(tweens.DefinePath("corner", corner));
    const float len = tweens.PathLength("corner");
    EXPECT_NEAR(len, 20, 1.0f) << "a curve near the two 10-unit legs";
    ExpectNear(tweens.PathPoint("corner", 1), {10, 0, 10});
    float nearest = 1e9f;
    // Samples lie about 0.01 units apart on a curve of about 20 units, fine enough for the 0.02
    // limit below.
    for (int k = 0; k <= 2000; ++k)
        nearest = std::fmin(nearest, Distance(tweens.PathPoint("corner", k / 2000.0f), {10, 0, 0}));
    EXPECT_LT(nearest, 0.02f) << "the curve passes through every point";
    Vec3 prev = tweens.PathPoint("corner", 0);
    for (int k = 1; k <= 10; ++k) {
        const Vec3 p = tweens.PathPoint("corner", k / 10.0f);
        // PathPoint takes a fraction of the length, so ten equal steps give chords of about len /
        // 10. A chord across the bend is shorter than its arc, hence an allowance of a tenth of a
        // step.
        EXPECT_NEAR(Distance(prev, p), len / 10, len * 0.01f) << "step " << k;
        prev = p;
    }
}

TEST_F(TweenTest, PathsComeFromSceneComponentsAndGoWithThem) {
    GameObject& holder = Make("paths");
    auto& path = holder.AddComponent<TweenPath>(); // enabled before its fields are set: defines nothing
    EXPECT_TRUE(log.Contains("TweenPath on 'paths': field 'pathName' is empty"));
    path.pathName = "camFollow";
    path.nodes = {{0, 0, 0}, {0, 0, 30}};
    // The path is defined when the component is enabled, so the fields set above take effect
    // through this off and on.
    path.SetEnabled(false);
    path.SetEnabled(true);
    ASSERT_TRUE(tweens.HasPath("camFollow"));
    GameObject& cam = Make("cam");
    // 200 s and a loop keep the tween from ending by itself, so its end below comes from the
    // removed path.
    Tween::MoveTo(&cam, {.path = "camFollow", .time = 200, .loop = TweenLoop::Loop});
    Run(1);
    EXPECT_EQ(Tween::Count(&cam), 1);
    // Deactivating the holder removes the path at once; the tween on it ends in the next frame.
    holder.SetActive(false);
    EXPECT_FALSE(tweens.HasPath("camFollow"));
    world.Frame(kFrame);
    EXPECT_EQ(Tween::Count(&cam), 0) << "a tween on a removed path ends";
    EXPECT_TRUE(log.Contains("the path under 'cam' was redefined or removed"));
    EXPECT_TRUE(Tween::MoveTo(&cam, {.path = "camFollow"}).IsNull());
    EXPECT_TRUE(log.Contains("MoveTo on 'cam': no path named 'camFollow'"));
}

TEST_F(TweenTest, ADestroyedObjectEndsItsTweensSilently) {
    GameObject& doomed = Make("doomed");
    GameObject& watcher = Make("watcher");
    auto& l = watcher.AddComponent<TweenListener>();
    Tween::MoveTo(&doomed, {.x = 5, .time = 1, .onComplete = "Done", .onCompleteTarget = &watcher});
    GameObject& lamp = Make("lamp");
    Tint& tint = lamp.AddComponent<Tint>();
    Tween::ColorTo(&lamp, {.a = 0, .time = 1, .onComplete = "Done", .onCompleteTarget = &watcher});
    Run(0.5f);
    world.Destroy(&doomed);
    // Destroys the component alone. The lamp lives on, so the colour tween has to notice that its
    // Tint is gone.
    world.Destroy(&tint);
    Run(2);
    EXPECT_EQ(l.done, 0);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
    EXPECT_EQ(log.Lines(), 0u);
}

TEST_F(TweenTest, ANewerTweenTakesOverOnlyTheAxesItDrives) {
    GameObject& o = Make("o");
    auto& l = o.AddComponent<TweenListener>();
    Tween::MoveTo(&o, {.x = 10, .y = 10, .time = 2, .easing = Ease::Linear, .onComplete = "Done"});
    Tween::ScaleTo(&o, {.x = 2, .time = 2, .onComplete = "Done"});
    world.Frame(kFrame);
    Run(1);
    Tween::MoveTo(&o, {.x = -10, .time = 1, .easing = Ease::Linear});
    // The older move stands at 5,5 here and needs eight more frames; the newer one needs its
    // starting frame and eight more. Sixteen frames finish both.
    Run(2);
    EXPECT_EQ(Pos(o), (Vec3{-10, 10, 0})) << "x from the newer tween, y from the older one";
    EXPECT_EQ(l.done, 2) << "the older move still drove y to its end, and the scale was not touched";

    Tween::MoveTo(&o, {.x = 0, .time = 1, .onComplete = "Done"});
    // A full position drives x, y and z, which takes the one axis the tween above had.
    Tween::MoveTo(&o, {.position = Vec3{1, 1, 1}, .time = 1});
    Run(2);
    EXPECT_EQ(l.done, 2) << "a tween left with no axes ends without its completion call";
    EXPECT_EQ(Pos(o), (Vec3{1, 1, 1}));
}

TEST_F(TweenTest, ADelayedTweenStartsFromWhereTheObjectIsWhenItStarts) {
    GameObject& o = Make("o");
    Tween::MoveTo(&o, {.x = 10, .time = 1, .delay = 1, .easing = Ease::Linear});
    world.Frame(kFrame);
    Run(0.5f);
    o.GetTransform().SetLocalPosition({6, 0, 0});
    Run(0.5f);
    EXPECT_FLOAT_EQ(Pos(o).x, 6) << "not started yet";
    // The start is read when the delay is over: 6 + (10 - 6) * 0.5 = 8. A start read at the
    // request would give 5.
    Run(0.5f);
    EXPECT_FLOAT_EQ(Pos(o).x, 8) << "halfway from 6 to 10";
}

TEST_F(TweenTest, RequestsWithNothingToDoAreRefusedWithAWarning) {
    GameObject& o = Make("o");
    EXPECT_TRUE(Tween::MoveTo(&o, {.time = 1}).IsNull());
    EXPECT_TRUE(log.Contains("MoveTo on 'o': no position, axis or path given"));
    EXPECT_TRUE(Tween::ColorTo(&o, {.color = Color::Black()}).IsNull());
    EXPECT_TRUE(log.Contains("ColorTo on 'o': the object has no component that takes colour tweens"));
    EXPECT_TRUE(Tween::MoveTo(nullptr, {.x = 1}).IsNull());
    EXPECT_TRUE(log.Contains("MoveTo on a missing or destroyed object"));
    World bare;
    EXPECT_TRUE(Tween::ScaleTo(&bare.CreateObject("x"), {.x = 2}).IsNull());
    EXPECT_TRUE(log.Contains("ScaleTo on 'x': the world has no tween system"));
    // Unlike the requests above this one is accepted: it warns, yet returns a handle that is not
    // null.
    EXPECT_FALSE(Tween::MoveTo(&o, {.x = 1, .time = -2}).IsNull()) << "a bad time is taken as 0";
    EXPECT_TRUE(log.Contains("MoveTo on 'o': field 'time' is -2; 0 used"));
    world.Frame(kFrame);
    EXPECT_EQ(Pos(o).x, 1) << "a zero-length tween lands in its first step";
}

TEST_F(TweenTest, SteadyFramesAllocateNothing) {
    std::vector<GameObject*> objects;
    for (int i = 0; i < 100; ++i) {
        GameObject& o = Make("o");
        o.AddComponent<TweenListener>();
        objects.push_back(&o);
    }
    for (int i = 0; i < 100; ++i) {
        // Both tweens loop, as does the camera's below, so none of them ends while allocations are
        // counted.
        Tween::MoveTo(objects[i], {.y = 3, .time = 1, .loop = TweenLoop::PingPong});
        Tween::ValueTo(objects[i], {.from = 0, .to = 9, .integer = true, .time = 0.5f, .loop = TweenLoop::Loop,
                                    .onUpdate = "Count"});
    }
    const Vec3 pts[] = {{0, 0, 0}, {1, 2, 3}, {4, 0, 4}};
    tweens.DefinePath("p", pts);
    Tween::MoveTo(&Make("cam"), {.path = "p", .orientToPath = true, .time = 3, .loop = TweenLoop::Loop});
    // Warm-up, which keeps the starting frames out of the count.
    Run(1);
    // The listeners' own vectors must not grow during the count. 8 warm-up frames and 16 counted
    // ones give 24 entries, well under 200.
    for (GameObject* o : objects) o->GetComponent<TweenListener>()->counts.reserve(200);
    testing_support::StartCountingNews();
    Run(2);
    EXPECT_EQ(testing_support::StopCountingNews(), 0);
}

} // namespace
