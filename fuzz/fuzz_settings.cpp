// The settings file.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/services/settings.h"

// Parses the input as settings and traps if the ad load time falls outside 0 to 60.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const platform::Settings s =
        platform::Settings::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
    // Negating the whole test makes NaN trap too, as it fails both comparisons.
    if (!(s.adLoadSeconds >= 0 && s.adLoadSeconds <= 60)) __builtin_trap(); // always in range
    return 0;
}
