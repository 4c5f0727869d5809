// The scenario runner: every step kind on a small fixture, failure lines and the
// exit status, game-wide values reset per file, step errors.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "commands.h"
#include "data/temp_content.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/content_library.h"
#include "platform/scenes/scene_manager.h"
#include "platform/services/native_bridge.h"
#include "platform/services/url_opener.h"
#include "platform/store/store.h"
#include "platform/reflect/type_registry.h"
#include "platform/testing/scenario_runner.h"

using namespace platform;
using testing_support::TempContent;

namespace {

// Scenario files written as JSON text are run through RunScenarioFiles or the command's own entry
// point, and the printed lines, pass and fail totals and exit status are checked. The fixture
// writes each text into a temporary content folder and captures the runner's output. Most
// scenarios load one small hall scene, in which this component turns calls, pointer and key input
// into counters that later steps read back by field name. Its two static values belong to the
// process rather than to a scene, so they show both what outlives a scene load and what is reset
// between files.
struct Door : Component {
    static inline bool isOpen = false;
    static inline int32_t opened = 0;
    float speed = 1;
    std::string text = "closed";
    int32_t knocks = 0;
    int32_t taps = 0;
    int32_t escapes = 0;
    // Starts off-screen, so a tap that was not delivered cannot pass for one at the corner pixel
    // (0, 0).
    Vec2 lastTap{-1, -1};
    int32_t held = 0; // frames the pointer was down
    int32_t ups = 0;
    Vec2 lastHeld{-1, -1};
    ObjectRef key;

    // The strings given here are the names scenario steps use: "field": "knocks", "call": "Open",
    // or "Door.isOpen" for a static. A member left out cannot be reached from a step, and renaming
    // one here breaks the JSON that refers to it.
    static void Describe(TypeBuilder<Door>& t) {
        t.Field("speed", &Door::speed)
            .Field("text", &Door::text)
            .Field("knocks", &Door::knocks)
            .Field("taps", &Door::taps)
            .Field("escapes", &Door::escapes)
            .Field("lastTap", &Door::lastTap)
            .Field("held", &Door::held)
            .Field("ups", &Door::ups)
            .Field("lastHeld", &Door::lastHeld)
            .Field("key", &Door::key)
            .Method("Open", &Door::Open)
            .Method("Knock", &Door::Knock)
            .Method("Freeze", &Door::Freeze)
            .Method("Contact", &Door::Contact)
            .Method("Linger", &Door::Linger)
            .Method("Save", &Door::Save)
            .Static("isOpen", &Door::isOpen)
            .Static("opened", &Door::opened);
    }
    // Sets a static flag, so each Door in the process counts as open, and the flag stays set after
    // the scene that held this door is gone. Movement starts with the next Update.
    void Open() {
        isOpen = true;
        text = "open";
        ++opened;
    }
    void Knock(int32_t n) {
        knocks += n;
        // The log steps search for this wording ("Door knocked 3"), so changing the format breaks
        // them.
        LOG_INFO("Door knocked %d", n);
    }
    void Freeze() { MutableTime().SetTimeScale(0); }
    // A help page, a mail through the platform's composer.
    void Contact() {
        // Both services are looked up and tested before use, so the method does nothing where a
        // world has neither.
        if (UrlOpener* opener = GetWorld().Service<UrlOpener>()) opener->Open("https://example.org/help");
        if (NativeBridge* bridge = GetWorld().Service<NativeBridge>())
            bridge->Call(bridge->CallStatic("EmailComposer", "instance"), "sendEmail",
                         {"Velmora", "org.velmora", "1.0", "help@example.org"});
    }
    // Ten seconds keeps the routine suspended while the steps after Linger count it; a wait that
    // ran out sooner would make the "routines" expectations depend on timing.
    Routine Wait() { co_await WaitSeconds(10); }
    void Linger() { StartRoutine(Wait(), "Wait"); }
    void Save(int32_t n) { GetWorld().Service<Store>()->SetInt("saved", n); }
    void Update() override {
        // The frame of a press counts as both down and held, so a five-frame hold gives taps 1 and
        // held 5. The release frame raises ups without raising held.
        if (Input().PointerDown()) {
            ++taps;
            lastTap = Input().PointerPosition();
        }
        if (Input().PointerHeld()) {
            ++held;
            lastHeld = Input().PointerPosition();
        }
        if (Input().PointerUp()) ++ups;
        if (Input().GetKeyDown(Key::Escape)) ++escapes;
        // Distance is speed times frame time, in world space: speed 6 over 0.5 seconds moves the
        // door 3 units along x, the [3, 0, 0] that the position step expects.
        if (isOpen) GetTransform().Translate({speed * Time().DeltaTime(), 0, 0}, Space::World);
    }
};
VELMORA_REGISTER_COMPONENT(Door)

// A door, a camera looking at the origin from 10 units back, a button 100 px right of and 50 px above
// the screen's centre, three crates (the first at the origin, the last inactive).
const char* kFixtureScene = R"({"name": "hall", "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"name": "Door", "tag": "Door", "components": [{"type": "Door", "fields": {"key": "Crate"}}]},
    {"name": "Canvas", "components": [{"type": "Canvas", "fields": {"scaleMode": 0}}], "children": [
      {"name": "Button", "components": [{"type": "RectTransform",
        "fields": {"anchoredPosition": [100, 50], "sizeDelta": [200, 80]}}]}]},
    {"name": "Crate", "tag": "Crate"}, {"name": "Crate2", "tag": "Crate"},
    {"name": "Crate3", "tag": "Crate", "active": false}]})";

