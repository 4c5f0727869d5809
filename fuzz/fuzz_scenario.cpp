// Scenario files, run against the game's content (with its own in-memory store and scene manager).
// The content never changes under the target, so one library is kept for the whole run with its
// templates and scene files parsed once: each input pays for its own steps, not for reading the
// same levels again (the scene target is the one that fuzzes those readers).
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "fuzz_support.h"
#include "platform/data/content_library.h"
#include "platform/testing/scenario_runner.h"

namespace {

platform::ContentLibrary& Content() {
    static platform::ContentLibrary* content = [] {
        auto* c = new platform::ContentLibrary(VELMORA_ASSET_DIR); // kept to the end of the process
        platform::ProblemList problems;
        c->LoadManifest(problems);
        c->KeepParsedScenes(true);
        return c;
    }();
    return *content;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const fuzz::fs::path file = fuzz::Scratch() / "scenario.json";
    fuzz::Write(file, {reinterpret_cast<const char*>(data), size});
    platform::ScenarioOptions options;
    options.assetsRoot = VELMORA_ASSET_DIR;
    options.content = &Content();
    std::ostringstream out;
    platform::RunScenarioFiles({file.string()}, options, out);
    return 0;
}
