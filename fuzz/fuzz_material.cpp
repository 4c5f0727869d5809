// Material files.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/render/material.h"

// Parses the input as a material and traps if the result and the problem list disagree: true with
// a problem reported, or false with none.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    platform::ProblemList problems;
    platform::Material m;
    const bool ok = platform::ParseMaterialJson(std::string_view(reinterpret_cast<const char*>(data), size),
                                                std::string("fuzz.json"), m, problems);
    if (ok != problems.empty()) __builtin_trap(); // success exactly when nothing was reported
    return 0;
}