class Scenarios : public ::testing::Test {
protected:
    Scenarios() {
        // Both entries point at the same file, so a test that tells menu from selection proves
        // that name and index come from the manifest, not from the scene file.
        content.Write("manifest.json", R"({"scenes": [
  {"index": 0, "name": "menu", "file": "scenes/menu.json"},
  {"index": 1, "name": "selection", "file": "scenes/menu.json"}]})");
        content.Write("scenes/menu.json", R"({"objects": [{"name": "Title"}]})");
        options.assetsRoot = content.Root();
    }
    // Writes the texts as scenario0.json, scenario1.json and so on, then runs them in that order
    // in a single call. A second Run in the same test overwrites those files.
    ScenarioTotals Run(const std::vector<std::string>& texts) {
        std::vector<std::string> files;
        for (size_t i = 0; i < texts.size(); ++i) {
            files.push_back(content.Path("scenario" + std::to_string(i) + ".json"));
            content.Write("scenario" + std::to_string(i) + ".json", texts[i]);
        }
        // Clears what an earlier Run printed; without this, the loops over failing cases could
        // match a line left by the case before.
        output.str("");
        return RunScenarioFiles(files, options, output);
    }
    // Splits the captured output at line ends; the final newline does not add an empty entry, so
    // back() is the totals line.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::istringstream in(output.str());
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }

    TempContent content;
    // Kept between Runs of one test: an install hook set here applies to each later Run until it
    // is replaced.
    ScenarioOptions options;
    std::ostringstream output;
};

