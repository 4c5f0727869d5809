// Scenario files, run against the game's content (with its own in-memory store and scene manager).
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "fuzz_support.h"
#include "platform/testing/scenario_runner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const fuzz::fs::path file = fuzz::Scratch() / "scenario.json";
    fuzz::Write(file, {reinterpret_cast<const char*>(data), size});
    platform::ScenarioOptions options;
    options.assetsRoot = VELMORA_ASSET_DIR;
    std::ostringstream out;
    platform::RunScenarioFiles({file.string()}, options, out);
    return 0;
}
