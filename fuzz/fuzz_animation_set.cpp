// Animation set files.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/anim/animation_set.h"

// Parses the input as an animation set, formats each reported problem so that code is exercised
// too, and traps if a returned set has neither layers nor clips.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    platform::ProblemList problems;
    auto set = platform::AnimationSet::FromJson(std::string_view(reinterpret_cast<const char*>(data), size),
                                                std::string("fuzz.json"), problems);
    for (const platform::ContentProblem& p : problems) (void)platform::FormatProblem(p);
    if (set && (set->Layers().empty() && set->Clips().empty())) __builtin_trap(); // a loaded set has content
    return 0;
}