// Input positions follow from a 1280 x 720 screen: the crate at the origin is drawn at the centre
// (640, 360), and the button, offset by (100, 50), at (740, 410). The escape count of 2 is one
// "press" plus one keyDown and keyUp pair. The crate count is 2 because the inactive third crate
// is left out.
TEST_F(Scenarios, APassingFixtureUsesEveryKindOfStep) {
    std::string scenario = R"({"scenario": "every step", "labels": ["testing"], "seed": 7,
  "store": {"myCash": 100, "volume": 0.5, "name": "Ann"},
  "scene": )" + std::string(kFixtureScene) + R"(,
  "steps": [
    {"frames": 2},
    {"expect": "scene", "equals": "hall"},
    {"expect": "scene", "equals": -1},
    {"expect": "store", "key": "myCash", "equals": 100},
    {"expect": "store", "key": "volume", "equals": 0.5},
    {"expect": "store", "key": "name", "equals": "Ann"},
    {"expect": "field", "object": "Door", "field": "key", "equals": "Crate"},
    {"call": "Open", "object": "Door"},
    {"expect": "value", "name": "Door.isOpen", "equals": true},
    {"expect": "text", "object": "Door", "equals": "open"},
    {"call": "Knock", "tag": "Door", "component": "Door", "arg": 3},
    {"expect": "field", "tag": "Door", "field": "knocks", "equals": 3},
    {"expect": "log", "contains": "Door knocked 3", "count": 1},
    {"expect": "noLog", "contains": "Door knocked 4"},
    {"set": "speed", "object": "Door", "value": 6},
    {"set": "Door.opened", "value": 7},
    {"read": "Door.opened"},
    {"read": "speed", "object": "Door"},
    {"expect": "value", "name": "Door.opened", "equals": 7},
    {"seconds": 0.5},
    {"expect": "position", "object": "Door", "equals": [3, 0, 0], "tolerance": 0.01},
    {"press": "escape"},
    {"keyDown": "esc"}, {"frames": 1}, {"keyUp": "esc"}, {"frames": 1},
    {"expect": "field", "object": "Door", "field": "escapes", "equals": 2},
    {"set": "speed", "object": "Door", "value": 0},
    {"tap": "Crate"},
    {"expect": "field", "object": "Door", "field": "lastTap", "equals": [640, 360]},
    {"tap": "Canvas/Button"},
    {"expect": "field", "object": "Door", "field": "lastTap", "equals": [740, 410]},
    {"tap": {"screen": [10, 20]}},
    {"expect": "field", "object": "Door", "field": "taps", "equals": 3},
    {"expect": "field", "object": "Door", "field": "lastTap", "equals": [10, 20]},
    {"expect": "active", "object": "Crate3", "equals": false},
    {"expect": "exists", "object": "Nothing", "equals": false},
    {"expect": "count", "tag": "Crate", "equals": 2},
    {"call": "Freeze", "object": "Door"},
    {"expect": "timeScale", "equals": 0},
    {"load": "selection"},
    {"expect": "scene", "equals": 1},
    {"expect": "exists", "object": "Title", "equals": true},
    {"expect": "value", "name": "Door.isOpen", "equals": true, "_note": "game-wide values outlive scenes"}
  ]})";
    ScenarioTotals t = Run({scenario});
    EXPECT_EQ(t.failed, 0) << output.str();
    // Just the 25 "expect" steps are counted; calls, sets, taps, loads and frames that succeed add
    // nothing to the total.
    EXPECT_EQ(t.passed, 25);
    std::vector<std::string> lines = Lines();
    // Two "read" steps print a line each and the totals make the third; passing expectations print
    // nothing. Step numbers start at 1 and count steps of every kind, which is why the reads are
    // 17 and 18.
    ASSERT_EQ(lines.size(), 3u) << output.str();
    EXPECT_NE(lines[0].find("step 17: Door.opened = 7"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("step 18: Door Door.speed = 6"), std::string::npos) << lines[1];
    EXPECT_EQ(lines.back(), "25 passed, 0 failed");
}

// A failed expectation does not end the run: step 2 fails and step 4 is still checked. The store
// key that was not set reads as 0, and the "frames" step is left out of the totals, giving 1
// passed and 2 failed.
TEST_F(Scenarios, FailedExpectationsPrintOneLineEachAndTheCommandExitsNonZero) {
    const std::string file = content.Path("failing.json");
    content.Write("failing.json", R"({"scene": "menu", "steps": [
  {"expect": "scene", "equals": "menu"},
  {"expect": "store", "key": "myCash", "equals": 5},
  {"frames": 1},
  {"expect": "exists", "object": "Title", "equals": false}]})");
    // The command prints to standard output, not to the fixture's stream, so its text has to be
    // captured here.
    testing::internal::CaptureStdout();
    int status = velmora::RunScenario({"--assets", content.Root(), file});
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find(file + ": step 2 (expect store): store 'myCash': expected 5, saw 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find(file + ": step 4 (expect exists): object 'Title' exists: expected false, saw true\n"),
              std::string::npos)
        << out;
    // The expected ending is exactly 20 characters with its two newlines, so this checks that the
    // totals come last. The size test goes first because the subtraction is unsigned and would
    // wrap on shorter output.
    EXPECT_TRUE(out.size() > 20 && out.substr(out.size() - 20) == "\n1 passed, 2 failed\n") << out;

    // Asks for the scene by index and checks it by name; with no failures the totals are the whole
    // output and the status is 0.
    content.Write("passing.json", R"({"scene": 0, "steps": [{"expect": "scene", "equals": "menu"}]})");
    testing::internal::CaptureStdout();
    status = velmora::RunScenario({"--assets", content.Root(), content.Path("passing.json")});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1 passed, 0 failed\n");
    EXPECT_EQ(status, 0);
}

