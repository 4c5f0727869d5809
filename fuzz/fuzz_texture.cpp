// Texture images (PNG and the other formats the image loader takes).
#include <cstddef>
#include <cstdint>

#include "frontend/image_io.h"
#include "fuzz_support.h"

// Writes the input to a file, since the loader takes a path, and traps if a loaded image does not
// hold four bytes per pixel, such as 24 for 2 by 3.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const fuzz::fs::path file = fuzz::Scratch() / "image.png";
    fuzz::Write(file, {reinterpret_cast<const char*>(data), size});
    frontend::Image image;
    std::string error;
    if (frontend::LoadImage(file.string(), image, &error) &&
        image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        __builtin_trap();
    return 0;
}
