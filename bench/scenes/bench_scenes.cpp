// Scene switches through the scene manager: a 1,000-object level replacing
// another, and a menu-sized scene, against clearing and re-creating the same
// objects by hand.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "data/big_scene.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/scenes/scene_manager.h"

using namespace platform;
using bench_content::Crate;
using bench_content::Enemy;

// Builds a small content folder on disk the first time it is needed and times scene work against
// it. The scene benchmarks share that one library, but each has its own World and SceneManager.
// They put a first scene in place with an immediate load before timing starts, so the timed frames
// begin from a populated world. The baseline by hand uses neither the library nor a manager.
VELMORA_REGISTER_COMPONENT_AS(Crate, "BenchCrate")
VELMORA_REGISTER_COMPONENT_AS(Enemy, "BenchEnemy")

namespace {

namespace fs = std::filesystem;

struct Content {
    fs::path root;
    std::unique_ptr<ContentLibrary> lib;
    Content() {
        // mkdtemp replaces the X's in this buffer, so the path is copied to root only after the
        // call succeeds.
        std::string pattern = (fs::temp_directory_path() / "velmora-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) root = pattern;
        fs::create_directories(root / "templates");
        fs::create_directories(root / "scenes");
        std::ofstream(root / "templates" / "Zombie.json") << bench_content::ZombieTemplate();
        std::ofstream(root / "scenes" / "level.json") << bench_content::LevelScene();
        std::ofstream(root / "scenes" / "menu.json") << R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera"},
  {"name": "Canvas", "children": [{"name": "Play"}, {"name": "Exit"}, {"name": "More"}, {"name": "Title"}]},
  {"template": "Zombie", "name": "Mascot"}]})";
        // Indices 3 and 4 name the same level file, and 0 to 2 the same menu file, so a switch
        // within either group swaps equal content.
        std::ofstream(root / "manifest.json") << R"({"scenes": [
  {"index": 0, "name": "menu", "file": "scenes/menu.json"},
  {"index": 1, "name": "selection", "file": "scenes/menu.json"},
  {"index": 2, "name": "levels", "file": "scenes/menu.json"},
  {"index": 3, "name": "level1", "file": "scenes/level.json"},
  {"index": 4, "name": "level2", "file": "scenes/level.json"}]})";
        lib = std::make_unique<ContentLibrary>(root.string());
        ProblemList problems;
        lib->LoadManifest(problems);
    }
    ~Content() {
        // The library goes before the folder it was opened on is deleted.
        lib.reset();
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// Built on the first call, so a run of the baseline alone writes no files.
Content& C() {
    static Content c;
    return c;
}

void Quiet() { log::GetSettings().echo = false; }

void BM_Baseline_ClearAndRecreateByHand(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        // Clearing is part of the timed work: after the first pass it destroys the 1,000 crates of
        // the pass before.
        world.Clear();
        world.BeginBatch();
        for (int i = 0; i < 1000; ++i) world.CreateObject("Crate").AddComponent<Crate>().hits = i;
        world.EndBatch();
        world.Frame(1 / 60.f);
    }
    world.Clear();
}
BENCHMARK(BM_Baseline_ClearAndRecreateByHand)->Unit(benchmark::kMillisecond);

// One frame that ends with a level replacing the other: the file read and validated, the old
// level destroyed, the new one built.
void BM_SceneSwitchLevel1000(benchmark::State& state) {
    Quiet();
    World world;
    SceneManager scenes(world, *C().lib);
    scenes.LoadSceneNow(3);
    int next = 4;
    for (auto _ : state) {
        scenes.LoadScene(next);
        world.Frame(1 / 60.f);
        // Requests run 4, 3, 4 and so on, so the level asked for is not the one already loaded.
        next = next == 3 ? 4 : 3;
    }
    // Empties the world while the manager still exists; as the later local, the manager is
    // destroyed first.
    world.Clear();
}
BENCHMARK(BM_SceneSwitchLevel1000)->Unit(benchmark::kMillisecond);

void BM_SceneSwitchMenu(benchmark::State& state) {
    Quiet();
    World world;
    SceneManager scenes(world, *C().lib);
    scenes.LoadSceneNow(0);
    int next = 1;
    for (auto _ : state) {
        scenes.LoadScene(next);
        world.Frame(1 / 60.f);
        next = next == 0 ? 1 : 0;
    }
    world.Clear();
}
BENCHMARK(BM_SceneSwitchMenu)->Unit(benchmark::kMillisecond);

// A frame of a running scene with a background load pending: what the old scene pays per frame.
void BM_FrameWhileLoadingInBackground(benchmark::State& state) {
    Quiet();
    World world;
    SceneManager scenes(world, *C().lib);
    scenes.LoadSceneNow(0);
    // One byte a frame stretches the level's read over many frames, so the load does not complete
    // early in the timed loop.
    scenes.SetLoadBytesPerFrame(1);
    SceneLoadHandle load = scenes.LoadSceneAsync(3);
    for (auto _ : state) world.Frame(1 / 60.f);
    benchmark::DoNotOptimize(scenes.Progress(load));
    world.Clear();
}
BENCHMARK(BM_FrameWhileLoadingInBackground)->Unit(benchmark::kMillisecond);

} // namespace