// The first file opens the door, knocks and sets myCash to 9; the second must see none of it. Both
// run in one call and so in one process, where the door's statics would otherwise carry over. The
// first file has no expectations, so all four passes come from the second.
TEST_F(Scenarios, EachFileStartsWithGameWideValuesStoreAndLogAfresh) {
    const std::string scene = std::string(R"("scene": )") + kFixtureScene;
    ScenarioTotals t = Run({
        "{" + scene + R"(, "store": {"myCash": 9}, "steps": [{"call": "Open", "object": "Door"},
            {"call": "Knock", "object": "Door", "arg": 1}]})",
        "{" + scene + R"(, "steps": [{"expect": "value", "name": "Door.isOpen", "equals": false},
            {"expect": "value", "name": "Door.opened", "equals": 0},
            {"expect": "store", "key": "myCash", "equals": 0},
            {"expect": "noLog", "contains": "Door knocked"}]})",
    });
    EXPECT_EQ(t.failed, 0) << output.str();
    EXPECT_EQ(t.passed, 4);
}

TEST_F(Scenarios, AnInstallHookMayBringItsOwnStoreAndSceneManager) {
    struct Engine {
        // Members are built in the order they are declared, so content exists before scenes takes
        // a reference to it. The manifest is read in the body, before the runner asks for
        // "selection".
        explicit Engine(World& world, const std::string& root) : content(root), scenes(world, content) {
            ProblemList problems;
            content.LoadManifest(problems);
            store.SetInt("fromHook", 1);
            world.SetService<Store>(&store);
        }
        Store store = Store::OpenInMemory();
        ContentLibrary content;
        SceneManager scenes;
    };
    uint64_t entered = 0;
    options.install = [&](World& world) {
        auto engine = std::make_shared<Engine>(world, content.Root());
        // The returned handle owns nothing by itself: its deleter holds the shared engine, which
        // keeps it alive for the run. When the runner lets go, the deleter reads the scene count
        // while the engine still exists, and the engine is freed along with the deleter.
        return std::shared_ptr<void>(engine.get(), [engine, &entered](void*) { entered = engine->scenes.ScenesEntered(); });
    };
    // The hook's own value and the scenario's "store" block must both be readable, which shows
    // that the block is written into the hook's store rather than into a replacement.
    ScenarioTotals t = Run({R"({"scene": "selection", "store": {"cash": 5}, "steps": [
        {"expect": "store", "key": "fromHook", "equals": 1},
        {"expect": "store", "key": "cash", "equals": 5},
        {"expect": "scene", "equals": 1}]})"});
    EXPECT_EQ(t.failed, 0) << output.str();
    EXPECT_EQ(t.passed, 3);
    // Counts on the runner releasing the hook's handle before Run returns; if it were kept longer,
    // entered would still be 0 here.
    EXPECT_EQ(entered, 1u) << "the hook's scene manager loaded the scene";
}

