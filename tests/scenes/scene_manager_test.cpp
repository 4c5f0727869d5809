// Scene loading: switching at the end of the frame, what a switch keeps and
// destroys, unknown and faulty scenes, background loads with progress.
#include <gtest/gtest.h>

#include <string>

#include "data/temp_content.h"
#include "platform/core/world.h"
#include "platform/reflect/type_registry.h"
#include "platform/scenes/scene_manager.h"
#include "platform/store/store.h"
#include "support/log_capture.h"

using namespace platform;
using testing_support::TempContent;

namespace {

// A component whose counters show which objects ran and which were destroyed. ticks belongs to one
// instance, while the two statics are shared by all and outlive every scene and world.
struct Ticker : Component {
    static inline int32_t total = 0; // a game-wide value
    static inline int destroyed = 0;
    int ticks = 0;
    // Makes the static reachable by the name "Ticker.total", which the first test uses to read it
    // through reflection.
    static void Describe(TypeBuilder<Ticker>& t) { t.Static("total", &Ticker::total); }
    void Update() override {
        ++ticks;
        ++total;
    }
    void OnDestroy() override { ++destroyed; }
};
// Scene files name components by string, so without this the "Ticker" entries in the fixture's
// scenes would be an unknown type.
VELMORA_REGISTER_COMPONENT(Ticker)

std::string BigScene(int objects) {
    // Writes one line per object, with the comma placed before every entry but the first so the
    // list stays valid JSON. Object 7 becomes Crate7 at x = 7. The shared tag lets the test count
    // them all after the switch.
    std::string s = R"({"objects": [)";
    for (int i = 0; i < objects; ++i) {
        if (i) s += ",\n";
        s += R"({"name": "Crate)" + std::to_string(i) + R"(", "tag": "Crate", "position": [)" + std::to_string(i) +
             R"(, 0, 0], "components": [{"type": "Ticker"}]})";
    }
    return s + "]}";
}

// Writes a small set of scenes to a temporary folder for each test. Two names differ from their
// files on purpose: level2 reads broken.json and level3 reads big.json.
class Scenes : public ::testing::Test {
protected:
    Scenes() {
        content.Write("manifest.json", R"({"scenes": [
  {"index": 0, "name": "menu", "file": "scenes/menu.json"},
  {"index": 1, "name": "selection", "file": "scenes/selection.json"},
  {"index": 2, "name": "levels", "file": "scenes/levels.json"},
  {"index": 3, "name": "level1", "file": "scenes/level1.json"},
  {"index": 4, "name": "level2", "file": "scenes/broken.json"},
  {"index": 5, "name": "level3", "file": "scenes/big.json"}]})");
        content.Write("scenes/menu.json", R"({"objects": [
  {"name": "Menu", "tag": "MainCamera", "components": [{"type": "Ticker"}],
   "children": [{"name": "Button", "components": [{"type": "Ticker"}]}]}]})");
        content.Write("scenes/selection.json", R"({"objects": [{"name": "Garage"}]})");
        content.Write("scenes/levels.json", R"({"objects": [{"name": "List"}]})");
        content.Write("scenes/level1.json", R"({"objects": [{"name": "GameManager", "components": [{"type": "Ticker"}]}]})");
        // The type "Missing" is registered nowhere, which is the single problem this scene has.
        content.Write("scenes/broken.json", R"({"objects": [{"name": "X", "components": [{"type": "Missing"}]}]})");
        content.Write("scenes/big.json", BigScene(2000));
        ProblemList problems;
        // Succeeds in spite of the broken scene: its fault is reported when that scene is asked
        // for, not when the manifest is read.
        EXPECT_TRUE(lib.LoadManifest(problems));
        // The statics carry over from earlier tests, including the objects destroyed along with
        // their worlds, so they are cleared for each one.
        Ticker::total = 0;
        Ticker::destroyed = 0;
    }
    // Starts the input frame ahead of the world's update, then advances the world by 1/60 s.
    void Frame() {
        world.Input().BeginFrame();
        world.Frame(1 / 60.f);
    }

    // The order of these members matters: the library needs the folder, and the manager needs the
    // world and the library. Destruction runs the other way, so the manager goes before what it
    // refers to.
    TempContent content;
    ContentLibrary lib{content.Root()};
    World world;
    SceneManager scenes{world, lib};
    testing_support::LogCapture log;
};

