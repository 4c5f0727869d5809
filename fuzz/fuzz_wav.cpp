// WAV files.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_support.h"
#include "platform/audio/wav.h"

// Parses the input bytes as a WAV clip and, when that yields a clip, encodes it again; both
// results are dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    std::string error;
    auto clip = platform::ParseWav(std::span<const uint8_t>(data, size), "fuzz.wav", &error);
    if (clip) (void)platform::EncodeWav(*clip);
    return 0;
}