// Each case must give exactly one failure and no passes. The level9 case has a further expectation
// after the failed load, which could not hold; the count staying at 1 shows that the rest of the
// steps are dropped, unlike after a failed expectation.
TEST_F(Scenarios, StepsThatCannotBeCarriedOutCountAsFailures) {
    const std::string scene = std::string(R"("scene": )") + kFixtureScene;
    struct Case {
        const char* steps;
        const char* line;
    };
    // Each line is looked for as a part of the output, so a case can leave out the file name and,
    // where it doesn't matter, the step number.
    const Case cases[] = {
        {R"([{"jump": 3}])", "step 1 (?): no action"},
        {R"([{"call": "Open", "object": "Window"}])", "step 1 (call): no object 'Window' in the scene"},
        {R"([{"call": "Close", "object": "Door"}])", "no component on 'Door' has a public method named 'Close'"},
        {R"([{"call": "Knock", "object": "Door", "arg": "twice"}])", "Door.Knock: expected a int value, got \"twice\""},
        {R"([{"press": "hyperspace"}])", "step 1 (press): unknown key name \"hyperspace\""},
        {R"([{"expect": "store", "key": "a", "equal": 1}])", "unknown key 'equal' for expect"},
        {R"([{"expect": "weather", "equals": 1}])", "unknown expectation 'weather'"},
        {R"([{"tap": "Crate3"}])", "'Crate3' is not active and cannot be tapped"},
        {R"([{"load": {"objects": [{"name": "A"}]}}, {"tap": "A"}])",
         "cannot tap 'A': it is not an interface element and no enabled camera is tagged MainCamera"},
        {R"([{"set": "Door.nothing", "value": 1}])", "no game-wide value 'Door.nothing' is registered"},
        {R"([{"load": "level9"}, {"expect": "scene", "equals": "level9"}])",
         "step 1 (load): the scene was not entered: Scenes: no scene is named 'level9'"},
        {R"([{"load": {"objects": [{"name": "A", "components": [{"type": "Nope"}]}]}}])",
         "component 'Nope': unknown component type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        ScenarioTotals t = Run({"{" + scene + R"(, "steps": )" + c.steps + "}"});
        EXPECT_EQ(t.failed, 1) << output.str();
        EXPECT_EQ(t.passed, 0);
        EXPECT_NE(output.str().find(c.line), std::string::npos) << output.str();
    }
    // A file that cannot be parsed counts as one failure. The place is line and column, both from
    // 1: the stray closing brace is the 12th character.
    ScenarioTotals t = Run({"{\"steps\": [}"});
    EXPECT_EQ(t.failed, 1);
    EXPECT_NE(output.str().find("scenario0.json:1:12: malformed JSON"), std::string::npos) << output.str();
}

// A release reaches the door one frame after the hold or drag ends, so ups is still 0 after the
// hold and needs a further frame. The drag adds 5 held frames, one for the press and 4 for the
// moves (5 + 5 = 10). The separate down and move steps add 2 each, which makes 14. Each of the
// three presses also counts as a tap.
TEST_F(Scenarios, ThePointerHeldDraggedAndReleased) {
    ScenarioTotals t = Run({"{\"scene\": " + std::string(kFixtureScene) + R"(, "steps": [
    {"hold": "Canvas/Button", "frames": 5},
    {"expect": "field", "object": "Door", "field": "held", "equals": 5},
    {"expect": "field", "object": "Door", "field": "taps", "equals": 1},
    {"expect": "field", "object": "Door", "field": "lastHeld", "equals": [740, 410]},
    {"expect": "field", "object": "Door", "field": "ups", "equals": 0},
    {"frames": 1},
    {"expect": "field", "object": "Door", "field": "ups", "equals": 1},
    {"drag": {"from": {"screen": [100, 100]}, "to": {"screen": [300, 500]}}, "frames": 4},
    {"expect": "field", "object": "Door", "field": "held", "equals": 10},
    {"expect": "field", "object": "Door", "field": "lastHeld", "equals": [300, 500]},
    {"frames": 1},
    {"pointerDown": "Crate"},
    {"frames": 2},
    {"expect": "field", "object": "Door", "field": "lastHeld", "equals": [640, 360]},
    {"pointerMove": {"screen": [640, 560]}, "frames": 2},
    {"expect": "field", "object": "Door", "field": "lastHeld", "equals": [640, 560]},
    {"pointerUp": true},
    {"frames": 1},
    {"expect": "field", "object": "Door", "field": "ups", "equals": 3},
    {"expect": "field", "object": "Door", "field": "held", "equals": 14},
    {"expect": "field", "object": "Door", "field": "taps", "equals": 3}]})"});
    EXPECT_EQ(t.failed, 0) << output.str();
    EXPECT_EQ(t.passed, 12);
}

// Lookup by tag takes the first active match: with Crate off, the tag picks Crate2, and the count
// drops to 0. A destroyed object is gone for "exists" before another frame runs. A tap made while
// the door is switched off is lost, not kept for later, so the tap after switching it on gives 1
// and not 2.
TEST_F(Scenarios, ObjectsSetActiveDestroyedAndComponentsSwitchedOff) {
    ScenarioTotals t = Run({"{\"scene\": " + std::string(kFixtureScene) + R"(, "steps": [
    {"setActive": "Crate", "value": false},
    {"expect": "active", "object": "Crate", "equals": false},
    {"setActive": {"tag": "Crate"}, "value": false, "_note": "the first active one: Crate2"},
    {"expect": "count", "tag": "Crate", "equals": 0},
    {"setActive": "Crate3", "value": true},
    {"setActive": "Crate2", "value": true},
    {"destroy": "Crate2"},
    {"expect": "exists", "object": "Crate2", "equals": false},
    {"frames": 1},
    {"expect": "count", "tag": "Crate", "equals": 1},
    {"expect": "enabled", "object": "Door", "component": "Door", "equals": true},
    {"setEnabled": "Door", "object": "Door", "value": false},
    {"expect": "enabled", "object": "Door", "component": "Door", "equals": false},
    {"tap": "Crate3"},
    {"expect": "field", "object": "Door", "field": "taps", "equals": 0},
    {"setEnabled": "Door", "tag": "Door", "value": true},
    {"tap": "Crate3"},
    {"expect": "field", "object": "Door", "field": "taps", "equals": 1}]})"});
    EXPECT_EQ(t.failed, 0) << output.str();
    EXPECT_EQ(t.passed, 8);
}

