// Store costs: cached reads and unchanged writes against a plain map look-up,
// durable writes against a raw synced write to the same disk.
#include "platform/store/store.h"

#include "platform/core/log.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <unordered_map>

namespace {

namespace fs = std::filesystem;
using platform::Store;

// A private folder for the on-disk runs, removed when the run ends.
struct TempFolder {
    fs::path dir;
    TempFolder() {
        std::string tmpl = (fs::temp_directory_path() / "store-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) dir = tmpl;
    }
    ~TempFolder() { fs::remove_all(dir); }
};

TempFolder& Temp() {
    static TempFolder t;
    return t;
}

// A store shaped like a save: a few hundred keys of each type.
void Fill(Store& s) {
    for (int i = 0; i < 300; ++i) {
        s.SetInt("level" + std::to_string(i) + ".stars", i % 4);
        s.SetFloat("level" + std::to_string(i) + ".best", float(i) * 1.5f);
        s.SetString("level" + std::to_string(i) + ".name", "Level " + std::to_string(i));
    }
}

void BM_Baseline_MapLookup(benchmark::State& state) {
    std::unordered_map<std::string, int> map;
    for (int i = 0; i < 900; ++i) map["level" + std::to_string(i) + ".stars"] = i;
    const std::string key = "level123.stars";
    for (auto _ : state) benchmark::DoNotOptimize(map.find(key)->second);
}
BENCHMARK(BM_Baseline_MapLookup);

void BM_CachedReadInt(benchmark::State& state) {
    Store s = Store::OpenInMemory();
    Fill(s);
    for (auto _ : state) benchmark::DoNotOptimize(s.GetInt("level123.stars"));
}
BENCHMARK(BM_CachedReadInt);

void BM_CachedReadString(benchmark::State& state) {
    Store s = Store::OpenInMemory();
    Fill(s);
    for (auto _ : state) benchmark::DoNotOptimize(s.GetString("level123.name").size());
}
BENCHMARK(BM_CachedReadString);

void BM_UnchangedWriteInt(benchmark::State& state) {
    Store s = Store::Open((Temp().dir / "unchanged.sqlite").string());
    Fill(s);
    for (auto _ : state) benchmark::DoNotOptimize(s.SetInt("level123.stars", 3));
}
BENCHMARK(BM_UnchangedWriteInt);

void BM_UnchangedWriteString(benchmark::State& state) {
    Store s = Store::Open((Temp().dir / "unchanged.sqlite").string());
    Fill(s);
    for (auto _ : state) benchmark::DoNotOptimize(s.SetString("level123.name", "Level 123"));
}
BENCHMARK(BM_UnchangedWriteString);

// What one synced commit costs on this disk at the least: a page appended and fdatasync'd.
void BM_Baseline_SyncedAppend(benchmark::State& state) {
    const fs::path file = Temp().dir / "raw.bin";
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
    char page[4096] = {};
    for (auto _ : state) {
        benchmark::DoNotOptimize(write(fd, page, sizeof page));
        fdatasync(fd);
    }
    close(fd);
}
BENCHMARK(BM_Baseline_SyncedAppend)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_DurableWriteInt(benchmark::State& state) {
    Store s = Store::Open((Temp().dir / "durable.sqlite").string());
    Fill(s);
    int v = 0;
    for (auto _ : state) benchmark::DoNotOptimize(s.SetInt("level123.stars", ++v));
}
BENCHMARK(BM_DurableWriteInt)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_DurableWriteNewKey(benchmark::State& state) {
    Store s = Store::Open((Temp().dir / "durable.sqlite").string());
    static int n = 0; // runs share the file, so keys must stay new across them
    for (auto _ : state) benchmark::DoNotOptimize(s.SetFloat("ghost." + std::to_string(++n), 1.0f));
}
BENCHMARK(BM_DurableWriteNewKey)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