TEST_F(Scenes, ASwitchAtTheEndOfTheFrameDestroysTheOldSceneAndKeepsGameWideValues) {
    Store store = Store::OpenInMemory();
    world.SetService<Store>(&store);
    EXPECT_EQ(world.Service<SceneManager>(), &scenes);
    // Enters the scene within the call, so its objects can be looked up without running a frame.
    ASSERT_TRUE(scenes.LoadSceneNow(0));
    EXPECT_EQ(scenes.CurrentIndex(), 0);
    EXPECT_EQ(scenes.CurrentName(), "menu");
    GameObject* menu = world.Find("Menu");
    ASSERT_NE(menu, nullptr);
    // Unlike the raw menu pointer, these references can be tested after the objects are gone,
    // which is how the destruction is observed below.
    ObjectRef menuRef(menu), buttonRef(world.Find("Menu/Button"));
    Frame();
    store.SetInt("myCash", 300);
    EXPECT_EQ(Ticker::total, 2);

    EXPECT_TRUE(scenes.LoadScene("level1"));
    EXPECT_TRUE(menuRef) << "the old scene stays until the frame ends";
    EXPECT_EQ(scenes.CurrentName(), "menu");
    // The menu's two tickers still update in this frame and the switch follows. The new scene's
    // ticker gets no update yet, so the total goes from 2 to 4 and not to 5.
    Frame();
    EXPECT_FALSE(menuRef);
    EXPECT_FALSE(buttonRef);
    EXPECT_EQ(Ticker::destroyed, 2);
    EXPECT_EQ(world.ObjectCount(), 1u);
    EXPECT_NE(world.Find("GameManager"), nullptr);
    EXPECT_EQ(scenes.CurrentIndex(), 3);
    EXPECT_EQ(scenes.CurrentName(), "level1");
    EXPECT_EQ(Ticker::total, 4) << "game-wide values live on: two menu ticks, then the frame's";
    // Reads the same value by its registered name; -1 stands for a name that was not found.
    EXPECT_EQ(FindStatic("Ticker.total") ? std::get<int32_t>(GetStaticValue(*FindStatic("Ticker.total"))) : -1, 4);
    EXPECT_EQ(store.GetInt("myCash"), 300);
    EXPECT_EQ(scenes.IndexOf("level3"), 5);
    EXPECT_EQ(scenes.NameOf(2), "levels");
    EXPECT_EQ(scenes.SceneCount(), 6);
}

TEST_F(Scenes, UnknownOrFaultyScenesLeaveTheCurrentSceneInPlay) {
    ASSERT_TRUE(scenes.LoadSceneNow("menu"));
    struct Case {
        const char* what;
        // For the background cases "taken" means that the handle has not failed straight after the
        // request, so a fault found later still counts as taken.
        std::function<bool(SceneManager&)> request; // true when the request was taken
        bool taken;
        const char* line;
        size_t errorLines;
    };
    // A faulty scene asked for in the background is found out on the worker, frames later.
    const Case cases[] = {
        {"unknown index", [](SceneManager& s) { return s.LoadScene(99); }, false, "no scene has build index 99", 1},
        {"negative index", [](SceneManager& s) { return s.LoadScene(-1); }, false, "no scene has build index -1", 1},
        {"unknown name", [](SceneManager& s) { return s.LoadScene("level99"); }, false, "no scene is named 'level99'", 1},
        {"faulty scene", [](SceneManager& s) { return s.LoadScene(4); }, false,
         "'level2' not entered: 1 problem; 'menu' stays", 2},
        {"unknown index, background", [](SceneManager& s) { return !s.Failed(s.LoadSceneAsync(42)); }, false,
         "no scene has build index 42", 1},
        {"faulty scene, background", [](SceneManager& s) { return !s.Failed(s.LoadSceneAsync("level2")); }, true,
         "'level2' not entered", 2},
    };
    // All cases share one manager with no reset between them, so each failed request must also
    // leave it fit for the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log::Clear();
        EXPECT_EQ(c.request(scenes), c.taken);
        // Gives the background load frames in which to report its failure, and shows that the
        // refused requests change nothing later either.
        for (int i = 0; i < 3; ++i) Frame();
        EXPECT_EQ(scenes.CurrentIndex(), 0);
        EXPECT_EQ(scenes.CurrentName(), "menu");
        EXPECT_NE(world.Find("Menu/Button"), nullptr);
        EXPECT_TRUE(log.Contains(c.line)) << (log::Captured().empty() ? "" : log::Captured().back().text);
        size_t errors = 0;
        // The comparison adds 1 for an error line and 0 for any other.
        for (const log::Line& l : log::Captured()) errors += l.level == log::Level::Error;
        EXPECT_EQ(errors, c.errorLines) << "the problem, then the summary line; an unknown scene is one line";
    }
    // The one entry is the menu at the start; a scene that failed to load must not be counted.
    EXPECT_EQ(scenes.ScenesEntered(), 1u);
}