TEST_F(Scenarios, NumbersCompareLessGreaterBetweenAndOneOf) {
    const std::string scene = std::string(R"("scene": )") + kFixtureScene;
    // Everything here holds; the fixture's door has speed 1 and the text "closed".
    ScenarioTotals t = Run({"{" + scene + R"(, "store": {"myCash": 150}, "steps": [
    {"expect": "field", "object": "Door", "field": "speed", "less": 2},
    {"expect": "field", "object": "Door", "field": "speed", "greater": 0.5},
    {"expect": "field", "object": "Door", "field": "speed", "between": [1, 3]},
    {"expect": "field", "object": "Door", "field": "text", "oneOf": ["open", "closed"]},
    {"expect": "store", "key": "myCash", "between": [100, 200]},
    {"expect": "count", "tag": "Crate", "oneOf": [1, 2]},
    {"expect": "timeScale", "greater": 0},
    {"expect": "log", "contains": "Scenes: entered", "less": 2},
    {"expect": "routines", "equals": 0},
    {"call": "Linger", "object": "Door"},
    {"expect": "routines", "object": "Door", "component": "Door", "equals": 1},
    {"expect": "routines", "between": [1, 1]},
    {"expect": "physicsStep", "equals": 0.02},
    {"expect": "listenerPause", "equals": false},
    {"set": "AudioListener.volume", "value": 0.25},
    {"expect": "listenerVolume", "equals": 0.25}]})"});
    EXPECT_EQ(t.failed, 0) << output.str();
    EXPECT_EQ(t.passed, 14);

    struct Case {
        const char* step;
        const char* line;
    };
    // These also rely on the reset between runs: the passing scenario left the volume at 0.25 and
    // a routine waiting, yet the cases here see volume 1 and no routines. The later entries are
    // badly formed or impossible expectations, which count as one failure each.
    const Case failing[] = {
        {R"({"expect": "field", "object": "Door", "field": "speed", "greater": 1})",
         "(expect field): 'Door' Door.speed: expected more than 1, saw 1"},
        {R"({"expect": "field", "object": "Door", "field": "speed", "between": [2, 3]})",
         "'Door' Door.speed: expected between 2 and 3, saw 1"},
        {R"({"expect": "field", "object": "Door", "field": "text", "oneOf": ["open", "ajar"]})",
         R"('Door' Door.text: expected one of ["open", "ajar"], saw "closed")"},
        {R"({"expect": "field", "object": "Door", "field": "text", "less": 3})", R"("closed" is not a number)"},
        {R"({"expect": "routines", "greater": 0})", "running routines: expected more than 0, saw 0"},
        {R"({"expect": "listenerVolume", "less": 1})", "listener volume: expected less than 1, saw 1"},
        {R"({"expect": "timeScale", "equals": 1, "less": 2})", "an expectation compares one way"},
        {R"({"expect": "count", "tag": "Crate", "between": [1]})", "\"between\" takes [low, high]"},
        {R"({"expect": "storeCommits", "equals": 0})", "the store is in memory"},
    };
    for (const Case& c : failing) {
        SCOPED_TRACE(c.step);
        ScenarioTotals f = Run({"{" + scene + R"(, "steps": [)" + c.step + "]}"});
        EXPECT_EQ(f.failed, 1) << output.str();
        EXPECT_NE(output.str().find(c.line), std::string::npos) << output.str();
    }
}

