// Scene and template files. The input is a scene, optionally followed by template files, each
// after a line "@@": they become templates/fz/T1.json, T2.json, ... next to copies of the game's
// own templates, so a scene may copy both. A scene that validates is built into a world.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/core/world.h"
#include "platform/data/content_library.h"
#include "platform/data/scene_builder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const fuzz::fs::path root = fuzz::Scratch() / "content";
    fuzz::fs::create_directories(root);
    fuzz::fs::copy(VELMORA_ASSET_DIR "/templates", root / "templates", fuzz::fs::copy_options::recursive);
    fuzz::fs::copy(VELMORA_ASSET_DIR "/manifest.json", root / "manifest.json");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const fuzz::fs::path root = fuzz::Scratch() / "content";
    std::error_code ec;
    fuzz::fs::remove_all(root / "templates" / "fz", ec);
    const auto parts = fuzz::Parts({reinterpret_cast<const char*>(data), size});
    for (size_t i = 1; i < parts.size() && i <= 8; ++i)
        fuzz::Write(root / "templates" / "fz" / ("T" + std::to_string(i) + ".json"), parts[i]);

    platform::ContentLibrary lib(root.string());
    platform::ProblemList problems;
    auto scene = lib.ParseSceneText(parts[0], "fuzz.json", problems);
    for (const platform::ContentProblem& p : problems) (void)platform::FormatProblem(p);
    if (parts.size() > 1) {
        platform::ProblemList more;
        lib.ValidatePath((root / "templates" / "fz" / "T1.json").string(), more);
    }
    if (scene) {
        platform::World world(1);
        platform::BuildScene(world, *scene, lib.Assets());
        world.Frame(1.0f / 60.0f);
    }
    return 0;
}
