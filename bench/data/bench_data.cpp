// Scene files: parsing and validating a 1,000-object level, and building it,
// against a plain JSON parse of the same text and the same objects made by hand.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "data/big_scene.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/data/content_library.h"
#include "platform/data/scene_builder.h"

using namespace platform;
using bench_content::Crate;
using bench_content::Enemy;

// Times the stages between scene text and live objects separately, so that parsing, building and
// the two together can be compared. One shared fixture writes a template file to a temporary
// directory, opens a content library on it and keeps the level text in memory. The parse helper
// turns that text into a scene description, and the build benchmarks feed this to a world which
// they clear before each build. The names registered here must match the "type" strings in the
// scene and template JSON.
VELMORA_REGISTER_COMPONENT_AS(Crate, "BenchCrate")
VELMORA_REGISTER_COMPONENT_AS(Enemy, "BenchEnemy")

namespace {

namespace fs = std::filesystem;

// Owns the directory on disk and the library opened on it. The level text is initialised before
// the constructor body runs and never goes to disk; only the template does.
struct Content {
    fs::path root;
    std::string text = bench_content::LevelScene();
    std::unique_ptr<ContentLibrary> lib;
    Content() {
        std::string pattern = (fs::temp_directory_path() / "velmora-bench-XXXXXX").string();
        // mkdtemp replaces the six X's inside the string's own buffer, so pattern holds the real
        // directory name by the time it is assigned to root.
        if (mkdtemp(pattern.data())) root = pattern;
        fs::create_directories(root / "templates");
        // The stream is a temporary: it closes and flushes at the end of this statement, so the
        // template is complete on disk before the library is made.
        std::ofstream(root / "templates" / "Zombie.json") << bench_content::ZombieTemplate();
        lib = std::make_unique<ContentLibrary>(root.string());
    }
    ~Content() {
        // The library goes first, while its directory still exists. The error_code overload keeps
        // a failed removal from throwing out of the destructor.
        lib.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// Built on the first call and shared by the benchmarks here, so the directory lasts until the
// program exits.
Content& C() {
    static Content c;
    return c;
}

std::shared_ptr<const SceneDesc> Parse() {
    ProblemList problems;
    auto scene = C().lib->ParseSceneText(C().text, "bench.json", problems);
    // A level that doesn't parse stops the run with its problems printed, so callers can
    // dereference the result and no timing comes from a failed parse.
    if (!scene) {
        for (const ContentProblem& p : problems) std::fprintf(stderr, "%s\n", FormatProblem(p).c_str());
        std::abort();
    }
    return scene;
}

void BM_Baseline_JsonParse(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(C().text));
    state.SetLabel(std::to_string(C().text.size() / 1024) + " KiB");
}
BENCHMARK(BM_Baseline_JsonParse)->Unit(benchmark::kMillisecond);

void BM_ParseAndValidate1000(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Parse());
}
BENCHMARK(BM_ParseAndValidate1000)->Unit(benchmark::kMillisecond);

// One object of many note keys (a generated file, or a hostile one): reading stays linear in the
// number of keys, with the library's own parse of the same text as the baseline.
std::string ManyKeys(int keys) {
    std::string text = "{";
    // Each key ends with a comma, which is valid only because "objects" follows. ManyKeys(2) gives
    // {"_k0": 0, "_k1": 1, "objects": []}.
    for (int i = 0; i < keys; ++i) text += "\"_k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    return text + "\"objects\": []}";
}

void BM_Baseline_JsonParseManyKeys(benchmark::State& state) {
    const std::string text = ManyKeys(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
}
// The second size has eight times the keys of the first, so linear reading shows as about eight
// times the time.
BENCHMARK(BM_Baseline_JsonParseManyKeys)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);

void BM_ParseManyKeys(benchmark::State& state) {
    const std::string text = ManyKeys(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A fresh list for each pass keeps problems from piling up across iterations.
        ProblemList problems;
        benchmark::DoNotOptimize(C().lib->ParseSceneText(text, "keys.json", problems));
    }
}
BENCHMARK(BM_ParseManyKeys)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);

// Parse, validate and build: what entering a level costs on the main thread (a load, not a switch).
void BM_LoadScene1000(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        // Clearing is inside the timed loop, so from the second pass on the figure includes
        // tearing down the previous level.
        world.Clear();
        auto scene = Parse();
        BuildScene(world, *scene, C().lib->Assets());
    }
    world.Clear();
}
BENCHMARK(BM_LoadScene1000)->Unit(benchmark::kMillisecond);

// The same objects, components and field values written in code: what building costs at least.
void BM_Baseline_CreateByHand(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        world.Clear();
        // Creation sits in one batch, closed before the iteration ends. The loops make 50 rows,
        // 500 crates and 100 zombies of five objects each.
        world.BeginBatch();
        for (int row = 0; row < 50; ++row) {
            GameObject& r = world.CreateObject("Row");
            for (int i = 0; i < 10; ++i) {
                GameObject& o = world.CreateObject("Crate", &r.GetTransform());
                o.SetTag("Crate");
                o.GetTransform().SetLocalPosition({float(i), 0, 0});
                Crate& c = o.AddComponent<Crate>();
                c.hits = i;
                c.label = "crate";
            }
        }
        for (int z = 0; z < 100; ++z) {
            GameObject& root = world.CreateObject("Zombie");
            root.SetTag("Enemy");
            Enemy& e = root.AddComponent<Enemy>();
            e.lives = 4;
            // Three empty references, to match the length of the waypoint list each zombie has in
            // the level text.
            e.waypoints.resize(3);
            world.CreateObject("Body", &root.GetTransform()).AddComponent<Crate>().label = "body";
            world.CreateObject("Head", &root.GetTransform());
            GameObject& hand = world.CreateObject("Hand", &root.GetTransform());
            e.weapon = &world.CreateObject("Weapon", &hand.GetTransform());
        }
        world.EndBatch();
    }
    world.Clear();
}
BENCHMARK(BM_Baseline_CreateByHand)->Unit(benchmark::kMillisecond);

void BM_BuildScene1000(benchmark::State& state) {
    // Parsed once, outside the loop, so this differs from BM_LoadScene1000 by the cost of parsing.
    auto scene = Parse();
    World world;
    size_t objects = 0;
    for (auto _ : state) {
        world.Clear();
        objects = BuildScene(world, *scene, C().lib->Assets()).objects;
    }
    world.Clear();
    state.SetLabel(std::to_string(objects) + " objects");
}
BENCHMARK(BM_BuildScene1000)->Unit(benchmark::kMillisecond);


} // namespace