TEST_F(Scenarios, OpenedAddressesAndPlatformCallsAreRecorded) {
    // The game's own engine, as `velmora scenario` sets it up: links are recorded, never opened.
    const std::string file = content.Path("contact.json");
    // The raw string needs its own delimiter because the sendEmail text contains a closing bracket
    // followed by a quote, which would end a plain raw string early.
    content.Write("contact.json", "{\"scene\": " + std::string(kFixtureScene) + R"j(, "steps": [
    {"expect": "opened", "contains": "example.org", "count": 0},
    {"call": "Contact", "object": "Door"},
    {"expect": "opened", "contains": "https://example.org/help", "count": 1},
    {"expect": "opened", "contains": "mailto:help@example.org"},
    {"expect": "nativeCall", "contains": "EmailComposer.sendEmail(Velmora, org.velmora, 1.0, help@example.org)",
     "count": 1},
    {"expect": "nativeCall", "contains": "ExitDialog", "equals": 0},
    {"expect": "opened", "contains": "https://example.org/other"}]})j");
    // The mail call shows up twice, as a native call and as an opened mailto address. Without
    // "count" an expectation asks for at least one match, so the unmatched address in step 7 is
    // the single failure and the other five hold.
    testing::internal::CaptureStdout();
    int status = velmora::RunScenario({"--assets", content.Root(), file});
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find(R"(step 7 (expect opened): opened address containing "https://example.org/other": )"
                       "expected at least one, saw none"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("5 passed, 1 failed"), std::string::npos) << out;
}

// A commit is counted when a stored value changes: the "store" step makes 1, the first Save makes
// 2, and the repeated Save leaves it at 2.
TEST_F(Scenarios, AFileBackedStoreCountsItsDiskCommits) {
    const std::string file = content.Path("saving.json");
    content.Write("saving.json", R"({"store": "file", "scene": )" + std::string(kFixtureScene) + R"(, "steps": [
    {"expect": "storeCommits", "equals": 0},
    {"store": {"myCash": 5}},
    {"expect": "storeCommits", "equals": 1},
    {"call": "Save", "object": "Door", "arg": 3},
    {"call": "Save", "object": "Door", "arg": 3, "_note": "the same value again touches no disk"},
    {"expect": "storeCommits", "equals": 2},
    {"expect": "store", "key": "saved", "equals": 3}]})");
    testing::internal::CaptureStdout();
    // The same file is given twice on purpose. Values left by the first run would make the second
    // run's writes no change, and its commit counts would fall short; 4 passes in each run give
    // the 8.
    int status = velmora::RunScenario({"--assets", content.Root(), file, file});
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("8 passed, 0 failed"), std::string::npos) << "each run starts from an empty file: " << out;

    // A hook that brings its own store would leave the file unused: the scenario says so.
    options.install = [](World& world) {
        auto store = std::make_shared<Store>(Store::OpenInMemory());
        world.SetService<Store>(store.get());
        return std::shared_ptr<void>(store);
    };
    // With no steps at all the run still fails once, since the mismatch is found during set-up.
    ScenarioTotals t = Run({R"({"store": "file", "steps": []})"});
    EXPECT_EQ(t.failed, 1);
    EXPECT_NE(output.str().find("setup: \"store\": \"file\" needs an install hook that keeps the world's store"),
              std::string::npos)
        << output.str();
}

TEST_F(Scenarios, AnInlineSceneMayTakeABuildIndex) {
    std::string scene = kFixtureScene;
    // Position 1 is just after the opening brace, so the new key becomes the first in the scene
    // object. An inline scene without it reports index -1, as the first test expects.
    scene.insert(1, R"("buildIndex": 4, )");
    ScenarioTotals t = Run({"{\"scene\": " + scene + R"(, "steps": [
        {"expect": "scene", "equals": 4}, {"expect": "scene", "equals": "hall"},
        {"load": {"buildIndex": 0, "objects": [{"name": "Hut"}]}}, {"expect": "scene", "equals": 0},
        {"load": {"buildIndex": -3, "objects": []}}]})"});
    // The scene answers to its index and its name alike, and 0 is accepted as the lowest index.
    // The load with -3 is refused, so it is the one failure beside three passes.
    EXPECT_EQ(t.passed, 3) << output.str();
    EXPECT_EQ(t.failed, 1);
    EXPECT_NE(output.str().find("\"buildIndex\" of an inline scene is a whole number of 0 or more, got -3"),
              std::string::npos)
        << output.str();
}

} // namespace
