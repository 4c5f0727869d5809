// The manifest (build order).
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/data/content_library.h"

// Writes the input as the manifest of a scratch content folder, loads it with a new library and
// traps on a negative scene index.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const fuzz::fs::path root = fuzz::Scratch() / "content";
    fuzz::Write(root / "manifest.json", {reinterpret_cast<const char*>(data), size});
    // Gives entries that name scenes/s.json a real file to find.
    fuzz::Write(root / "scenes" / "s.json", R"({"objects": []})");
    platform::ContentLibrary lib(root.string());
    platform::ProblemList problems;
    lib.LoadManifest(problems);
    for (const platform::ManifestEntry& e : lib.GetManifest().scenes)
        if (e.index < 0) __builtin_trap();
    return 0;
}