TEST_F(Scenes, BackgroundLoadProgressRisesOverFramesWhileTheOldSceneRuns) {
    ASSERT_TRUE(scenes.LoadSceneNow(0));
    const size_t bytes = std::filesystem::file_size(content.Path("scenes/big.json"));
    // The added 1 rounds the share up so that ten frames cover the file. With 1005 bytes, 101 a
    // frame finishes in ten, while 100 would need an eleventh.
    scenes.SetLoadBytesPerFrame(bytes / 10 + 1); // ten frames of loading
    SceneLoadHandle load = scenes.LoadSceneAsync("level3");
    ASSERT_TRUE(load);
    EXPECT_EQ(scenes.Progress(load), 0.0f);
    EXPECT_TRUE(scenes.IsLoading());
    // A raw pointer into the old scene, good only until the switch destroys it. The loop reads it
    // only while the load is unfinished.
    Ticker* menuTicker = world.Find("Menu")->GetComponent<Ticker>();

    std::vector<float> seen;
    // The limit of 30 frames ends the loop if the load never completes; the count asserted below
    // then fails.
    for (int frame = 0; frame < 30 && !scenes.IsDone(load); ++frame) {
        Frame();
        seen.push_back(scenes.Progress(load));
        if (!scenes.IsDone(load)) {
            EXPECT_EQ(scenes.CurrentName(), "menu");
            EXPECT_EQ(menuTicker->ticks, frame + 1) << "the old scene keeps running";
        }
    }
    // Progress follows the byte allowance and not the speed of the disk or worker, so the count is
    // exact. The reads of seen below also rely on the list not being short.
    ASSERT_EQ(seen.size(), 10u) << "the switch comes in the same frame on every run";
    // Stops before the last value, leaving the nine readings taken while the menu was still in
    // play.
    for (size_t i = 1; i + 1 < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
    // Loading may report at most 0.9; the jump to 1 comes with the switch itself.
    EXPECT_LE(seen[seen.size() - 2], 0.9f);
    EXPECT_EQ(seen.back(), 1.0f);
    EXPECT_FALSE(scenes.Failed(load));
    EXPECT_FALSE(scenes.IsLoading());
    EXPECT_EQ(scenes.CurrentIndex(), 5);
    EXPECT_EQ(world.CountWithTag("Crate"), 2000u);
    EXPECT_EQ(world.Find("Menu"), nullptr);
}

TEST_F(Scenes, TheLastRequestWins) {
    ASSERT_TRUE(scenes.LoadSceneNow(0));
    SceneLoadHandle background = scenes.LoadSceneAsync(5);
    EXPECT_TRUE(scenes.LoadScene(1));
    // The replaced load is finished and failed at once, with no frame run, so anyone waiting on
    // the handle is not left hanging.
    EXPECT_TRUE(scenes.IsDone(background));
    EXPECT_TRUE(scenes.Failed(background)) << "replaced by the newer request";
    EXPECT_TRUE(scenes.LoadScene(2));
    Frame();
    EXPECT_EQ(scenes.CurrentName(), "levels");
    // The menu and "levels". Scene 1 was accepted but replaced before the frame ended, so it was
    // never entered.
    EXPECT_EQ(scenes.ScenesEntered(), 2u);
}

} // namespace
